#pragma once
#include <QString>
#include <functional>
#include <memory>

class QLockFile;

namespace kv {
class RecordTable;
// Sets up the application, makes the program folder current, checks the data
// folder, runs the login and returns the exit code (1: no login, 0: normal end).
int runProgram(int argc, char *argv[]);

// Shows the login window modally; after a login, holds the main window
// modally until it closes. Returns 1 when the login window was closed without
// a login, 0 after the main window closed.
int startProgram();

// Empty when the data folder can be used; otherwise the message that tells
// the user which folder is missing and how to create it.
// The user table it opened stays open through `kept` when given, so the
// login window does not open it again.
QString dataFolderProblem(std::shared_ptr<RecordTable> *kept = nullptr);

// The lock file that keeps a second program off the data folder.
QString dataFolderLockPath();
// The bytes free on the disk of a folder (-1: not known); tests pass their own.
using FreeSpace = std::function<qint64(const QString &folder)>;
// Below this a disk counts as full: no lock file or page fits any more.
constexpr qint64 fullDiskBytes = 64 * 1024;
// Takes `lock` (made on dataFolderLockPath()) for as long as it lives: empty
// when taken, else the message to show (another Korvanel holds the folder,
// the disk is full, or the folder cannot be written).
QString lockDataFolder(QLockFile &lock, const FreeSpace &freeBytes = {});
// Makes every table found damaged at its first write say so in a message
// box (which file, and that the backup holds its last good copy), once per
// file and run.
void reportDamagedTables();

// Start-up before any table opens: takes `lock` (made on
// dataFolderLockPath()), then finishes or undoes a copy of the data folder
// that a kill interrupted and rolls back what a killed write left. Empty when
// the program may go on, else the message to show.
QString prepareDataFolder(QLockFile &lock, const FreeSpace &freeBytes = {});

// Start-up after prepareDataFolder(): finishes or undoes the formula steps a
// kill interrupted. Empty when done, else the message to show: the steps are
// left as they are while the catalogue cannot be read whole.
QString recoverFormulaSteps();

// Start-up: finishes or undoes a history snapshot a kill interrupted. Its
// drive is waited for once, at most `boundMs`, under a dialog after a quarter
// second. Empty unless the drive did not answer: then the message to show
// (the snapshot waits for a later start).
QString recoverSnapshot(int boundMs = 5000);
} // namespace kv
