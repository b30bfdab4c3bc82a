#pragma once
#include <QString>
#include <QStringList>

namespace kv {
class MainWindow;
// Copies every file of the data folder "lib" into "backup" under the same
// name, replacing older copies. Returns the names that could not be copied.
QStringList backupDataFolder();
// Wires the main window's exit button: ask, back up, report, close.
void attachExitBackup(MainWindow *window);
void exitWithBackup(MainWindow *window);
} // namespace kv
