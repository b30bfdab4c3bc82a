#include "upkeep/datacopies.h"
#include "platform/paths.h"
#include "platform/recordstore.h"
#include "platform/recordtable_p.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

namespace kv::datacopies {

namespace {

// A copy's record file opened so that SQLite neither locks it nor looks at a
// journal beside it: what lies in a backup or history folder is read as it is.
sqlite::Connection openAsIs(const QString &path)
{
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QDir::cleanPath(path), "/") + "?immutable=1";
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    sqlite::Connection c(raw);
    if (rc != SQLITE_OK)
        c.reset();
    return c;
}

bool readableRecordFile(const QString &path)
{
    if (!recordfile::isRecordFile(path, nullptr))
        return false;
    sqlite::Connection c = openAsIs(path);
    if (!c)
        return false;
    if (path.endsWith(QLatin1String(".edt"), Qt::CaseInsensitive))
        return bool(sqlite::prepare(c.get(), "SELECT rec, field, text FROM kv_memo LIMIT 0"));
    QVector<FieldDef> fields;
    return recordfile::readStructure(c.get(), &fields, nullptr);
}

QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

} // namespace

QString dataFolder() { return paths::resolve(QStringLiteral("lib")); }
QString backupFolder() { return paths::resolve(QStringLiteral("backup")); }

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

QString snapshotFolderName(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString snapshotPath(const QString &directory, const QDate &day)
{
    QString dir = QDir::fromNativeSeparators(directory);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + snapshotFolderName(day);
}

foldercopy::Result saveSnapshot(const QString &folder)
{
    foldercopy::Job job;
    job.source = dataFolder();
    job.sourceKind = foldercopy::Kind::Live;
    job.target = folder;
    job.targetKind = foldercopy::Kind::Copy;
    return foldercopy::copyFolder(job);
}

QStringList coreTableNames()
{
    return {QStringLiteral("用户设置.edb"), QStringLiteral("设置.edb"),       QStringLiteral("配方类别.edb"),
            QStringLiteral("配方类别库.edb"), QStringLiteral("化工小配方库.edb"), QStringLiteral("生产单库.edb")};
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
    check.hasOrderTable = has(QStringLiteral("生产单库.edb"));
    for (const QString &core : coreTableNames())
        if (!has(core))
            check.missing.append(core);
    for (const QString &n : names) {
        const bool record = n.endsWith(QLatin1String(".edb"), Qt::CaseInsensitive)
                            || n.endsWith(QLatin1String(".edt"), Qt::CaseInsensitive);
        if (record && !readableRecordFile(QDir(folder).filePath(n)))
            check.damaged.append(n);
    }
    return check;
}

foldercopy::Result restoreDataFolder(const QString &from)
{
    foldercopy::Job job;
    job.source = from;
    job.sourceKind = foldercopy::Kind::Copy;
    job.target = dataFolder();
    job.targetKind = foldercopy::Kind::Live;
    job.targetMustExist = true;
    job.allOrNothing = true;
    // The data folder is complete once the swap is done.
    job.removeOldAfterwards = true;
    job.beforeSwap = [] { return closeOpenTables(); };
    job.afterSwap = [] { reopenOpenTables(); };
    return foldercopy::copyFolder(job);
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
        if (name.endsWith(QLatin1String(".edb"), Qt::CaseInsensitive))
            count = &f.databaseCount;
        else if (name.endsWith(QLatin1String(".edt"), Qt::CaseInsensitive))
            count = &f.companionCount;
        else if (name.endsWith(QLatin1String(".grd"), Qt::CaseInsensitive))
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
