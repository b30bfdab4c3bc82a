/*
 * Writes to several record tables in one SQLite transaction on the first table's connection. The
 * constructor attaches every other table's file, and its memo file when it has one, under a schema
 * of its own, then begins an immediate transaction. appendRecord, setCell and containsValue all
 * work through that connection. commit makes the transaction durable before the tables update
 * their row maps and caches and emit their change signals. Only the first error is kept. finish
 * rolls back anything uncommitted and detaches the extra schemas; the destructor calls it, so an
 * abandoned joint write is undone.
 */
#include "platform/core/recordtable_p.h"
#include <algorithm>

namespace kv {

// Schema names on the first table's connection: "main" and "memo" for the
// first table, "j<i>" and "jm<i>" for the others.
struct JointWrite::Member {
    RecordTable *table = nullptr;
    RecordTable::Impl *impl = nullptr;
    QByteArray schema;
    QByteArray memoSchema; // empty: no memo file attached
    // Rowids inserted in this transaction; they join the table's row map only after commit.
    std::vector<qint64> appended;
    // (record, field) pairs reported through cellChanged after commit.
    std::vector<std::pair<int, int>> changedCells; // existing records written
};

JointWrite::JointWrite(const QVector<RecordTable *> &tables)
{
    // Fails with no members, so the later finish does nothing.
    if (tables.isEmpty() || !tables.first()) {
        fail(QStringLiteral("no table"));
        return;
    }
    for (RecordTable *t : tables) {
        // A closed table is refused, as is one with a transaction already open on its own
        // connection.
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
            // For example, the second table (i = 1) is attached as "j1" and its memo file as
            // "jm1".
            m->schema = "j" + QByteArray::number(i);
            const QByteArray memo = "jm" + QByteArray::number(i);
            auto attach = [&](const QString &path, const QByteArray &as) {
                // The schema name is spliced into the SQL; the path is bound as a parameter.
                sqlite::Statement a = sqlite::prepare(db, "ATTACH DATABASE ?1 AS " + as);
                const QByteArray name = recordfile::fileName(path);
                return a && sqlite3_bind_text(a.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK
                       && sqlite::run(a.get());
            };
            if (!attach(m->impl->path, m->schema)) {
                // The member is kept so that finish, which detaches member by member, also covers
                // the tables attached before it.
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
    // IMMEDIATE takes the write lock at once, so a database locked elsewhere fails here rather
    // than at the first write.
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
    // Later failures return false without replacing the first message.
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
    // Every statement runs on the first connection; the schema prefix picks the file.
    sqlite3 *db = m_members.front()->impl->db.get();
    if (field < 1 || field > m.impl->fields.size())
        return fail(QStringLiteral("no field %1 in %2").arg(field).arg(m.table->path()));
    const FieldDef &def = m.impl->fields[field - 1];
    if (def.type == FieldType::Memo) {
        if (m.memoSchema.isEmpty()) {
            // A table without a memo file accepts an empty memo text as a no-op.
            if (text.isEmpty())
                return true; // nothing stored is the empty text already
            return fail(QStringLiteral("no memo file for ") + m.table->path());
        }
        // An empty text deletes the memo row instead of storing an empty one; otherwise the row
        // keyed by (rec, field) is inserted or replaced.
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
    // An update of a rowid absent from the table changes 0 rows and fails rather than passing
    // silently.
    return sqlite3_changes(db) == 1 || fail(QStringLiteral("record missing in ") + m.table->path());
}

bool JointWrite::appendRecord(RecordTable *table, const QVector<std::pair<int, QString>> &fields)
{
    Member *m = member(table);
    // Calls before the transaction began, after commit or finish, or for a table outside the joint
    // write fail and record the error.
    if (!m_begun || m_done || !m)
        return fail(QStringLiteral("no joint transaction over ") + (table ? table->path() : QString()));
    sqlite3 *db = m_members.front()->impl->db.get();
    // Inserts a blank record, then writes the fields one by one. If a field fails, the error is
    // set and commit refuses.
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
    // If the file held 10 records and this transaction appended rowids 11 and 12, a map built now
    // lists 12 entries; the last two are dropped so it holds 10, and commit appends 11 and 12
    // again.
    if (!mapMade)
        while (!rows.isEmpty() && std::find(m->appended.cbegin(), m->appended.cend(), rows.at(rows.size() - 1))
                                      != m->appended.cend())
            rows.truncate(rows.size() - 1);
    // Record numbers are 1-based positions in the row map, not rowids.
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
    // Invalid requests return false without recording an error, so the transaction stays usable.
    if (!m_begun || m_done || !m || field < 1 || field > m->impl->fields.size())
        return false;
    const FieldDef &def = m->impl->fields[field - 1];
    if (def.type == FieldType::Memo)
        return false;
    sqlite3 *db = m_members.front()->impl->db.get();
    sqlite::Statement s = sqlite::prepare(
        db, "SELECT 1 FROM " + m->schema + ".kv_records WHERE f" + QByteArray::number(field) + " = ?1 LIMIT 1");
    // Matches on the stored encoding and, running on the joint connection, also sees this
    // transaction's uncommitted writes.
    return s && fieldcodec::bind(s.get(), 1, fieldcodec::encode(def, text)) && sqlite3_step(s.get()) == SQLITE_ROW;
}

bool JointWrite::commit()
{
    // After any error commit refuses, and the rollback is left to finish or the destructor.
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
        // Each table's cached block is dropped and its version stamps are reread after the commit.
        d->dropBlock();
        d->dataVersion = d->currentDataVersion();
        d->memoVersion = d->currentMemoVersion();
    }
    // Schemas are detached before any signal, so handlers run with the first connection holding
    // only its own files.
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
    // Runs at most once, and does nothing when there are no members.
    if (m_finished || m_members.empty())
        return;
    m_finished = true;
    sqlite3 *db = m_members.front()->impl->db.get();
    if (!db)
        return;
    // After a successful COMMIT autocommit is back on, so only an open transaction is rolled back.
    if (!sqlite3_get_autocommit(db))
        sqlite::exec(db, "ROLLBACK");
    m_done = true;
    // Starts at 1: the first table's main and memo schemas belong to its own connection and stay
    // attached.
    for (size_t i = 1; i < m_members.size(); ++i) {
        if (!m_members[i]->memoSchema.isEmpty())
            sqlite::exec(db, ("DETACH DATABASE " + m_members[i]->memoSchema).constData());
        sqlite::exec(db, ("DETACH DATABASE " + m_members[i]->schema).constData());
    }
}

} // namespace kv
