#include "upkeep/datacopies.h"
#include "data/foldernames.h"
#include "data/tables.h"
#include "platform/core/aside.h"
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"
#include "platform/core/recordreader.h"
#include "platform/core/recordstore.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSet>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kv::datacopies {

namespace {

QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

} // namespace

QString dataFolder() { return paths::resolve(foldernames::dataFolderName()); }
QString backupFolder() { return paths::resolve(foldernames::backupFolderName()); }

foldercopy::Result backupDataFolder()
{
    foldercopy::Job job;
    job.source = dataFolder();
    job.sourceKind = foldercopy::Kind::Live;
    job.target = backupFolder();
    job.targetKind = foldercopy::Kind::Copy;
    job.targetMustExist = true;
    return foldercopy::copyFolder(job);
}

QString snapshotFolderName(const QDate &day) { return foldernames::snapshotFolderName(day); }

QString snapshotPath(const QString &directory, const QDate &day)
{
    QString dir = QDir::fromNativeSeparators(directory);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + snapshotFolderName(day);
}

namespace {

// Names the history folder a snapshot is writing, until it is done: a kill
// leaves its staging folders beside the user's history folders, where only
// this note leads the next start.
QString snapshotNote() { return dataFolder() + QLatin1Char('/') + foldernames::snapshotNoteName(); }

bool writeNote(const QString &path, const QString &text)
{
    QFile note(foldernames::notePartOf(path));
    const QByteArray bytes = text.toUtf8();
    bool ok = note.open(QIODevice::WriteOnly | QIODevice::Truncate) && note.write(bytes) == bytes.size()
              && note.flush() && ::fsync(note.handle()) == 0;
    note.close();
    ok = ok && std::rename(QFile::encodeName(note.fileName()).constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        QFile::remove(note.fileName());
    return ok;
}

// The codes a copy's formula catalogue names, lower-cased and without the
// ".edb" a code may carry; false when the catalogue cannot be read.
bool catalogueCodes(const QString &folder, QSet<QString> *codes)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    QString catalogue;
    for (const QString &n : names)
        if (n.compare(foldernames::tableFileName(tables::formulaCatalog()), Qt::CaseInsensitive) == 0)
            catalogue = QDir(folder).filePath(n);
    if (catalogue.isEmpty())
        return false;
    QStringList texts;
    if (!readCopyField(catalogue, tables::catalogfield::code, &texts))
        return false;
    for (const QString &code : texts)
        codes->insert((recordnames::isDatabaseFileName(code) ? code.chopped(recordnames::databaseExtension().size())
                                                             : code)
                          .toLower());
    return true;
}

} // namespace

foldercopy::Result saveSnapshot(const QString &folder)
{
    foldercopy::Job job;
    job.source = dataFolder();
    job.sourceKind = foldercopy::Kind::Live;
    job.target = folder;
    job.targetKind = foldercopy::Kind::Copy;
    const bool noted = writeNote(snapshotNote(), QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const foldercopy::Result result = foldercopy::copyFolder(job);
    if (noted)
        QFile::remove(snapshotNote());
    return result;
}

QString unfinishedSnapshotFolder()
{
    // The note is trusted only as the program writes it: a file of its own
    // (not a link) naming a day's history folder by its absolute path.
    // Anything else leads nowhere and is left as it is.
    const QFileInfo info(snapshotNote());
    if (!info.isFile() || info.isSymLink())
        return {};
    QFile note(snapshotNote());
    if (!note.open(QIODevice::ReadOnly))
        return {};
    const QString folder = QString::fromUtf8(note.read(64 * 1024));
    note.close();
    const bool ours = !folder.isEmpty() && QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) == folder
                      && foldernames::isSnapshotFolderName(QFileInfo(folder).fileName());
    return ours ? folder : QString();
}

namespace {

enum class Drive { There, Absent, Silent };

// Looks at `folder` once from a thread of its own: a drive that hangs holds
// that thread, never the start, which goes on after `wait.boundMs`.
Drive lookAtDrive(const QString &folder, const DriveWait &wait)
{
    const auto isFolder = wait.isFolder ? wait.isFolder : [](const QString &f) { return QFileInfo(f).isDir(); };
    const std::optional<bool> there =
        askAside<bool>([isFolder, folder] { return isFolder(folder); }, wait.boundMs, wait.alive, 100);
    if (!there)
        return Drive::Silent;
    return *there ? Drive::There : Drive::Absent;
}

} // namespace

SnapshotRecovery recoverUnfinishedSnapshot(const DriveWait &wait)
{
    QFile::remove(foldernames::notePartOf(snapshotNote()));
    const QString folder = unfinishedSnapshotFolder();
    if (folder.isEmpty())
        return SnapshotRecovery::Nothing;
    // The folder that holds the day's folder is the drive's part the program
    // relies on; the day's folder itself may not be there yet.
    switch (lookAtDrive(QFileInfo(folder).absolutePath(), wait)) {
    case Drive::Absent:
        return SnapshotRecovery::DriveAbsent;
    case Drive::Silent:
        return SnapshotRecovery::DriveSilent;
    case Drive::There:
        break;
    }
    if (!foldercopy::recoverSwap(folder))
        return SnapshotRecovery::Failed;
    QFile::remove(snapshotNote());
    return SnapshotRecovery::Done;
}

Notices &notices()
{
    static Notices instance;
    return instance;
}

QStringList coreTableNames()
{
    return foldernames::coreTableFileNames();
}

SourceCheck checkRestoreSource(const QString &folder)
{
    SourceCheck check;
    const QFileInfo fi(folder);
    check.exists = !folder.isEmpty() && fi.isDir();
    if (!check.exists)
        return check;
    check.isDataFolder = canonical(folder) == canonical(dataFolder());
    // Regular files only: a FIFO is never opened (that would wait for ever).
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    auto has = [&](const QString &name) {
        for (const QString &n : names)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    check.hasOrderTable = has(foldernames::tableFileName(tables::productionLineTable()));
    for (const QString &core : coreTableNames())
        if (!has(core))
            check.missing.append(core);
    // Each file opened on one of a few threads: a backup holds thousands.
    QStringList records;
    for (const QString &n : names)
        if (foldernames::isRecordFileName(n))
            records.append(n);
    std::vector<char> readable(size_t(records.size()), 0);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i; (i = next++) < records.size();)
            readable[size_t(i)] = copyRecordFileReadable(QDir(folder).filePath(records[i]));
    };
    std::vector<std::thread> pool;
    const int threads = records.size() < 64 ? 0 : qBound(1, QThread::idealThreadCount(), 8) - 1;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
    for (qsizetype i = 0; i < records.size(); ++i)
        if (!readable[size_t(i)])
            check.damaged.append(records[i]);
    return check;
}

namespace {

// A formula file of `lib` whose code `codes` (lower-cased) does not hold.
bool unlistedFormulaFile(const QString &name, const QSet<QString> &codes)
{
    const QString stem = QFileInfo(name).completeBaseName();
    return foldernames::isRecordFileName(name) && !foldernames::isProgramTableName(stem)
           && !codes.contains(stem.toLower());
}

// A new folder for files set aside now, beside the data folder (where it
// lies, when lib is a link): "移出的配方/<date>-<time>".
QString makeSetAsideFolder()
{
    const QString root = QFileInfo(paths::followLinks(dataFolder())).absolutePath() + QLatin1Char('/')
                         + foldernames::setAsideFolderName();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        const QString folder =
            root + QLatin1Char('/') + (n == 1 ? stamp : stamp + QLatin1Char('-') + QString::number(n));
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            return folder;
    }
    return {};
}

// Moves the formula files that the restored catalogue does not list out of
// lib. Nothing moves when the catalogue cannot be read.
void setAsideUnlisted(RestoreResult *result)
{
    QSet<QString> codes;
    if (!catalogueCodes(dataFolder(), &codes))
        return;
    const QDir lib(dataFolder());
    QStringList unlisted;
    for (const QString &name : lib.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name))
        if (unlistedFormulaFile(name, codes))
            unlisted.append(name);
    if (unlisted.isEmpty())
        return;
    const QString folder = makeSetAsideFolder();
    if (folder.isEmpty())
        return;
    for (const QString &name : std::as_const(unlisted)) {
        // Whatever window holds its table lets it go first.
        const QString edb = lib.filePath(QFileInfo(name).completeBaseName() + recordnames::databaseExtension());
        if (releaseTablesOf(edb) && QFile::rename(lib.filePath(name), folder + QLatin1Char('/') + name))
            result->setAside.append(name);
    }
    if (result->setAside.isEmpty())
        QDir().rmdir(folder);
    else
        result->setAsideFolder = folder;
}

} // namespace

RestoreResult restoreDataFolder(const QString &from)
{
    foldercopy::Job job;
    job.source = from;
    job.sourceKind = foldercopy::Kind::Copy;
    job.target = dataFolder();
    job.targetKind = foldercopy::Kind::Live;
    job.targetMustExist = true;
    job.allOrNothing = true;
    // A formula file that the source's catalogue does not name belongs to a
    // formula deleted before the source was written: a backup keeps such
    // copies, and the restore does not bring them back. Where lib has a file
    // of that name, lib's own is kept, and set aside below.
    QSet<QString> codes;
    if (catalogueCodes(from, &codes))
        job.leaveOut = [codes](const QString &name) { return unlistedFormulaFile(name, codes); };
    // The data folder is complete once the swap is done.
    job.removeOldAfterwards = true;
    job.beforeSwap = [] { return closeOpenTables(); };
    job.afterSwap = [] { reopenOpenTables(); };
    RestoreResult result;
    static_cast<foldercopy::Result &>(result) = foldercopy::copyFolder(job);
    if (result.ok) {
        setAsideUnlisted(&result);
        Q_EMIT notices().dataFolderRestored();
    }
    return result;
}

DiskFigures diskFigures()
{
    DiskFigures f;
    f.programFolder = paths::programFolder();
    QDirIterator it(dataFolder(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        int *count = nullptr;
        if (recordnames::isDatabaseFileName(name))
            count = &f.databaseCount;
        else if (recordnames::isCompanionFileName(name))
            count = &f.companionCount;
        else if (foldernames::isTemplateFileName(name))
            count = &f.templateCount;
        if (!count)
            continue;
        ++*count;
        f.neededBytes += info.size();
    }
    const QStorageInfo volume(f.programFolder);
    if (volume.isValid() && volume.isReady()) {
        f.totalBytes = volume.bytesTotal();
        f.freeBytes = volume.bytesAvailable();
    }
    return f;
}

} // namespace kv::datacopies
