#include "platform/core/recordtable_p.h"
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kv {

// Schema names on the first table's connection: "main" and "memo" for the
// first table, "j<i>" and "jm<i>" for the others.
struct JointWrite::Member {
    RecordTable *table = nullptr;
    RecordTable::Impl *impl = nullptr;
    QByteArray schema;
    QByteArray memoSchema; // empty: no memo file attached
    std::vector<qint64> appended;
    std::vector<std::pair<int, int>> changedCells; // existing records written
};

JointWrite::JointWrite(const QVector<RecordTable *> &tables)
{
    if (tables.isEmpty() || !tables.first()) {
        fail(QStringLiteral("no table"));
        return;
    }
    for (RecordTable *t : tables) {
        if (!t || !t->d->db || t->d->depth > 0 || !sqlite3_get_autocommit(t->d->db.get())) {
            fail(QStringLiteral("a table is closed or inside a transaction of its own"));
            return;
        }
        if (!t->d->writable()) {
            fail(QStringLiteral("damaged: ") + t->path());
            return;
        }
    }
    RecordTable::Impl *first = tables.first()->d.get();
    // The memo file is attached outside a transaction or not at all.
    if (first->hasMemoFields())
        first->ensureMemoFile();
    sqlite3 *db = first->db.get();
    for (int i = 0; i < tables.size(); ++i) {
        auto m = std::make_unique<Member>();
        m->table = tables[i];
        m->impl = tables[i]->d.get();
        if (i == 0) {
            m->schema = "main";
            if (first->memoAttached)
                m->memoSchema = "memo";
        } else {
            m->schema = "j" + QByteArray::number(i);
            const QByteArray memo = "jm" + QByteArray::number(i);
            auto attach = [&](const QString &path, const QByteArray &as) {
                sqlite::Statement a = sqlite::prepare(db, "ATTACH DATABASE ?1 AS " + as);
                const QByteArray name = recordfile::fileName(path);
                return a && sqlite3_bind_text(a.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK
                       && sqlite::run(a.get());
            };
            if (!attach(m->impl->path, m->schema)) {
                m_members.push_back(std::move(m));
                fail(QStringLiteral("cannot attach ") + tables[i]->path() + QStringLiteral(": ") + sqlite::errorText(db));
                finish();
                return;
            }
            if (m->impl->memoAttached) {
                if (!attach(m->impl->edtPath, memo)) {
                    m_members.push_back(std::move(m));
                    fail(QStringLiteral("cannot attach the memo file of ") + tables[i]->path());
                    finish();
                    return;
                }
                m->memoSchema = memo;
            }
        }
        m_members.push_back(std::move(m));
    }
    if (!sqlite::exec(db, "BEGIN IMMEDIATE")) {
        fail(QStringLiteral("cannot begin: ") + sqlite::errorText(db));
        finish();
        return;
    }
    m_begun = true;
}

JointWrite::~JointWrite()
{
    finish();
}

bool JointWrite::fail(const QString &why)
{
    if (m_error.isEmpty()) {
        m_error = why;
        // The first table's connection carries the joint write: why it
        // failed (a full disk, a lock) is kept there for the handler.
        if (!m_members.empty()) {
            RecordTable::Impl *first = m_members.front()->impl;
            if (first->db && sqlite3_errcode(first->db.get()) != SQLITE_OK)
                first->noteFault();
        }
    }
    return false;
}

JointWrite::Member *JointWrite::member(RecordTable *table)
{
    for (auto &m : m_members)
        if (m->table == table)
            return m.get();
    return nullptr;
}

bool JointWrite::writeField(Member &m, qint64 rowid, int field, const QString &text)
{
    sqlite3 *db = m_members.front()->impl->db.get();
    if (field < 1 || field > m.impl->fields.size())
        return fail(QStringLiteral("no field %1 in %2").arg(field).arg(m.table->path()));
    const FieldDef &def = m.impl->fields[field - 1];
    if (def.type == FieldType::Memo) {
        if (m.memoSchema.isEmpty()) {
            if (text.isEmpty())
                return true; // nothing stored is the empty text already
            return fail(QStringLiteral("no memo file for ") + m.table->path());
        }
        const QByteArray sql = text.isEmpty()
            ? "DELETE FROM " + m.memoSchema + ".kv_memo WHERE rec = ?1 AND field = ?2"
            : "INSERT OR REPLACE INTO " + m.memoSchema + ".kv_memo(rec, field, text) VALUES(?1, ?2, ?3)";
        sqlite::Statement s = sqlite::prepare(db, sql);
        const QByteArray utf8 = text.toUtf8();
        if (!s)
            return fail(sqlite::errorText(db));
        sqlite3_bind_int64(s.get(), 1, rowid);
        sqlite3_bind_int(s.get(), 2, field);
        if (!text.isEmpty())
            sqlite3_bind_text(s.get(), 3, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return sqlite::run(s.get()) || fail(sqlite::errorText(db));
    }
    sqlite::Statement s = sqlite::prepare(
        db, "UPDATE " + m.schema + ".kv_records SET f" + QByteArray::number(field) + " = ?1 WHERE rowid = ?2");
    if (!s || !fieldcodec::bind(s.get(), 1, fieldcodec::encode(def, text))
        || sqlite3_bind_int64(s.get(), 2, rowid) != SQLITE_OK || !sqlite::run(s.get()))
        return fail(sqlite::errorText(db));
    return sqlite3_changes(db) == 1 || fail(QStringLiteral("record missing in ") + m.table->path());
}

bool JointWrite::appendRecord(RecordTable *table, const QVector<std::pair<int, QString>> &fields)
{
    Member *m = member(table);
    if (!m_begun || m_done || !m)
        return fail(QStringLiteral("no joint transaction over ") + (table ? table->path() : QString()));
    sqlite3 *db = m_members.front()->impl->db.get();
    sqlite::Statement s = sqlite::prepare(db, "INSERT INTO " + m->schema + ".kv_records DEFAULT VALUES");
    if (!s || !sqlite::run(s.get()))
        return fail(sqlite::errorText(db));
    const qint64 rowid = sqlite3_last_insert_rowid(db);
    m->appended.push_back(rowid);
    for (const auto &[field, text] : fields)
        if (!writeField(*m, rowid, field, text))
            return false;
    return true;
}

bool JointWrite::setCell(RecordTable *table, int record, int field, const QString &text)
{
    Member *m = member(table);
    if (!m_begun || m_done || !m)
        return fail(QStringLiteral("no joint transaction over ") + (table ? table->path() : QString()));
    // A record map made only now is read on the joint connection (the first
    // table's own), which sees this transaction's appends; commit() adds
    // them once they are in the file, so the map is made without them.
    const bool mapMade = m->impl->rowsKnown;
    RowMap &rows = m->impl->rows();
    if (!mapMade)
        while (!rows.isEmpty() && std::find(m->appended.cbegin(), m->appended.cend(), rows.at(rows.size() - 1))
                                      != m->appended.cend())
            rows.truncate(rows.size() - 1);
    if (record < 1 || record > rows.size())
        return fail(QStringLiteral("no record %1 in %2").arg(record).arg(table->path()));
    if (!writeField(*m, rows.at(record - 1), field, text))
        return false;
    m->changedCells.emplace_back(record, field);
    return true;
}

bool JointWrite::containsValue(RecordTable *table, int field, const QString &text)
{
    Member *m = member(table);
    if (!m_begun || m_done || !m || field < 1 || field > m->impl->fields.size())
        return false;
    const FieldDef &def = m->impl->fields[field - 1];
    if (def.type == FieldType::Memo)
        return false;
    sqlite3 *db = m_members.front()->impl->db.get();
    sqlite::Statement s = sqlite::prepare(
        db, "SELECT 1 FROM " + m->schema + ".kv_records WHERE f" + QByteArray::number(field) + " = ?1 LIMIT 1");
    return s && fieldcodec::bind(s.get(), 1, fieldcodec::encode(def, text)) && sqlite3_step(s.get()) == SQLITE_ROW;
}

bool JointWrite::commit()
{
    if (!m_begun || m_done || !m_error.isEmpty())
        return fail(QStringLiteral("nothing to commit"));
    sqlite3 *db = m_members.front()->impl->db.get();
    if (!sqlite::exec(db, "COMMIT"))
        return fail(QStringLiteral("commit failed: ") + sqlite::errorText(db));
    m_done = true;
    // Only now do the tables take in what was written.
    for (auto &m : m_members) {
        RecordTable::Impl *d = m->impl;
        // A map not made yet is made from the file, which holds them now.
        if (d->rowsKnown)
            for (qint64 rowid : m->appended)
                d->rowMap.append(rowid);
        d->dropBlock();
        d->dataVersion = d->currentDataVersion();
        d->memoVersion = d->currentMemoVersion();
    }
    finish();
    for (auto &m : m_members) {
        for (const auto &[record, field] : m->changedCells)
            Q_EMIT m->table->cellChanged(record, field);
        if (!m->appended.empty())
            Q_EMIT m->table->recordsChanged();
    }
    return true;
}

void JointWrite::finish()
{
    if (m_finished || m_members.empty())
        return;
    m_finished = true;
    sqlite3 *db = m_members.front()->impl->db.get();
    if (!db)
        return;
    if (!sqlite3_get_autocommit(db))
        sqlite::exec(db, "ROLLBACK");
    m_done = true;
    for (size_t i = 1; i < m_members.size(); ++i) {
        if (!m_members[i]->memoSchema.isEmpty())
            sqlite::exec(db, ("DETACH DATABASE " + m_members[i]->memoSchema).constData());
        sqlite::exec(db, ("DETACH DATABASE " + m_members[i]->schema).constData());
    }
}

} // namespace kv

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
