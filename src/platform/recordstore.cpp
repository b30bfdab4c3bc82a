/*
 * Implements RecordTable on SQLite. open() shares one instance per canonical file path through a
 * registry of weak pointers. Impl holds the connection, the rowid map that turns record numbers
 * into rowids, and the block cache that cell() reads; table methods write through SQLite and then
 * update the map and cache. Writes spanning rows run between begin() and commit() or rollback(),
 * which nest with savepoints, and a failed commit or any rollback reloads the map and emits
 * recordsChanged(). copyFileOver() closes the open tables that use the target file and reloads
 * them after the copy.
 */
#include "platform/recordstore.h"
#include "platform/fieldcodec.h"
#include "platform/paths.h"
#include "platform/sqliteutil.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <filesystem>
#include <functional>

// File layout. The ".edb" holds kv_fields(pos, name, type, width), the
// structure, and kv_records(f1 .. fN), one column per field, rowid order being
// record order. Memo fields keep NULL there; their texts live in the ".edt" as
// kv_memo(rec, field, text) keyed by the record's rowid, attached to the same
// connection so one transaction covers both files. The journal mode is
// DELETE, so between operations the data folder holds only the two files.
//
// A missing ".edt" reads as empty memo texts; it is created empty at the
// first write to a table that has memo fields (a memo write, or the start of a
// transaction, since SQLite cannot attach inside one). An ".edt" that is not
// ours is never written: memo writes to it fail.

namespace kv {

namespace {

constexpr int BlockRows = 256;
// How long a statement waits on another connection's lock before failing as busy.
constexpr int BusyTimeoutMs = 5000;
constexpr int ApplicationId = 0x4B564442; // "KVDB", shown by file(1)
// Once setCell() has grown blockText past 4 MiB (4 << 20 bytes), the cache is dropped.
constexpr qsizetype BlockTextLimit = 4 << 20;

using fieldcodec::Raw;

QByteArray fileName(const QString &path) { return QFile::encodeName(path); }

// The ".edt" beside an ".edb"; an existing companion spelled in another case
// is used as it is.
QString companionPath(const QString &edbPath)
{
    const QString wanted = paths::companionOf(edbPath);
    if (QFileInfo::exists(wanted))
        return wanted;
    const QFileInfo fi(wanted);
    const QStringList entries = fi.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return fi.dir().filePath(e);
    return wanted;
}

// Our files carry their application id in the SQLite header. Checking it
// before SQLite opens a file keeps SQLite away from anything else, which it
// might otherwise touch (a WAL file gets its side files, a hot journal is
// rolled back).
bool isRecordFile(const QString &path, QString *error)
{
    QFile f(path);
    QByteArray header;
    if (f.open(QIODevice::ReadOnly))
        header = f.read(100);
    const auto id = [&] {
        const auto *p = reinterpret_cast<const uchar *>(header.constData()) + 68;
        return int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]));
    };
    // The 16 compared bytes include the terminating zero, so the magic string must match exactly.
    if (header.size() == 100 && header.startsWith(QByteArrayView("SQLite format 3\0", 16)) && id() == ApplicationId)
        return true;
    if (error)
        *error = QStringLiteral("not a record database: ") + path;
    return false;
}

// Reads the structure of a connection's main database. False (and nothing
// written) for a file that is not a record database.
bool readStructure(sqlite3 *db, QVector<FieldDef> *fields, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    sqlite::Statement s = sqlite::prepare(db, "SELECT pos, name, type, width FROM kv_fields ORDER BY pos");
    if (!s)
        return fail(QStringLiteral("not a record database: ") + sqlite::errorText(db));
    QVector<FieldDef> out;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        FieldDef f;
        f.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 1)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 2)));
        f.width = sqlite3_column_int(s.get(), 3);
        if (sqlite3_column_int64(s.get(), 0) != out.size() + 1 || !fieldcodec::typeFromName(type, &f.type))
            return fail(QStringLiteral("damaged structure table"));
        out.append(f);
    }
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("not a record database: ") + sqlite::errorText(db));
    if (out.isEmpty())
        return fail(QStringLiteral("a record database without fields"));
    sqlite::Statement r = sqlite::prepare(db, "SELECT * FROM kv_records LIMIT 0");
    if (!r || sqlite3_column_count(r.get()) != out.size())
        return fail(QStringLiteral("record table missing or not matching its structure"));
    for (int i = 0; i < out.size(); ++i)
        if (qstrcmp(sqlite3_column_name(r.get(), i), "f" + QByteArray::number(i + 1)) != 0)
            return fail(QStringLiteral("record table not matching its structure"));
    *fields = out;
    return true;
}

// Creates the companion memo file with our application id, so isRecordFile() accepts it before
// attachMemo() attaches it.
bool createMemoFile(const QString &edtPath, QString *error)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(fileName(edtPath).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
    sqlite::Connection c(raw);
    const QByteArray sql = "PRAGMA journal_mode=DELETE; PRAGMA application_id=" + QByteArray::number(ApplicationId)
                           + "; CREATE TABLE kv_memo(rec INTEGER, field INTEGER, text TEXT,"
                             " PRIMARY KEY(rec, field)) WITHOUT ROWID;";
    if (rc != SQLITE_OK || !sqlite::exec(c.get(), sql.constData())) {
        if (error)
            *error = sqlite::errorText(c.get());
        return false;
    }
    return true;
}

// Every open table of this process, by canonical ".edb" path. The closers let
// copyFileOver() release a file before replacing it.
struct OpenTable {
    // A weak pointer, so the registry never keeps a table alive; the destructor erases expired
    // entries.
    std::weak_ptr<RecordTable> table;
    QString edtPath;
    // Both closures capture the Impl pointer; copyFileOver() calls them only after table.lock()
    // has succeeded, so that Impl is alive.
    std::function<bool()> inTransaction;
    std::function<void()> closeFiles;
};

QHash<QString, OpenTable> &openTables()
{
    // Never destroyed: tables held by statics may outlive any other static.
    static auto *tables = new QHash<QString, OpenTable>;
    return *tables;
}

} // namespace

// ---------------------------------------------------------------- state

struct RecordTable::Impl {
    QString path; // canonical
    QString edtPath;
    sqlite::Connection db;
    bool memoAttached = false;
    bool memoForeign = false; // an ".edt" that is not ours: never written
    QVector<FieldDef> fields;
    std::vector<qint64> rowids; // record r is rowids[r - 1]
    // Nesting level of begin(): 0 outside a transaction, 1 inside BEGIN IMMEDIATE, and n at 2 or
    // more inside savepoint kv(n-1).
    int depth = 0;
    // The data_version last read; open() compares it to detect writes by other connections.
    qint64 dataVersion = 0;

    sqlite::Statement selectBlock, insertBlank, selectMemo, writeMemo, deleteMemo, readVersion;
    // One UPDATE per field, indexed by field - 1 and prepared on the first setCell() of that
    // field.
    std::vector<sqlite::Statement> updates;

    // Rows are read BlockRows at a time; only the fields asked for so far are
    // taken out of SQLite, so a scan over a few fields stays cheap.
    struct Cached {
        Raw::Kind kind = Raw::Null;
        int length = 0;
        qint64 integer = 0; // the text's offset into blockText for Text
        double real = 0;
    };
    int blockFirst = 0;
    int blockCount = 0;
    std::vector<Cached> block;
    QByteArray blockText;
    // wanted marks the fields the next loadBlock() extracts, and extracted marks the fields the
    // current block holds; both are indexed by field - 1.
    std::vector<char> wanted, extracted;

    bool openConnection(QString *error);
    void closeConnection();
    bool loadRowids();
    // wanted is kept, so the next block still extracts the fields asked for earlier.
    void dropBlock() { blockCount = 0; block.clear(); blockText.clear(); }
    const Cached *cached(int index, int field);
    void loadBlock(int first);
    void store(Cached *c, const fieldcodec::Stored &v);
    void attachMemo();
    bool ensureMemoFile();
    bool hasMemoFields() const;
    QString memoText(qint64 rowid, int field);
    bool setMemo(qint64 rowid, int field, const QString &text);
    qint64 currentDataVersion();
    sqlite3_stmt *statement(sqlite::Statement &s, const QByteArray &sql);
};

// Lazily prepared statements live as long as the connection; closeConnection() resets them.
sqlite3_stmt *RecordTable::Impl::statement(sqlite::Statement &s, const QByteArray &sql)
{
    if (!s && db)
        s = sqlite::prepare(db.get(), sql);
    return s.get();
}

bool RecordTable::Impl::openConnection(QString *error)
{
    if (!isRecordFile(path, error))
        return false;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(fileName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    sqlite::Connection c(raw);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqlite::errorText(c.get());
        return false;
    }
    sqlite3_busy_timeout(c.get(), BusyTimeoutMs);
    QVector<FieldDef> structure;
    if (!readStructure(c.get(), &structure, error))
        return false;
    // A file of ours that another tool left in WAL mode goes back to a
    // rollback journal.
    sqlite::exec(c.get(), "PRAGMA journal_mode=DELETE");
    db = std::move(c);
    fields = structure;
    updates.clear();
    updates.resize(fields.size());
    wanted.assign(fields.size(), 0);
    extracted.assign(fields.size(), 0);
    attachMemo();
    // On failure the new connection is closed again, leaving the Impl without db.
    if (!loadRowids()) {
        if (error)
            *error = sqlite::errorText(db.get());
        closeConnection();
        return false;
    }
    dataVersion = currentDataVersion();
    return true;
}

void RecordTable::Impl::closeConnection()
{
    selectBlock.reset();
    insertBlank.reset();
    selectMemo.reset();
    writeMemo.reset();
    deleteMemo.reset();
    readVersion.reset();
    updates.clear();
    updates.resize(fields.size());
    db.reset();
    memoAttached = false;
    memoForeign = false;
    dropBlock();
}

bool RecordTable::Impl::loadRowids()
{
    // Any cached block is dropped, because its indices refer to the old map.
    rowids.clear();
    dropBlock();
    sqlite::Statement s = sqlite::prepare(db.get(), "SELECT rowid FROM kv_records ORDER BY rowid");
    if (!s)
        return false;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        rowids.push_back(sqlite3_column_int64(s.get(), 0));
    return rc == SQLITE_DONE;
}

qint64 RecordTable::Impl::currentDataVersion()
{
    sqlite3_stmt *s = statement(readVersion, "PRAGMA data_version");
    if (!s)
        return 0;
    const qint64 v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return v;
}

bool RecordTable::Impl::hasMemoFields() const
{
    for (const FieldDef &f : fields)
        if (f.type == FieldType::Memo)
            return true;
    return false;
}

// Called on open and before the first transaction of a memo table. The file name is bound as a
// parameter, so quotes in the path need no escaping.
void RecordTable::Impl::attachMemo()
{
    if (!QFileInfo(edtPath).isFile())
        return;
    if (!isRecordFile(edtPath, nullptr)) {
        memoForeign = true;
        return;
    }
    sqlite::Statement a = sqlite::prepare(db.get(), "ATTACH DATABASE ?1 AS memo");
    const QByteArray name = fileName(edtPath);
    if (!a || sqlite3_bind_text(a.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) != SQLITE_OK
        || !sqlite::run(a.get()))
        return;
    if (statement(selectMemo, "SELECT text FROM memo.kv_memo WHERE rec = ?1 AND field = ?2")) {
        memoAttached = true;
        return;
    }
    memoForeign = true;
    sqlite::exec(db.get(), "DETACH DATABASE memo");
}

bool RecordTable::Impl::ensureMemoFile()
{
    if (memoAttached)
        return true;
    // A file marked foreign is not retried until closeConnection() clears the flag.
    if (memoForeign || !db || !sqlite3_get_autocommit(db.get()))
        return false;
    if (!QFileInfo::exists(edtPath) && !createMemoFile(edtPath, nullptr))
        return false;
    attachMemo();
    return memoAttached;
}

QString RecordTable::Impl::memoText(qint64 rowid, int field)
{
    if (!memoAttached)
        return {};
    // attachMemo() prepares selectMemo before it sets memoAttached, so the statement exists here.
    sqlite3_stmt *s = selectMemo.get();
    sqlite3_bind_int64(s, 1, rowid);
    sqlite3_bind_int(s, 2, field);
    QString text;
    if (sqlite3_step(s) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)),
                                 sqlite3_column_bytes(s, 0));
    sqlite3_reset(s);
    return text;
}

bool RecordTable::Impl::setMemo(qint64 rowid, int field, const QString &text)
{
    if (!memoAttached) {
        if (text.isEmpty() && !memoForeign)
            return true; // nothing stored is the empty text already
        if (!ensureMemoFile())
            return false;
    }
    // Deleting a row that is not there succeeds as well, so clearing an empty memo again returns
    // true.
    if (text.isEmpty()) {
        sqlite3_stmt *s = statement(deleteMemo, "DELETE FROM memo.kv_memo WHERE rec = ?1 AND field = ?2");
        if (!s)
            return false;
        sqlite3_bind_int64(s, 1, rowid);
        sqlite3_bind_int(s, 2, field);
        return sqlite::run(s);
    }
    // INSERT OR REPLACE covers both the first write of a (rec, field) pair and a change to it.
    sqlite3_stmt *s = statement(writeMemo, "INSERT OR REPLACE INTO memo.kv_memo(rec, field, text) VALUES(?1, ?2, ?3)");
    if (!s)
        return false;
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_int64(s, 1, rowid);
    sqlite3_bind_int(s, 2, field);
    sqlite3_bind_text(s, 3, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return sqlite::run(s);
}

void RecordTable::Impl::loadBlock(int first)
{
    // The SELECT text is built on each call but prepared only once per connection, and
    // closeConnection() discards it when the structure may change.
    dropBlock();
    QByteArray sql = "SELECT ";
    for (int f = 1; f <= fields.size(); ++f)
        sql += (f > 1 ? ", f" : "f") + QByteArray::number(f);
    sql += " FROM kv_records WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2";
    sqlite3_stmt *s = statement(selectBlock, sql);
    if (!s)
        return;
    const int n = int(fields.size());
    const int count = qMin(BlockRows, int(rowids.size()) - first);
    sqlite3_bind_int64(s, 1, rowids[size_t(first)]);
    sqlite3_bind_int(s, 2, count);
    block.resize(size_t(count) * size_t(n));
    // Since extracted takes wanted before reading, a field requested later forces a new load of
    // the same rows.
    extracted = wanted;
    int row = 0;
    // When SQLite returns fewer rows than asked, blockCount is set to the rows actually read.
    while (row < count && sqlite3_step(s) == SQLITE_ROW) {
        Cached *out = &block[size_t(row) * size_t(n)];
        for (int f = 0; f < n; ++f) {
            if (!wanted[size_t(f)])
                continue;
            Cached &c = out[f];
            switch (sqlite3_column_type(s, f)) {
            case SQLITE_INTEGER:
                c.kind = Raw::Integer;
                c.integer = sqlite3_column_int64(s, f);
                break;
            case SQLITE_FLOAT:
                c.kind = Raw::Real;
                c.real = sqlite3_column_double(s, f);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const char *p = reinterpret_cast<const char *>(sqlite3_column_text(s, f));
                c.kind = Raw::Text;
                c.length = sqlite3_column_bytes(s, f);
                c.integer = blockText.size();
                blockText.append(p, c.length);
                break;
            }
            // NULL cells keep the Null kind that resize() gave the freshly cleared block.
            default:
                break;
            }
        }
        ++row;
    }
    sqlite3_reset(s);
    blockFirst = first;
    blockCount = row;
}

const RecordTable::Impl::Cached *RecordTable::Impl::cached(int index, int field)
{
    const size_t f = size_t(field - 1);
    const bool inBlock = blockCount > 0 && index >= blockFirst && index < blockFirst + blockCount;
    // A field not yet extracted reloads the same rows with that field added, keeping the fields
    // already taken out.
    if (!inBlock || !extracted[f]) {
        wanted[f] = 1;
        int first = index;
        if (inBlock)
            first = blockFirst; // same rows, one more field
        else if (blockCount > 0 && index < blockFirst && index >= blockFirst - BlockRows)
            first = qMax(0, blockFirst - BlockRows); // scanning backwards
        loadBlock(first);
        // A failed or short load leaves the index outside the block, and the null returned here
        // becomes an empty text in cell().
        if (index < blockFirst || index >= blockFirst + blockCount)
            return nullptr;
    }
    // Cells lie row-major: with 3 fields, the block at 256 and index 258, field 2 is element (258
    // - 256) * 3 + 1 = 7.
    return &block[size_t(index - blockFirst) * fields.size() + f];
}

void RecordTable::Impl::store(Cached *c, const fieldcodec::Stored &v)
{
    c->kind = v.kind;
    c->integer = v.integer;
    c->real = v.real;
    c->length = 0;
    if (v.kind == Raw::Text) {
        c->integer = blockText.size();
        c->length = int(v.text.size());
        blockText.append(v.text);
    }
}

// ---------------------------------------------------------------- table

RecordTable::RecordTable() : d(std::make_unique<Impl>()) {}

// The registry entry is erased only when it has expired, since open() may already have registered
// a newer table for the same path.
RecordTable::~RecordTable()
{
    d->closeConnection();
    auto &tables = openTables();
    const auto it = tables.find(d->path);
    if (it != tables.end() && it->table.expired())
        tables.erase(it);
}

// Returns the one shared table for the file. A shared table that another connection has written is
// reloaded first, unless a transaction is open on it.
std::shared_ptr<RecordTable> RecordTable::open(const QString &edbPath, QString *error)
{
    const QFileInfo fi(edbPath);
    if (!fi.isFile()) {
        if (error)
            *error = QStringLiteral("file not found: ") + edbPath;
        return {};
    }
    const QString key = fi.canonicalFilePath();
    auto &tables = openTables();
    if (auto it = tables.find(key); it != tables.end()) {
        if (std::shared_ptr<RecordTable> shared = it->table.lock()) {
            // Another program may have written the file since we read it.
            Impl &s = *shared->d;
            if (s.db && s.depth == 0 && s.currentDataVersion() != s.dataVersion)
                shared->reload();
            return shared;
        }
    }
    std::shared_ptr<RecordTable> t(new RecordTable);
    Impl *impl = t->d.get();
    impl->path = key;
    impl->edtPath = companionPath(key);
    // A failed open registers nothing; the new table is destroyed on return.
    if (!impl->openConnection(error))
        return {};
    // insert() replaces an expired entry for the same path.
    tables.insert(key, OpenTable{t, impl->edtPath, [impl] { return impl->depth > 0; },
                                 [impl] { impl->closeConnection(); }});
    return t;
}

// Creates both files from scratch. It fails when either file exists, writes the structure in one
// transaction, then makes the empty memo file; any failure removes both files.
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

    QByteArray columns;
    for (int i = 0; i < fields.size(); ++i)
        columns += (i ? ", f" : "f") + QByteArray::number(i + 1) + ' ' + fieldcodec::columnType(fields[i].type);
    const QByteArray schema = "PRAGMA journal_mode=DELETE; PRAGMA application_id=" + QByteArray::number(ApplicationId)
                              + "; BEGIN; CREATE TABLE kv_fields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                                " type TEXT NOT NULL, width INTEGER NOT NULL); CREATE TABLE kv_records("
                              + columns + ");";
    bool ok = false;
    QString why;
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(fileName(edbPath).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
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
                // Width is stored only for Text fields; every other type stores 0.
                sqlite3_bind_int(ins.get(), 4, fields[i].type == FieldType::Text ? fields[i].width : 0);
                ok = sqlite::run(ins.get());
            }
            ins.reset();
            ok = ok && sqlite::exec(c.get(), "COMMIT");
        }
        if (!ok)
            why = sqlite::errorText(c.get());
    }
    if (ok)
        ok = createMemoFile(edtPath, &why);
    if (!ok) {
        // Both files were absent at the start, so only files this call made are removed.
        QFile::remove(edbPath);
        QFile::remove(edtPath);
        return fail(why);
    }
    return true;
}

// Reads the structure without opening a table. It takes the fields of the open instance when there
// is one, and otherwise uses a read-only connection after the header check. Any failure gives
// empty fields and *ok false.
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
const QVector<FieldDef> &RecordTable::fields() const { return d->fields; }
int RecordTable::fieldCount() const { return int(d->fields.size()); }
int RecordTable::recordCount() const { return int(d->rowids.size()); }

// Names match exactly, case included; the first match wins, and 0 means no such field.
int RecordTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name == name)
            return i + 1;
    return 0;
}

// Record and field are one-based, and out-of-range values give an empty text. Memo texts come from
// the memo file, other fields from the block cache.
QString RecordTable::cell(int record, int field) const
{
    if (record < 1 || record > recordCount() || field < 1 || field > fieldCount())
        return {};
    const FieldType type = d->fields[field - 1].type;
    if (type == FieldType::Memo)
        return d->memoText(d->rowids[size_t(record - 1)], field);
    const Impl::Cached *c = d->cached(record - 1, field);
    if (!c)
        return {};
    Raw raw;
    raw.kind = c->kind;
    raw.integer = c->integer;
    raw.real = c->real;
    if (c->kind == Raw::Text) {
        // raw.text points into blockText and stays valid only until the cache changes, so decode
        // runs at once.
        raw.text = d->blockText.constData() + c->integer;
        raw.length = c->length;
    }
    return fieldcodec::decode(type, raw);
}

// Writes one cell, inside the open transaction if there is one; memo cells go to the memo file. A
// cached copy is patched so the block stays current.
bool RecordTable::setCell(int record, int field, const QString &text)
{
    if (!d->db || record < 1 || record > recordCount() || field < 1 || field > fieldCount())
        return false;
    const FieldDef &def = d->fields[field - 1];
    const qint64 rowid = d->rowids[size_t(record - 1)];
    if (def.type == FieldType::Memo) {
        if (!d->setMemo(rowid, field, text))
            return false;
        Q_EMIT cellChanged(record, field);
        return true;
    }
    sqlite3_stmt *s = d->statement(d->updates[size_t(field - 1)],
                                   "UPDATE kv_records SET f" + QByteArray::number(field) + " = ?1 WHERE rowid = ?2");
    const fieldcodec::Stored value = fieldcodec::encode(def, text);
    if (!s || !fieldcodec::bind(s, 1, value) || sqlite3_bind_int64(s, 2, rowid) != SQLITE_OK || !sqlite::run(s))
        return false;
    const int index = record - 1;
    // Only a cell already extracted in the current block is patched; any other is read from SQLite
    // on its next use.
    if (d->blockCount > 0 && index >= d->blockFirst && index < d->blockFirst + d->blockCount
        && d->extracted[size_t(field - 1)]) {
        d->store(&d->block[size_t(index - d->blockFirst) * d->fields.size() + size_t(field - 1)], value);
        // Each patch appends its text to blockText, so past BlockTextLimit the cache is dropped to
        // bound memory.
        if (d->blockText.size() > BlockTextLimit)
            d->dropBlock();
    }
    Q_EMIT cellChanged(record, field);
    return true;
}

// Appends count empty records in one transaction, extending the map as each insert returns its
// rowid. A failure rolls back, which reloads the map.
void RecordTable::appendRecords(int count)
{
    if (!d->db || count <= 0 || !begin())
        return;
    sqlite3_stmt *s = d->statement(d->insertBlank, "INSERT INTO kv_records DEFAULT VALUES");
    for (int i = 0; i < count; ++i) {
        if (!s || !sqlite::run(s)) {
            rollback();
            return;
        }
        d->rowids.push_back(sqlite3_last_insert_rowid(d->db.get()));
    }
    if (commit())
        Q_EMIT recordsChanged();
}

// Removes records from..from+count-1, clamped to the end: with 10 records, from 8 and count 5
// remove 8..10. A rowid range is enough because the map is sorted by rowid, and memo texts under
// the same rowids go too.
void RecordTable::removeRecords(int from, int count)
{
    if (!d->db || from < 1 || from > recordCount() || count <= 0)
        return;
    count = qMin(count, recordCount() - from + 1);
    const qint64 first = d->rowids[size_t(from - 1)];
    const qint64 last = d->rowids[size_t(from + count - 2)];
    if (!begin())
        return;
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
    // The map is trimmed only after the commit; a failed commit has already reloaded it.
    d->rowids.erase(d->rowids.begin() + (from - 1), d->rowids.begin() + (from - 1 + count));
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
    d->rowids.clear();
    d->dropBlock();
    Q_EMIT recordsChanged();
}

// The outermost call attaches or creates the memo file first, because ATTACH fails inside a
// transaction, and then takes the write lock at once with BEGIN IMMEDIATE. A second call opens
// savepoint kv1, a third kv2.
bool RecordTable::begin()
{
    if (!d->db)
        return false;
    if (d->depth == 0) {
        if (d->hasMemoFields())
            d->ensureMemoFile();
        if (!sqlite::exec(d->db.get(), "BEGIN IMMEDIATE"))
            return false;
    } else if (!sqlite::exec(d->db.get(), ("SAVEPOINT kv" + QByteArray::number(d->depth)).constData())) {
        return false;
    }
    ++d->depth;
    return true;
}

// Inner levels release their savepoint. The outermost level commits, and if that fails it rolls
// back, reloads the map and emits recordsChanged().
bool RecordTable::commit()
{
    if (!d->db || d->depth == 0)
        return false;
    --d->depth;
    if (d->depth > 0)
        return sqlite::exec(d->db.get(), ("RELEASE kv" + QByteArray::number(d->depth)).constData());
    if (sqlite::exec(d->db.get(), "COMMIT"))
        return true;
    sqlite::exec(d->db.get(), "ROLLBACK");
    d->loadRowids();
    Q_EMIT recordsChanged();
    return false;
}

// Undoes the innermost level. ROLLBACK TO leaves the savepoint open, so RELEASE follows to drop
// it. The map is reloaded in every case, since rows may have been added or removed.
void RecordTable::rollback()
{
    if (!d->db || d->depth == 0)
        return;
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

// Refused while a transaction is open. The companion path is looked up again, since its file may
// have appeared or changed case. A failed reopen leaves an empty table without a connection.
bool RecordTable::reload()
{
    if (d->depth > 0)
        return false;
    d->closeConnection();
    d->edtPath = companionPath(d->path);
    const bool ok = d->openConnection(nullptr);
    if (!ok) {
        d->fields.clear();
        d->rowids.clear();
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
    // Only the structure is copied, not the records.
    return create(edbPath, d->fields, error);
}

// ---------------------------------------------------------------- file copy

namespace {

// Absolute paths without backslashes are only cleaned; any other name goes through
// paths::resolve().
QString absoluteName(const QString &name)
{
    if (QDir::isAbsolutePath(name) && !name.contains(QLatin1Char('\\')))
        return QDir::cleanPath(name);
    return paths::resolve(name);
}

// Canonical paths need both files to exist; otherwise the cleaned absolute paths are compared as
// text.
bool samePath(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

// Copies from onto to and replaces the target by rename; when both name the same file it returns
// true without copying. Open tables whose record or memo file is the target are closed first and
// reloaded afterwards. A table inside a transaction makes the call fail before anything is
// touched.
bool copyFileOver(const QString &from, const QString &to)
{
    const QString source = absoluteName(from);
    const QString target = absoluteName(to);
    if (!QFileInfo(source).isFile())
        return false;
    if (samePath(source, target))
        return true;

    // SQLite must not hold a file while it is replaced under it.
    std::vector<std::shared_ptr<RecordTable>> affected;
    std::vector<std::function<void()>> closers;
    for (auto it = openTables().cbegin(); it != openTables().cend(); ++it) {
        std::shared_ptr<RecordTable> t = it->table.lock();
        if (!t || !(samePath(it.key(), target) || samePath(it->edtPath, target)))
            continue;
        // The check runs before any closer, so a refusal leaves every table open.
        if (it->inTransaction())
            return false;
        affected.push_back(t);
        closers.push_back(it->closeFiles);
    }
    for (const auto &close : closers)
        close();

    // Copy beside the target, then rename over it: the target is never half written.
    const QString temporary = target + QStringLiteral(".kvcopy");
    // QFile::copy does not overwrite, so a temporary left by an earlier copy would make it fail.
    QFile::remove(temporary);
    bool ok = QFile::copy(source, temporary);
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary).toStdString()),
                                std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
        ok = !ec;
    }
    if (!ok)
        QFile::remove(temporary);
    // Tables are reloaded whether or not the copy worked, so they reopen the old file or the new
    // one.
    for (const auto &t : affected)
        t->reload();
    return ok;
}

} // namespace kv
