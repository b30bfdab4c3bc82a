#pragma once
// The one copy engine behind every copy of the data folder: the exit backup,
// "备份数据库", history snapshots and both restores.
//
// A target folder is never changed in place. The new contents are built in a
// staging folder beside it ("<target>.kvnew"), flushed to disk once, renamed
// to "<target>.kvready" (from then on the copy counts as done), and swapped
// in by renaming: the old folder goes to "<target>.kvold" and is removed
// last. recoverSwap() finishes a swap that a killed run left half done and
// throws away an unfinished staging folder, so the target is always one
// complete folder: the one before the copy or the one after it. A target
// that is a link is replaced where it points, and the link stays.
//
// Only record databases (*.edb), their companions (*.edt) and report
// templates (*.grd) are copied; journals never are. Every record file copied
// must be sound by the store's rule (recordFileSound), or its table keeps its
// old copy. A record database of the
// data folder in use is read under SQLite's own shared lock, taken on both
// files of a table before either is copied, so the copy is a consistent
// snapshot. The lock is taken through SQLite's file layer without a
// connection; a table with a journal beside it (a hot one to roll back, a
// writer under way) or whose lock cannot be had at once is read through a
// connection's read transaction instead, after SQLite has rolled back a hot
// journal. A journal found in a backup or snapshot folder can only be an
// older version's leftover and is never applied nor carried on.
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::foldercopy {

enum class Kind {
    Live, // the data folder in use: its journals are genuine
    Copy, // a backup or snapshot folder: its journals are stale leftovers
};

struct Job {
    QString source;               // folder to copy from
    Kind sourceKind = Kind::Live;
    QString target;               // folder replaced as a whole
    Kind targetKind = Kind::Copy; // what the target is (for the files it alone holds)
    bool targetMustExist = false; // the backup folder is supplied by the installation
    bool allOrNothing = false;    // a file that cannot be read aborts the copy (restores)
    // Source files the copy leaves out (by name), as if the source lacked them.
    std::function<bool(const QString &name)> leaveOut;
    // Called after the staging folder is complete and flushed, right before
    // the swap (closes open tables); false aborts with nothing changed.
    std::function<bool()> beforeSwap;
    // Called after the swap or after an abort that followed beforeSwap().
    std::function<void()> afterSwap;
    // The old folder is removed on a thread of its own after copyFolder()
    // returned (see finishRemovals()), instead of before.
    bool removeOldAfterwards = false;
};

struct Result {
    bool ok = false;          // the target now holds the new contents
    QStringList failed;       // source files that could not be read (their old copy was kept)
    QStringList damaged;      // record files whose copy is not sound (recordFileSound): neither they
                              // nor their companions replaced the old copies (a restore aborts)
    QStringList skipped;      // names in the source that are not regular files (FIFOs, devices,
                              // folders): never opened nor copied
    QString error;            // why nothing was changed (empty when ok)
    int copied = 0;           // files written
    int reused = 0;           // files proven unchanged and linked from the old target
    int waited = 0;           // live tables that needed a connection of their own (a journal
                              // beside them or a writer at work)
    qint64 bytesCopied = 0;
};

// Copies every copied file of `source` into `target`, keeping the target's
// other copied files (a backup keeps copies of deleted formulas; a restore
// keeps files that only the data folder has) and, after the swap, moving its
// sub-folders and other non-transient files into the new folder. A record
// file of a Live source is reused instead of copied only when size,
// modification time and SQLite's file change counter prove the old copy
// identical.
Result copyFolder(const Job &job);

// Waits until the old folders still being removed are gone. Every copy does
// so first, and so does the end of the program.
void finishRemovals();

// Finishes or undoes a swap of `target` (where it points, when it is a link)
// that a killed run left half done.
// Returns false when the folders could not be put right.
bool recoverSwap(const QString &target);

// Start-up: recovers the program folder's "lib" and "backup". Runs before
// any table is opened.
void recoverDataFolderSwaps();

// Test seam: called at each step of a copy (every file, the flush, every
// rename) with a short description of the step about to run. Returning
// false makes that step fail. The removal of an old folder after a restore
// calls it from its own thread; setting a hook first waits for that removal.
using StepHook = std::function<bool(const QString &step)>;
void setStepHook(StepHook hook);

} // namespace kv::foldercopy
