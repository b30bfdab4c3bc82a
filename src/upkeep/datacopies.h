#pragma once
// The four copies of the data folder "lib" and the figures shown about it,
// without any window: backup into "backup", restore from it, dated history
// snapshots and their restore. All go through the copy engine (foldercopy.h)
// and build their folders from the program folder itself.
#include "upkeep/foldercopy.h"
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <QStringList>

namespace kv::datacopies {

QString dataFolder();   // <program folder>/lib
QString backupFolder(); // <program folder>/backup

// lib -> backup. The backup folder is supplied by the installation: when it
// is missing nothing is created and the result says so.
foldercopy::Result backupDataFolder();

// The history folder's name for a day: year, month and day with leading
// zeros ("20080305"), so two days never share a folder.
QString snapshotFolderName(const QDate &day);
// `directory` + "/" + the day's folder name, with no doubled separator when
// the directory is a drive or volume root.
QString snapshotPath(const QString &directory, const QDate &day);

// lib -> a history folder (created when missing; an existing one keeps the
// files that lib lacks and gets lib's files replaced).
foldercopy::Result saveSnapshot(const QString &folder);

// What a folder to restore from holds.
struct SourceCheck {
    bool exists = false;
    bool isDataFolder = false;   // the data folder itself
    bool hasOrderTable = false;  // 生产单库.edb, the mark of a history folder
    QStringList missing;         // core tables it lacks
    QStringList damaged;         // record files that are not readable record databases
    bool usable() const { return exists && !isDataFolder && hasOrderTable && missing.isEmpty() && damaged.isEmpty(); }
};
SourceCheck checkRestoreSource(const QString &folder);
// The tables every data folder must hold to be restored from.
QStringList coreTableNames();

// Restores lib from a backup or history folder: the restored folder is the
// current files with the source's copied over them, built beside lib; then
// every open table is closed, the folders are swapped and the tables are
// reopened (their windows redisplay). The caller checks the source first.
// The source's formula files come only for the codes its catalogue names: a
// backup keeps copies of deleted formulas, and they stay deleted. Afterwards
// the formula files in lib are the restored catalogue's: those of a formula
// it does not list (one added since the source was written) are moved,
// never deleted, into a folder of their own beside lib, which the result
// names. After a restore notices().dataFolderRestored() is emitted.
struct RestoreResult : foldercopy::Result {
    QStringList setAside;   // formula files moved out of lib
    QString setAsideFolder; // where they are now
};
RestoreResult restoreDataFolder(const QString &from);

// Start-up: a history snapshot that a kill interrupted is finished or undone
// in the history folder it was writing (remembered in lib while it runs).
// The history folder's drive is looked at once, from a thread of its own,
// for at most `boundMs` while `alive` is called every tenth of a second (a
// sign of life for the user). A drive that is absent or does not answer
// keeps the note, so a later start finishes the snapshot when it is back.
struct DriveWait {
    int boundMs = 5000;
    std::function<void()> alive;
    // Whether a folder is there; tests pass a drive of their own.
    std::function<bool(const QString &folder)> isFolder;
};
enum class SnapshotRecovery { Nothing, Done, DriveAbsent, DriveSilent, Failed };
SnapshotRecovery recoverUnfinishedSnapshot(const DriveWait &wait = {});
// The folder the note names (empty when there is none the program trusts).
QString unfinishedSnapshotFolder();

// Signals about the data folder as a whole.
class Notices : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // The data folder was replaced by a restore: whatever a window derived
    // from the files before is stale.
    void dataFolderRestored();
};
Notices &notices();

// The figures of the statistics panel.
struct DiskFigures {
    QString programFolder;
    int databaseCount = 0;   // *.edb
    int companionCount = 0;  // *.edt
    int templateCount = 0;   // *.grd
    qint64 neededBytes = 0;  // their sizes summed
    qint64 totalBytes = -1;  // the volume holding the program folder; -1 when unknown
    qint64 freeBytes = -1;   // what the user may still use there
};
// One pass over lib: a listing with the size of each entry (no file is
// opened), not one listing per kind and a size lookup per file.
DiskFigures diskFigures();

} // namespace kv::datacopies
