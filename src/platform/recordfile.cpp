/*
 * Holds the file-level helpers of a record table and the connection-side methods of its private
 * state. The recordfile functions check a file header, read and verify the field structure, and
 * create an empty memo file. Impl opens the connection in a fixed order: header check, structure,
 * journal mode, memo attach, rowid list, then data version. It also manages the attached memo
 * database and serves cells from a block cache of up to BlockRows rows, extracting only the fields
 * asked for so far. loadRowids() and closeConnection() both empty that cache.
 */
#include "platform/recordtable_p.h"
#include "platform/paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace recordfile {

QByteArray fileName(const QString &path) { return QFile::encodeName(path); }

// Returns the path from paths::companionOf() when that file exists. Otherwise it returns a file in
// the same folder whose name matches case-insensitively, and with no match the wanted path, so a
// later create uses that spelling.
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
    // An unreadable or short file leaves the header under 100 bytes, which the check below rejects
    // before id() reads past it.
    if (f.open(QIODevice::ReadOnly))
        header = f.read(100);
    const auto id = [&] {
        // Offset 68 of the SQLite header holds the application id as a big-endian 32-bit number.
        const auto *p = reinterpret_cast<const uchar *>(header.constData()) + 68;
        return int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]));
    };
    if (header.size() == 100 && header.startsWith(QByteArrayView("SQLite format 3\0", 16)) && id() == ApplicationId)
        return true;
    if (error)
        *error = QStringLiteral("not a record database: ") + path;
    return false;
}

// Reads kv_fields in pos order and requires kv_records to have exactly the columns f1..fN; *fields
// is assigned only on success.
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
        // Positions must run 1, 2, 3 without gaps or repeats: pos values 1, 3 fail at the second
        // row, where 2 was expected.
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
        if (qstrcmp(sqlite3_column_name(r.get(), i), ("f" + QByteArray::number(i + 1)).constData()) != 0)
            return fail(QStringLiteral("record table not matching its structure"));
    *fields = out;
    return true;
}

// Creates the memo file with the same application id as record files, so isRecordFile() accepts it
// when attachMemo() checks it.
bool createMemoFile(const QString &edtPath, QString *error)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(fileName(edtPath).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
    sqlite::Connection c(raw);
    // The (rec, field) key without rowid lets INSERT OR REPLACE overwrite the one text of a record
    // field.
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

} // namespace recordfile

using namespace recordfile;

// Prepares on first use and keeps the statement in s. Without a connection, or when preparing
// fails, it returns null and leaves s empty, so a later call tries again.
sqlite3_stmt *RecordTable::Impl::statement(sqlite::Statement &s, const QByteArray &sql)
{
    if (!s && db)
        s = sqlite::prepare(db.get(), sql);
    return s.get();
}

// Opens path read-write. Only when the structure reads cleanly does it make the connection current
// and size the per-field statement slots and extraction flags to the field count.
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
    // State is replaced only here, after every check has passed, so an earlier failure leaves
    // fields and rowids untouched.
    db = std::move(c);
    fields = structure;
    updates.clear();
    updates.resize(fields.size());
    wanted.assign(fields.size(), 0);
    extracted.assign(fields.size(), 0);
    // The memo file is attached before the rowids load; a missing or foreign memo file still lets
    // the table open.
    attachMemo();
    if (!loadRowids()) {
        if (error)
            *error = sqlite::errorText(db.get());
        closeConnection();
        return false;
    }
    dataVersion = currentDataVersion();
    return true;
}

// Statements are reset before db because SQLite cannot close a connection that still has
// statements. updates is refilled with empty slots so it can still be indexed by field.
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

// Rebuilds the map in which record r is rowids[r - 1], in rowid order. It returns false on a step
// error, with rowids holding only what was read.
bool RecordTable::Impl::loadRowids()
{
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

// Attaches the memo file as schema memo when it exists and carries our id. A file without our id,
// or one in which kv_memo cannot be queried, sets memoForeign so it is never written. A failed
// ATTACH leaves both flags false.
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

// SQLite cannot attach inside a transaction, hence the autocommit check. A file is created only
// when nothing exists at that path.
bool RecordTable::Impl::ensureMemoFile()
{
    if (memoAttached)
        return true;
    if (memoForeign || !db || !sqlite3_get_autocommit(db.get()))
        return false;
    if (!QFileInfo::exists(edtPath) && !createMemoFile(edtPath, nullptr))
        return false;
    attachMemo();
    return memoAttached;
}

// Reads one memo text; with no attached memo file, or no row, the text is empty.
QString RecordTable::Impl::memoText(qint64 rowid, int field)
{
    if (!memoAttached)
        return {};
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

// An empty text is stored as no row: setting it deletes the row, and with no memo file it succeeds
// without creating one. A foreign memo file makes every write fail.
bool RecordTable::Impl::setMemo(qint64 rowid, int field, const QString &text)
{
    if (!memoAttached) {
        if (text.isEmpty() && !memoForeign)
            return true; // nothing stored is the empty text already
        if (!ensureMemoFile())
            return false;
    }
    if (text.isEmpty()) {
        sqlite3_stmt *s = statement(deleteMemo, "DELETE FROM memo.kv_memo WHERE rec = ?1 AND field = ?2");
        if (!s)
            return false;
        sqlite3_bind_int64(s, 1, rowid);
        sqlite3_bind_int(s, 2, field);
        return sqlite::run(s);
    }
    sqlite3_stmt *s = statement(writeMemo, "INSERT OR REPLACE INTO memo.kv_memo(rec, field, text) VALUES(?1, ?2, ?3)");
    if (!s)
        return false;
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_int64(s, 1, rowid);
    sqlite3_bind_int(s, 2, field);
    sqlite3_bind_text(s, 3, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return sqlite::run(s);
}

// Loads up to BlockRows rows starting at record index first, taking out only the fields flagged in
// wanted. Text bytes go into blockText, and each cell keeps their offset and length. extracted
// copies wanted so cached() knows which fields this block holds.
void RecordTable::Impl::loadBlock(int first)
{
    dropBlock();
    QByteArray sql = "SELECT ";
    for (int f = 1; f <= fields.size(); ++f)
        sql += (f > 1 ? ", f" : "f") + QByteArray::number(f);
    sql += " FROM kv_records WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2";
    sqlite3_stmt *s = statement(selectBlock, sql);
    if (!s)
        return;
    const int n = int(fields.size());
    // With 600 records and first 512, count is min(256, 88) = 88.
    const int count = qMin(BlockRows, int(rowids.size()) - first);
    // The start row is found by its rowid from the map, so gaps left by deleted rowids do not
    // shift the block.
    sqlite3_bind_int64(s, 1, rowids[size_t(first)]);
    sqlite3_bind_int(s, 2, count);
    block.resize(size_t(count) * size_t(n));
    extracted = wanted;
    int row = 0;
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

// Returns the cell for a zero-based index and a one-based field. The block is reloaded when the
// row lies outside it or the field was not extracted, and the result is null when the row cannot
// be loaded.
const RecordTable::Impl::Cached *RecordTable::Impl::cached(int index, int field)
{
    const size_t f = size_t(field - 1);
    const bool inBlock = blockCount > 0 && index >= blockFirst && index < blockFirst + blockCount;
    if (!inBlock || !extracted[f]) {
        wanted[f] = 1;
        int first = index;
        if (inBlock)
            first = blockFirst; // same rows, one more field
        else if (blockCount > 0 && index < blockFirst && index >= blockFirst - BlockRows)
            first = qMax(0, blockFirst - BlockRows); // scanning backwards
        loadBlock(first);
        if (index < blockFirst || index >= blockFirst + blockCount)
            return nullptr;
    }
    return &block[size_t(index - blockFirst) * fields.size() + f];
}

// Text is appended to blockText, so the cell's earlier bytes stay in the buffer; setCell() watches
// its size.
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

} // namespace kv
