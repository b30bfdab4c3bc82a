// Start-up recovery of the data folder's journals: hot journals rolled back,
// journals of another generation of their file dropped, and super-journals
// no journal refers to any more removed.
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"
#include "platform/core/recordstore.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string_view>

namespace kv {

namespace {

// A journal names its super-journal (by full path) at its end; the file
// name alone is matched, so a folder that was moved still counts.
bool journalRefersTo(const QString &journal, const QByteArray &superName)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return true; // unreadable: keep what it may need
    // A journal whose header lacks the magic number was never synced; SQLite
    // ignores it (the database was not yet written), so it needs nothing.
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    if (f.read(8) != magic)
        return false;
    constexpr qint64 tail = 64 * 1024;
    if (f.size() > tail)
        f.seek(f.size() - tail);
    return f.readAll().contains(superName);
}

quint32 bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// A hot journal holds the pages of its file as they were when its
// transaction began, page 1 (with the file's change counter) among them. It
// belongs to the file beside it only while that file is the generation the
// transaction started from: the same counter, or the counter one on when the
// commit had begun writing. A file copied in by hand from a backup or a
// history folder is another generation; rolling the journal onto it would mix
// pages of two generations, so such a journal is from another file.
// A journal SQLite would not roll back anyway, or one without page 1, is
// left to SQLite.
bool journalOfAnotherGeneration(const QString &journal, const QString &database)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile j(journal);
    if (!j.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = j.read(28);
    if (header.size() < 28 || !header.startsWith(magic))
        return false;
    quint32 records = bigEndian32(header.constData() + 8);
    const quint32 checksumStart = bigEndian32(header.constData() + 12);
    const quint32 sector = bigEndian32(header.constData() + 20);
    const quint32 pageSize = bigEndian32(header.constData() + 24);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || sector < 32 || sector > 65536)
        return false;
    const qint64 recordSize = qint64(pageSize) + 8;
    if (records == 0xffffffffu)
        records = quint32(qMax<qint64>(0, (j.size() - sector) / recordSize));
    QFile db(database);
    if (!db.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dbHeader = db.read(100);
    if (dbHeader.size() < 100 || !dbHeader.startsWith("SQLite format 3"))
        return false;
    const quint32 counter = bigEndian32(dbHeader.constData() + 24);
    for (quint32 i = 0; i < records; ++i) {
        if (!j.seek(qint64(sector) + qint64(i) * recordSize))
            break;
        const QByteArray record = j.read(recordSize);
        if (record.size() < recordSize)
            break;
        if (bigEndian32(record.constData()) != 1)
            continue;
        const auto *page = reinterpret_cast<const uchar *>(record.constData() + 4);
        // SQLite's own record checksum: its rollback stops at a bad one.
        quint32 sum = checksumStart;
        for (int k = int(pageSize) - 200; k > 0; k -= 200)
            sum += page[k];
        if (sum != bigEndian32(record.constData() + 4 + pageSize))
            break;
        const quint32 began = bigEndian32(record.constData() + 4 + 24);
        return counter != began && counter != began + 1;
    }
    return false;
}

} // namespace

int dropJournalsOfOtherGenerations(const QString &folder)
{
    const QDir dir(folder);
    int dropped = 0;
    const auto journal = [](std::string_view name) { return name.ends_with(recordnames::journalSuffix); };
    for (const QString &name : paths::fileNamesIn(folder, journal)) {
        if (!recordnames::isJournalName(name))
            continue;
        const QString database = dir.filePath(name.chopped(qsizetype(recordnames::journalSuffix.size())));
        if (QFileInfo(database).isFile() && journalOfAnotherGeneration(dir.filePath(name), database)) {
            qWarning("dropped %s: it was left beside another generation of the file", qPrintable(name));
            dropped += QFile::remove(dir.filePath(name)) ? 1 : 0;
        }
    }
    return dropped;
}

int recoverDataFolder(const QString &folder)
{
    // Runs at every start: the folder is read once (thousands of formula
    // files) and again only when a rollback has removed journals.
    const QDir dir(folder);
    // Only journals and super-journals matter here ("<db>-journal", "<db>-mj…");
    // the bytes are sifted first, the names then matched exactly.
    const auto journalLike = [](std::string_view name) {
        return name.ends_with(recordnames::journalSuffix) || name.find(recordnames::superJournalMark) != std::string_view::npos;
    };
    // First away with journals that a hand restore left beside files they
    // were never taken from.
    const bool dropped = dropJournalsOfOtherGenerations(folder) > 0;
    const QStringList names = paths::fileNamesIn(folder, journalLike);
    bool opened = dropped;
    // Opening a database reads it, which rolls back its hot journal (and the
    // companion's, attached at open).
    for (const QString &name : names) {
        if (!recordnames::isJournalName(name))
            continue;
        QString base = name.chopped(qsizetype(recordnames::journalSuffix.size()));
        if (recordnames::isCompanionFileName(base))
            base = base.chopped(recordnames::companionExtension().size()) + recordnames::databaseExtension();
        if (recordnames::isDatabaseFileName(base) && dir.exists(base)) {
            RecordTable::open(dir.filePath(base));
            opened = true;
        }
    }
    const QStringList after = opened ? paths::fileNamesIn(folder, journalLike) : names;
    QStringList journals;
    for (const QString &name : after)
        if (recordnames::isJournalName(name))
            journals.append(dir.filePath(name));
    int removed = 0;
    for (const QString &name : after) {
        if (!recordnames::isSuperJournalName(name))
            continue;
        const QByteArray shortName = QFile::encodeName(name);
        bool referred = false;
        for (const QString &journal : journals)
            referred = referred || journalRefersTo(journal, shortName);
        if (!referred && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace kv
