#pragma once
#include <QString>
#include <QStringList>

namespace kv {
// Copies every file of the data folder "lib" into "backup" under the same
// name, replacing older copies. Returns the names that could not be copied.
QStringList backupDataFolder();
} // namespace kv
