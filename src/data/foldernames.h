#pragma once
// The names in and beside the data folder, in one place: every table's file
// (derived from tables.h), every temporary file and folder the program
// makes, and for each kind one exact test of "is this ours". Clean-up,
// recovery and the folder copies decide through these tests alone: the
// program removes only what it made, and a user's file that merely looks
// like one of ours ("报价.kvcopy", "客户-mj名单.txt", "plan.part") is kept.
// SQLite's side files and the record store's own copy are named in
// platform/core/recordnames.h, which these tests build on.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kv::foldernames {

// The data folder and the backup folder, in the program folder.
QString dataFolderName();   // "lib"
QString backupFolderName(); // "backup"

// ---- Tables -------------------------------------------------------------

// The file of a table named as the windows name it ("lib\设置" -> "设置.edb").
QString tableFileName(const QString &tableName);
// The files of every record database the program keeps in the data folder.
QStringList programTableFileNames();
// The tables a data folder must hold to be restored from.
QStringList coreTableFileNames();
// True when `code` names one of the program's own record databases,
// compared without regard to case, with or without ".edb" (trailing dots and
// blanks dropped as Windows drops them). Such a code is never a formula.
bool isProgramTableName(const QString &code);
// The one place a formula code becomes a file name: "lib\" + code, or empty
// when the code is unsafe (paths::isSafeFileStem) or names a program table.
QString formulaFileName(const QString &code);
// formulaFileName() as an absolute ".edb" path inside the data folder;
// empty when refused.
QString formulaFilePath(const QString &code);

// "x.edb" or "x.edt" in any letter case.
bool isRecordFileName(QStringView name);
// A report template: "x.grd" in any letter case.
bool isTemplateFileName(QStringView name);
// What a copy of the data folder carries: record files and templates.
bool isCopiedName(QStringView name);

// ---- What the program makes for a while ----------------------------------

// The staging folder of formula steps in the data folder: "kvstage".
QString stagingFolderName();
// A step's own folder in it: its kind ("add", "del"), how many catalogue
// records named the code before it, and a part that makes it unique
// ("add-0-Xq3k9P"). stepFolderTemplate() is that name with "XXXXXX" for
// the unique part, as mkdtemp() takes it.
QString stepFolderTemplate(const QString &kind, int recordsBefore);
struct StepFolder {
    QString kind;
    int recordsBefore = 0;
};
// Reads a step folder's name; false for any other name. Earlier versions
// named step folders without the unique part ("add-0"): those count too.
bool readStepFolderName(QStringView name, StepFolder *step = nullptr);

// The note that names the history folder a snapshot is writing
// ("kvsnapshot" in the data folder), and the note while it is written.
QString snapshotNoteName();
QString notePartOf(const QString &notePath);
bool isSnapshotNotePartName(QStringView name);
// A history folder of one day: year, month and day ("20080305").
QString snapshotFolderName(const QDate &day);
bool isSnapshotFolderName(QStringView name);

// The folders beside a target that a folder copy makes: the copy being
// built, the complete copy waiting to be swapped in, and the folder it
// replaced until it is removed.
QString swapStagingOf(const QString &target); // "<target>.kvnew"
QString swapReadyOf(const QString &target);   // "<target>.kvready"
QString swapOldOf(const QString &target);     // "<target>.kvold"

// The folder beside the data folder that a restore moves the formula files
// into that the restored catalogue does not list ("移出的配方").
QString setAsideFolderName();

// The lock beside the data folder, held while a program uses it.
QString lockOf(const QString &dataFolder); // "<data folder>.lock"

// A temporary copy that earlier versions made in the data folder:
// "kvcopy-" and six letters or digits, then ".tmp".
bool isOldCopyTemporaryName(QStringView name);
// A partial copy that earlier versions left in the backup folder: a copied
// file's name and ".part" ("设置.edb.part").
bool isOldPartialCopyName(QStringView name);

// SQLite's side files, the store's temporary copies, a note being written
// and earlier versions' temporary copies: never copied nor kept by a copy.
bool isTransientName(QStringView name);

} // namespace kv::foldernames
