/*
 * Keeps SQLite record files, each with a companion memo file, and shares one RecordTable per file
 * through a process-wide registry keyed by canonical path. `open` reuses a live table only while
 * its file still has the same device and inode, and refreshes its cached rows if another writer
 * changed the data version; otherwise it opens a new connection and registers it. Records are
 * addressed from 1 and mapped to rowids through the `rows()` list, and fields are stored as
 * columns f1, f2, and so on. Every write runs inside `begin`/`commit`/`rollback`, which nest
 * through savepoints counted by `depth`. A failed commit or a rollback reloads the rowids and
 * emits `recordsChanged`.
 */
#include "platform/core/recordtable_p.h"
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <filesystem>
#include <functional>

namespace kv {

using namespace recordfile;

// Each entry holds a weak pointer to its table, the companion path, and two callbacks: one tells
// whether a transaction is open, the other closes the connection.
QHash<QString, OpenTable> &openTables()
{
    // Never destroyed: tables held by statics may outlive any other static.
    static auto *tables = new QHash<QString, OpenTable>;
    return *tables;
}

// Writes a new ".edb" holding the structure and no records; the file must
// not exist yet.
bool createRecordFile(const QString &edbPath, const QVector<FieldDef> &fields, QString *why)
{
    // Columns are named by their 1-based position, the same f<field> names the later SQL builds;
    // three fields give "f1 T, f2 T, f3 T".
    QByteArray columns;
    for (int i = 0; i < fields.size(); ++i)
        columns += (i ? ", f" : "f") + QByteArray::number(i + 1) + ' ' + fieldcodec::columnType(fields[i].type);
    const QByteArray schema = "PRAGMA journal_mode=DELETE; PRAGMA application_id=" + QByteArray::number(ApplicationId)
                              + "; BEGIN; CREATE TABLE kv_fields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                                " type TEXT NOT NULL, width INTEGER NOT NULL); CREATE TABLE kv_records("
                              + columns + ");";
    bool ok = false;
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(fileName(edbPath).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
        // The handle is wrapped even when the open failed, and it goes when the inner block ends,
        // after the error text has been read from it.
        sqlite::Connection c(raw);
        if (rc == SQLITE_OK && sqlite::exec(c.get(), schema.constData())) {
            sqlite::Statement ins =
                sqlite::prepare(c.get(), "INSERT INTO kv_fields(pos, name, type, width) VALUES(?1, ?2, ?3, ?4)");
            ok = bool(ins);
            for (int i = 0; ok && i < fields.size(); ++i) {
                const QByteArray name = fields[i].name.toUtf8();
                const QByteArray type = fieldcodec::typeName(fields[i].type).toUtf8();
                sqlite3_bind_int(ins.get(), 1, i + 1);
                sqlite3_bind_text(ins.get(), 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(ins.get(), 3, type.constData(), int(type.size()), SQLITE_TRANSIENT);
                // Only Text fields keep a width; every other type stores 0.
                sqlite3_bind_int(ins.get(), 4, fields[i].type == FieldType::Text ? fields[i].width : 0);
                ok = sqlite::run(ins.get());
            }
            // The insert statement is let go before COMMIT and before the connection goes.
            ins.reset();
            ok = ok && sqlite::exec(c.get(), "COMMIT");
        }
        if (!ok && why)
            *why = sqlite::errorText(c.get());
    }
    return ok;
}

// ---------------------------------------------------------------- table

RecordTable::RecordTable() : d(std::make_unique<Impl>()) {}

// The connection is closed first. The registry entry is removed only if its weak pointer has
// expired, so an entry that `open` has since replaced with a newer table for the same path stays.
RecordTable::~RecordTable()
{
    d->closeConnection();
    auto &tables = openTables();
    const auto it = tables.find(d->path);
    if (it != tables.end() && it->table.expired())
        tables.erase(it);
}

// `failure` starts as None and is set only on the paths that return an empty pointer.
std::shared_ptr<RecordTable> RecordTable::open(const QString &edbPath, QString *error, OpenFailure *failure)
{
    if (failure)
        *failure = OpenFailure::None;
    const QFileInfo fi(edbPath);
    if (!fi.isFile()) {
        if (error)
            *error = QStringLiteral("file not found: ") + edbPath;
        if (failure)
            *failure = OpenFailure::Missing;
        return {};
    }
    // The canonical path makes different spellings of one file share a single table.
    const QString key = fi.canonicalFilePath();
    auto &tables = openTables();
    if (auto it = tables.find(key); it != tables.end()) {
        if (std::shared_ptr<RecordTable> shared = it->table.lock()) {
            // A table is shared only while it still holds the file that lies
            // under the name now: a file deleted and made again is another
            // one, and its old table keeps the old file to its last user.
            Impl &s = *shared->d;
            quint64 device = 0, inode = 0;
            if (s.db && fileIdentity(key, &device, &inode) && device == s.device && inode == s.inode) {
                // Another program may have written the file since we read it.
                // While it holds the file the version cannot be read: the
                // records are read again at the next need instead.
                const qint64 version = s.depth == 0 ? s.currentDataVersion() : s.dataVersion;
                if (version < 0) {
                    s.rowMap.clear();
                    s.rowsKnown = false;
                    s.dropBlock();
                } else if (version != s.dataVersion) {
                    shared->reload();
                }
                return shared;
            }
            // An entry whose weak pointer has expired is left in place here; the insert below
            // replaces it.
            tables.erase(it);
        }
    }
    std::shared_ptr<RecordTable> t(new RecordTable);
    Impl *impl = t->d.get();
    impl->path = key;
    impl->edtPath = companionPath(key);
    if (!impl->openConnection(error)) {
        if (failure)
            *failure = impl->lastOpenLocked ? OpenFailure::Locked : OpenFailure::Damaged;
        return {};
    }
    // The callbacks capture the raw Impl; the destructor removes the entry once the table is gone.
    tables.insert(key, OpenTable{t, impl->edtPath, [impl] { return impl->depth > 0; },
                                 [impl] { impl->closeConnection(); }});
    return t;
}

// Refuses an empty structure and any existing .edb or companion. If either file cannot be made,
// both are removed, so no half-made pair is left.
bool RecordTable::create(const QString &edbPath, const QVector<FieldDef> &fields, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (fields.isEmpty())
        return fail(QStringLiteral("a record database needs at least one field"));
    const QString edtPath = paths::companionOf(edbPath);
    if (QFileInfo::exists(edbPath) || QFileInfo::exists(edtPath))
        return fail(QStringLiteral("file exists: ") + edbPath);

    QString why;
    bool ok = createRecordFile(edbPath, fields, &why);
    if (ok)
        ok = createMemoFile(edtPath, &why);
    if (!ok) {
        QFile::remove(edbPath);
        QFile::remove(edtPath);
        return fail(why);
    }
    return true;
}

// Prefers the fields of a live table for the same file and otherwise reads them over a read-only
// connection. The result is empty, and `ok` false, if the structure cannot be read or a live table
// has no fields, for example after a failed reload.
QVector<FieldDef> RecordTable::structureOf(const QString &edbPath, bool *ok)
{
    QVector<FieldDef> fields;
    bool good = false;
    const QFileInfo fi(edbPath);
    if (fi.isFile() && isRecordFile(fi.absoluteFilePath(), nullptr)) {
        const auto it = openTables().constFind(fi.canonicalFilePath());
        if (it != openTables().constEnd() && !it->table.expired()) {
            fields = it->table.lock()->fields();
            good = !fields.isEmpty();
        } else {
            sqlite3 *raw = nullptr;
            const int rc = sqlite3_open_v2(fileName(fi.absoluteFilePath()).constData(), &raw, SQLITE_OPEN_READONLY,
                                           nullptr);
            sqlite::Connection c(raw);
            good = rc == SQLITE_OK && readStructure(c.get(), &fields, nullptr);
        }
    }
    if (ok)
        *ok = good;
    return good ? fields : QVector<FieldDef>();
}

QString RecordTable::path() const { return d->path; }
RecordTable::WriteFault RecordTable::lastWriteFault() const { return d->lastFault; }
RecordTable::WriteFault RecordTable::readFault() const { return d->readFault; }

// Returns false with no connection or when a read is already open. Inside the store's own
// transaction it returns true without setting `reading`, so `endRead` then commits nothing.
bool RecordTable::beginRead()
{
    sqlite3 *db = d->db.get();
    if (!db || d->reading)
        return false;
    // Inside a transaction of the store's the file is held already.
    if (d->depth > 0 || !sqlite3_get_autocommit(db))
        return true;
    if (!sqlite::exec(db, "BEGIN"))
        return d->noteFault();
    // A deferred transaction takes the lock at its first read.
    sqlite::Statement s = sqlite::prepare(db, "SELECT count(*) FROM (SELECT 1 FROM kv_records LIMIT 1)");
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) {
        d->noteFault();
        d->noteReadFault();
        s.reset();
        // The statement is reset first, so the deferred transaction can be rolled back.
        sqlite::exec(db, "ROLLBACK");
        return false;
    }
    d->reading = true;
    d->readFault = WriteFault::None;
    return true;
}

void RecordTable::endRead()
{
    if (d->reading && d->db)
        sqlite::exec(d->db.get(), "COMMIT");
    d->reading = false;
}
const QVector<FieldDef> &RecordTable::fields() const { return d->fields; }
int RecordTable::fieldCount() const { return int(d->fields.size()); }
int RecordTable::recordCount() const { return d->rows().size(); }

bool RecordTable::hasRecords() const
{
    // When the row list is not known, a one-row probe answers without building the whole list.
    if (!d->rowsKnown && d->db) {
        const Impl::ReadAttempt attempt(*d);
        sqlite::Statement s = sqlite::prepare(d->db.get(), "SELECT 1 FROM kv_records LIMIT 1");
        const int rc = s ? sqlite3_step(s.get()) : SQLITE_ERROR;
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            return rc == SQLITE_ROW;
        // Said as a fault, not tried again at once (which would wait again).
        return d->noteReadFault();
    }
    return recordCount() > 0;
}

// Gives the 1-based position of the first field with that name, or 0 if no field has it.
int RecordTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name == name)
            return i + 1;
    return 0;
}

// Out-of-range positions give an empty string. Memo text is read by rowid from the memo store, and
// other fields come from the cached block.
QString RecordTable::cell(int record, int field) const
{
    if (record < 1 || record > recordCount() || field < 1 || field > fieldCount())
        return {};
    const FieldType type = d->fields[field - 1].type;
    if (type == FieldType::Memo)
        return d->memoText(d->rows().at(record - 1), field);
    const Impl::Cached *c = d->cached(record - 1, field);
    return c ? d->text(field, *c) : QString();
}

bool RecordTable::setCell(int record, int field, const QString &text)
{
    if (!d->db || record < 1 || record > recordCount() || field < 1 || field > fieldCount() || !d->writable())
        return false;
    const FieldDef &def = d->fields[field - 1];
    const qint64 rowid = d->rows().at(record - 1);
    if (def.type == FieldType::Memo) {
        if (!d->setMemo(rowid, field, text))
            return d->noteFault();
        d->lastFault = WriteFault::None;
        Q_EMIT cellChanged(record, field);
        return true;
    }
    // The UPDATE for each field is prepared once and kept in `updates`, so it is reset and its
    // bindings cleared after every step, whether it failed or not.
    sqlite3_stmt *s = d->statement(d->updates[size_t(field - 1)],
                                   "UPDATE kv_records SET f" + QByteArray::number(field) + " = ?1 WHERE rowid = ?2");
    const fieldcodec::Stored value = fieldcodec::encode(def, text);
    if (!s || !fieldcodec::bind(s, 1, value) || sqlite3_bind_int64(s, 2, rowid) != SQLITE_OK) {
        // A failure to bind is a fault of the value, not of the file, so noteFault is not asked.
        d->lastFault = WriteFault::Other;
        return false;
    }
    if (sqlite3_step(s) != SQLITE_DONE) {
        d->noteFault();
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return false;
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    d->lastFault = WriteFault::None;
    // Only a row already in the cached block is patched. If the block's text then grows past
    // BlockTextLimit, the whole block is dropped and read again on demand.
    if (Impl::Cached *c = d->inBlock(record - 1, field)) {
        d->store(c, value);
        if (qsizetype(d->blockText.size()) > BlockTextLimit)
            d->dropBlock();
    }
    Q_EMIT cellChanged(record, field);
    return true;
}

void RecordTable::appendRecords(int count)
{
    // Inside an outer transaction, begin opens a savepoint instead. A failed insert rolls back,
    // which reloads the rowids and emits recordsChanged.
    if (!d->db || count <= 0 || !begin())
        return;
    sqlite3_stmt *s = d->statement(d->insertBlank, "INSERT INTO kv_records DEFAULT VALUES");
    d->rows();
    for (int i = 0; i < count; ++i) {
        if (!s || sqlite3_step(s) != SQLITE_DONE) {
            d->noteFault();
            if (s)
                sqlite3_reset(s);
            rollback();
            return;
        }
        d->rows().append(sqlite3_last_insert_rowid(d->db.get()));
    }
    if (commit())
        Q_EMIT recordsChanged();
}

bool RecordTable::appendFilledRecords(const QVector<QStringList> &rows)
{
    if (!d->db || !begin())
        return false;
    const int n = int(d->fields.size());
    // For two fields this builds "INSERT INTO kv_records(f1, f2) VALUES(?1, ?2)"; texts past the
    // field count are ignored.
    QByteArray sql = "INSERT INTO kv_records(";
    QByteArray values = ") VALUES(";
    for (int f = 1; f <= n; ++f) {
        sql += (f > 1 ? ", f" : "f") + QByteArray::number(f);
        values += (f > 1 ? ", ?" : "?") + QByteArray::number(f);
    }
    sqlite::Statement s = sqlite::prepare(d->db.get(), sql + values + ")");
    const int before = d->rows().size();
    bool ok = bool(s);
    for (qsizetype r = 0; ok && r < rows.size(); ++r) {
        const QStringList &texts = rows[r];
        for (int f = 0; ok && f < n; ++f) {
            // Fields past the row's texts stay as a blank record has them.
            ok = d->fields[f].type == FieldType::Memo || f >= texts.size()
                     ? sqlite3_bind_null(s.get(), f + 1) == SQLITE_OK
                     : fieldcodec::bind(s.get(), f + 1, fieldcodec::encode(d->fields[f], texts[f]));
        }
        ok = ok && sqlite::run(s.get());
        if (!ok)
            break;
        const qint64 rowid = sqlite3_last_insert_rowid(d->db.get());
        d->rows().append(rowid);
        // Memo texts are written after the insert because they are keyed by the new rowid; empty
        // ones are skipped.
        for (int f = 0; ok && f < n && f < texts.size(); ++f)
            if (d->fields[f].type == FieldType::Memo && !texts[f].isEmpty())
                ok = d->setMemo(rowid, f + 1, texts[f]);
    }
    // The statement is released before the transaction is ended either way.
    s.reset();
    if (!ok) {
        // Appended rowids are cut back before rolling back, so the list is not left holding rows
        // that were never committed.
        d->rows().truncate(before);
        rollback();
        return false;
    }
    if (!commit())
        return false;
    Q_EMIT recordsChanged();
    return true;
}

sqlite3 *RecordTable::connection() const { return d->db.get(); }

int RecordTable::recordOfRowid(qint64 rowid) const
{
    // indexOf gives -1 for an unknown rowid, so the result is 0.
    return d->rows().indexOf(rowid) + 1;
}

void RecordTable::removeRecords(int from, int count)
{
    if (!d->db || from < 1 || from > recordCount() || count <= 0)
        return;
    // The count is clamped at the end: with 10 records, from 8 and count 5 becomes 3, covering
    // records 8 to 10.
    count = qMin(count, recordCount() - from + 1);
    const qint64 first = d->rows().at(from - 1);
    const qint64 last = d->rows().at(from + count - 2);
    if (!begin())
        return;
    // Deletes by rowid range, so it expects the records from `first` to `last` to be the only rows
    // whose rowids fall in that range.
    auto remove = [&](const char *sql) {
        sqlite::Statement s = sqlite::prepare(d->db.get(), sql);
        if (!s)
            return false;
        sqlite3_bind_int64(s.get(), 1, first);
        sqlite3_bind_int64(s.get(), 2, last);
        return sqlite::run(s.get());
    };
    if (!remove("DELETE FROM kv_records WHERE rowid BETWEEN ?1 AND ?2")
        || (d->memoAttached && !remove("DELETE FROM memo.kv_memo WHERE rec BETWEEN ?1 AND ?2"))) {
        rollback();
        return;
    }
    if (!commit())
        return;
    // The list and block change only after a successful commit, because every later record number
    // shifts down by `count`.
    d->rows().erase(from - 1, count);
    d->dropBlock();
    Q_EMIT recordsChanged();
}

void RecordTable::eraseAll()
{
    if (!d->db || !begin())
        return;
    if (!sqlite::exec(d->db.get(), "DELETE FROM kv_records")
        || (d->memoAttached && !sqlite::exec(d->db.get(), "DELETE FROM memo.kv_memo"))) {
        rollback();
        return;
    }
    if (!commit())
        return;
    d->knowNoRows();
    d->dropBlock();
    Q_EMIT recordsChanged();
}

// Probes for the write lock with a zero busy timeout, so it answers at once, then restores the
// usual timeout. Inside the store's own transaction the lock is already held, so it reports None.
RecordTable::WriteFault RecordTable::writeFaultNow()
{
    sqlite3 *db = d->db.get();
    if (!db)
        return WriteFault::Other;
    if (d->depth > 0)
        return WriteFault::None;
    sqlite3_busy_timeout(db, 0);
    WriteFault fault = WriteFault::None;
    if (!sqlite::exec(db, "BEGIN IMMEDIATE")) {
        d->noteFault();
        fault = d->lastFault;
    } else {
        // The check before the first write runs under the lock, so it does
        // not wait either.
        if (!d->writable())
            fault = WriteFault::Damaged;
        sqlite::exec(db, "ROLLBACK");
    }
    sqlite3_busy_timeout(db, recordfile::BusyTimeoutMs);
    return fault;
}

// At depth 0, BEGIN IMMEDIATE takes the write lock at once, and the memo file is made ready before
// that. Deeper calls open savepoint kv<depth>: the first nested begin, at depth 1, opens kv1.
bool RecordTable::begin()
{
    if (!d->writable())
        return false;
    if (d->depth == 0) {
        if (d->hasMemoFields())
            d->ensureMemoFile();
        if (!sqlite::exec(d->db.get(), "BEGIN IMMEDIATE"))
            return d->noteFault();
    } else if (!sqlite::exec(d->db.get(), ("SAVEPOINT kv" + QByteArray::number(d->depth)).constData())) {
        return d->noteFault();
    }
    ++d->depth;
    return true;
}

bool RecordTable::commit()
{
    if (!d->db || d->depth == 0)
        return false;
    // Depth drops before the name is built, so the commit that matches the begin that opened kv1
    // releases kv1.
    --d->depth;
    if (d->depth > 0)
        return sqlite::exec(d->db.get(), ("RELEASE kv" + QByteArray::number(d->depth)).constData());
    if (sqlite::exec(d->db.get(), "COMMIT"))
        return true;
    // A failed outer commit is rolled back, and the rowid list is read again, because earlier
    // steps may have changed it in memory.
    d->noteFault();
    sqlite::exec(d->db.get(), "ROLLBACK");
    d->loadRowids();
    Q_EMIT recordsChanged();
    return false;
}

void RecordTable::rollback()
{
    if (!d->db || d->depth == 0)
        return;
    // A nested rollback undoes only its own savepoint and then releases it; either way the rowid
    // list is reloaded.
    --d->depth;
    if (d->depth == 0) {
        sqlite::exec(d->db.get(), "ROLLBACK");
    } else {
        const QByteArray name = "kv" + QByteArray::number(d->depth);
        sqlite::exec(d->db.get(), ("ROLLBACK TO " + name + "; RELEASE " + name).constData());
    }
    d->loadRowids();
    Q_EMIT recordsChanged();
}

// Refuses while a transaction is open. On failure the table is left with no fields and no known
// rows, and readFault tells a locked file from a damaged or vanished one.
bool RecordTable::reload()
{
    if (d->depth > 0)
        return false;
    d->closeConnection();
    d->edtPath = companionPath(d->path);
    const bool ok = d->openConnection(nullptr);
    if (!ok) {
        d->fields.clear();
        d->knowNoRows();
        d->rowsKnown = false;
        d->readFault = d->lastOpenLocked                ? WriteFault::Locked
                       : QFileInfo::exists(d->path) ? WriteFault::Damaged
                                                    : WriteFault::Other;
    }
    Q_EMIT recordsChanged();
    return ok;
}

bool RecordTable::createLike(const QString &edbPath, QString *error) const
{
    if (d->fields.isEmpty()) {
        if (error)
            *error = QStringLiteral("no structure to copy");
        return false;
    }
    return create(edbPath, d->fields, error);
}
bool RecordTable::checkForWriting() { return d->writable(); }

// Tables that are no longer alive are skipped.
void vouchForOpenTables()
{
    for (const OpenTable &open : std::as_const(openTables()))
        if (const std::shared_ptr<RecordTable> t = open.table.lock())
            t->d->vouch();
}

// Compares the encoded form, so any text that encodes to the same stored value matches. Memo
// fields are never searched.
bool RecordTable::containsValue(int field, const QString &text) const
{
    if (!d->db || field < 1 || field > fieldCount() || d->fields[field - 1].type == FieldType::Memo)
        return false;
    sqlite::Statement s = sqlite::prepare(
        d->db.get(), "SELECT 1 FROM kv_records WHERE f" + QByteArray::number(field) + " = ?1 LIMIT 1");
    return s && fieldcodec::bind(s.get(), 1, fieldcodec::encode(d->fields[field - 1], text))
           && sqlite3_step(s.get()) == SQLITE_ROW;
}

} // namespace kv
