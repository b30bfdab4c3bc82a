// The SQLite side of one table (RecordTable::Impl). Kept whole although long:
// connection, memo companion, record map and row blocks share one connection's state.
#include "platform/core/recordtable_p.h"
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"
#include "platform/core/sqlitefile.h"
#include "platform/core/verdicts.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <sys/stat.h>

namespace kv {

namespace {

// SQLite keeps its memory statistics under one mutex that every connection
// of the process shares; copies and checks run on several threads, and
// nothing reads the statistics. Set before SQLite starts (static
// initialisation, before main()).
[[maybe_unused]] const bool noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

} // namespace

namespace recordfile {

QByteArray fileName(const QString &path) { return QFile::encodeName(path); }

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
    // Read through SQLite's file layer: the file may be open, and locked, in
    // one of the program's connections (see SqliteFile).
    SqliteFile file;
    if (file.open(path) && file.isRecordFile())
        return true;
    if (error)
        *error = QStringLiteral("not a record database: ") + path;
    return false;
}

QByteArray readOnlyUri(const QString &path)
{
    QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro";
    // A file another tool left in write-ahead-log mode would get a shared-
    // memory file made beside it even when only read, writing into a folder
    // that may be another installation's. Without one there, no program has
    // it open: it is read as it stands, as a file that cannot change.
    // The header is read through SQLite's layer, so no lock of the
    // program's connections on the file is dropped.
    SqliteFile file;
    uchar header[100];
    if (file.open(path) && file.header(header)) {
        const bool walMode = header[18] == 2 && header[19] == 2;
        if (walMode && !QFileInfo::exists(path + QStringLiteral("-shm")))
            uri += "&immutable=1";
    }
    return uri;
}

bool readStructure(sqlite3 *db, QVector<FieldDef> *fields, QString *error, const char *schema)
{
    // The schema is one of the program's own names, never outside input.
    const QByteArray in = QByteArray(schema) + '.';
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    sqlite::Statement s = sqlite::prepare(db, "SELECT pos, name, type, width FROM " + in + "kv_fields ORDER BY pos");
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
    sqlite::Statement r = sqlite::prepare(db, "SELECT * FROM " + in + "kv_records LIMIT 0");
    if (!r || sqlite3_column_count(r.get()) != out.size())
        return fail(QStringLiteral("record table missing or not matching its structure"));
    for (int i = 0; i < out.size(); ++i)
        if (qstrcmp(sqlite3_column_name(r.get(), i), ("f" + QByteArray::number(i + 1)).constData()) != 0)
            return fail(QStringLiteral("record table not matching its structure"));
    *fields = out;
    return true;
}

bool readsAsRecordFile(sqlite3 *db, const QString &path)
{
    if (recordnames::isCompanionFileName(QFileInfo(path).fileName()))
        return bool(sqlite::prepare(db, "SELECT rec, field, text FROM kv_memo LIMIT 0"));
    QVector<FieldDef> fields;
    return readStructure(db, &fields, nullptr);
}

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

bool fileIdentity(const QString &path, quint64 *device, quint64 *inode)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        *device = *inode = 0;
        return false;
    }
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

} // namespace recordfile

using namespace recordfile;

sqlite3_stmt *RecordTable::Impl::statement(sqlite::Statement &s, const QByteArray &sql)
{
    if (!s && db)
        s = sqlite::prepare(db.get(), sql);
    return s.get();
}

bool RecordTable::Impl::openConnection(QString *error)
{
    lastOpenLocked = false;
    soundness = Soundness::Unchecked;
    if (!isRecordFile(path, error))
        return false;
    sqlite3 *raw = nullptr;
    // URIs are understood so that another file can be attached read-only
    // (replaceRecordsFrom); the canonical path itself is no URI.
    const int rc = sqlite3_open_v2(fileName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    sqlite::Connection c(raw);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqlite::errorText(c.get());
        return false;
    }
    sqlite3_busy_timeout(c.get(), BusyTimeoutMs);
    // Until the file is known to be sound nothing may be written to it: a
    // write-ahead log is not checkpointed into a file refused as damaged.
    sqlite3_db_config(c.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    QVector<FieldDef> structure;
    if (!readStructure(c.get(), &structure, error)) {
        const int code = sqlite3_errcode(c.get()) & 0xff;
        lastOpenLocked = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        return false;
    }
    sqlite3_db_config(c.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A file of ours that another tool left in WAL mode goes back to a
    // rollback journal.
    sqlite::exec(c.get(), "PRAGMA journal_mode=DELETE");
    db = std::move(c);
    fields = structure;
    updates.clear();
    updates.resize(fields.size());
    resetFields();
    attachMemo();
    // One descent of the tree: a file another program holds, or one whose
    // records cannot be reached, fails here rather than at the first read.
    rowMap.clear();
    rowsKnown = false;
    sqlite::Statement probe = sqlite::prepare(db.get(), "SELECT max(rowid) FROM kv_records");
    if (!probe || sqlite3_step(probe.get()) != SQLITE_ROW) {
        const int code = sqlite3_errcode(db.get()) & 0xff;
        lastOpenLocked = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        if (error)
            *error = sqlite::errorText(db.get());
        probe.reset();
        closeConnection();
        return false;
    }
    probe.reset();
    dataVersion = currentDataVersion();
    fileIdentity(path, &device, &inode);
    takeKnownVerdict();
    return true;
}

RecordTable::WriteFault RecordTable::Impl::faultOfLastCall() const
{
    using Fault = RecordTable::WriteFault;
    switch (db ? sqlite3_errcode(db.get()) & 0xff : SQLITE_OK) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return Fault::ReadOnly;
    case SQLITE_FULL:
        return Fault::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Fault::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Fault::Damaged;
    case SQLITE_IOERR:
        // A failed write of a full disk can surface as an I/O error.
        return sqlite3_extended_errcode(db.get()) == SQLITE_IOERR_WRITE && errno == ENOSPC ? Fault::DiskFull
                                                                                          : Fault::Other;
    default:
        return Fault::Other;
    }
}

bool RecordTable::Impl::noteFault()
{
    lastFault = faultOfLastCall();
    return false;
}

bool RecordTable::Impl::noteReadFault()
{
    using Fault = RecordTable::WriteFault;
    const Fault fault = faultOfLastCall();
    readFault = fault == Fault::Locked || fault == Fault::Damaged ? fault : Fault::Other;
    ++readFaultsNoted;
    lastReadFaultNoted = readFault;
    return false;
}

RecordTable::Impl::ReadAttempt::ReadAttempt(Impl &impl)
    : d(impl), quick(impl.db && impl.readFault != RecordTable::WriteFault::None)
{
    if (quick)
        sqlite3_busy_timeout(d.db.get(), 0);
}

RecordTable::Impl::ReadAttempt::~ReadAttempt()
{
    if (quick && d.db)
        sqlite3_busy_timeout(d.db.get(), BusyTimeoutMs);
}

void RecordTable::Impl::closeConnection()
{
    // The verdict outlives the connection: a reopen need not prove it again.
    vouch();
    selectBlock.reset();
    insertBlank.reset();
    selectMemo.reset();
    writeMemo.reset();
    deleteMemo.reset();
    readVersion.reset();
    updates.clear();
    updates.resize(fields.size());
    knownIndexes.clear();
    db.reset();
    memoAttached = false;
    memoForeign = false;
    dropBlock();
}

bool RecordTable::Impl::loadRowids()
{
    // A map that cannot be read whole is not kept: the table reads as empty
    // with its fault until a read succeeds.
    knowNoRows();
    dropBlock();
    if (!db) {
        rowsKnown = false;
        if (readFault == RecordTable::WriteFault::None)
            readFault = RecordTable::WriteFault::Other;
        return false;
    }
    const ReadAttempt attempt(*this);
    const auto failed = [this] {
        noteReadFault();
        rowMap.clear();
        rowsKnown = false;
        return false;
    };
    // Records appended and never deleted in between have consecutive rowids:
    // then the count and the lowest rowid are the whole map. SQLite counts
    // from its smallest index where there is one, and finds each end of the
    // rowids by one descent of the tree, so such a table opens without
    // reading its rows. Asked together, min() and max() would walk every row.
    const auto value = [this](const char *sql, qint64 *out) {
        sqlite::Statement s = sqlite::prepare(db.get(), sql);
        if (!s || sqlite3_step(s.get()) != SQLITE_ROW)
            return false;
        *out = sqlite3_column_int64(s.get(), 0);
        return true;
    };
    const auto read = [this] {
        readFault = RecordTable::WriteFault::None;
        return true;
    };
    qint64 count = 0, low = 0, high = 0;
    if (!value("SELECT count(*) FROM kv_records", &count))
        return failed();
    if (count == 0)
        return read();
    if (!value("SELECT min(rowid) FROM kv_records", &low) || !value("SELECT max(rowid) FROM kv_records", &high))
        return failed();
    if (count <= std::numeric_limits<int>::max() && high - low + 1 == count) {
        rowMap.assign(low, int(count));
        return read();
    }
    sqlite::Statement s = sqlite::prepare(db.get(), "SELECT rowid FROM kv_records ORDER BY rowid");
    if (!s)
        return failed();
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        rowMap.append(sqlite3_column_int64(s.get(), 0));
    if (rc != SQLITE_DONE)
        return failed();
    return read();
}

void RecordTable::Impl::resetFields()
{
    dropBlock();
    selectBlock.reset();
    columns.clear();
    slot.assign(fields.size(), -1);
    wanted.assign(fields.size(), 0);
    lastRead.clear();
    lastRead.resize(fields.size());
}

qint64 RecordTable::Impl::currentMemoVersion()
{
    sqlite::Statement s = memoAttached ? sqlite::prepare(db.get(), "PRAGMA memo.data_version") : sqlite::Statement();
    return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

qint64 RecordTable::Impl::currentDataVersion()
{
    sqlite3_stmt *s = statement(readVersion, "PRAGMA data_version");
    if (!s)
        return -1;
    const ReadAttempt attempt(*this);
    const qint64 v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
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
        memoVersion = currentMemoVersion();
        return;
    }
    memoForeign = true;
    sqlite::exec(db.get(), "DETACH DATABASE memo");
}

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

QString RecordTable::Impl::memoText(qint64 rowid, int field)
{
    if (!memoAttached)
        return {};
    sqlite3_stmt *s = selectMemo.get();
    sqlite3_bind_int64(s, 1, rowid);
    sqlite3_bind_int(s, 2, field);
    QString text;
    const ReadAttempt attempt(*this);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)),
                                 sqlite3_column_bytes(s, 0));
    else if (rc != SQLITE_DONE)
        noteReadFault();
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

void RecordTable::Impl::loadBlock(int first)
{
    dropBlock();
    // A field asked for outside the selected ones: select it from now on.
    for (size_t f = 0; selectBlock && f < wanted.size(); ++f)
        if (wanted[f] && slot[f] < 0)
            selectBlock.reset();
    if (!selectBlock) {
        columns.clear();
        slot.assign(fields.size(), -1);
        for (int f = 0; f < int(fields.size()); ++f)
            if (wanted[size_t(f)]) {
                slot[size_t(f)] = int(columns.size());
                columns.push_back(f);
            }
        if (columns.empty())
            return;
        QByteArray sql = "SELECT ";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", f" : "f") + QByteArray::number(columns[i] + 1);
        sql += " FROM kv_records WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2";
        if (!statement(selectBlock, sql))
            return;
    }
    sqlite3_stmt *s = selectBlock.get();
    const int n = int(columns.size());
    const int count = qMin(BlockRows, rows().size() - first);
    if (count <= 0)
        return;
    sqlite3_bind_int64(s, 1, rows().at(first));
    sqlite3_bind_int(s, 2, count);
    block.resize(size_t(count) * size_t(n));
    const ReadAttempt attempt(*this);
    int row = 0;
    int rc = SQLITE_ROW;
    while (row < count && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        Cached *out = &block[size_t(row) * size_t(n)];
        for (int i = 0; i < n; ++i) {
            Cached &c = out[i];
            // The value itself rather than sqlite3_column_*(): one call per
            // cell instead of three. The connection is used from one thread
            // only, so reading an unprotected value is safe.
            sqlite3_value *v = sqlite3_column_value(s, i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                c.kind = Raw::Integer;
                c.integer = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                c.kind = Raw::Real;
                c.real = sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
                c.kind = Raw::Text;
                c.length = sqlite3_value_bytes(v);
                c.integer = qint64(blockText.size());
                blockText.append(p, size_t(c.length));
                break;
            }
            default:
                c = Cached();
                break;
            }
        }
        ++row;
    }
    // The rows read before a failure are kept; the cells after them read
    // empty, with the fault said.
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        readFault = RecordTable::WriteFault::None;
    else
        noteReadFault();
    sqlite3_reset(s);
    blockFirst = first;
    blockCount = row;
}

RecordTable::Impl::Cached *RecordTable::Impl::inBlock(int index, int field)
{
    const int i = slot[size_t(field - 1)];
    if (blockCount == 0 || i < 0 || index < blockFirst || index >= blockFirst + blockCount)
        return nullptr;
    return &block[size_t(index - blockFirst) * columns.size() + size_t(i)];
}

const RecordTable::Impl::Cached *RecordTable::Impl::cached(int index, int field)
{
    if (const Cached *c = inBlock(index, field))
        return c;
    wanted[size_t(field - 1)] = 1;
    int first = index;
    if (blockCount > 0 && index >= blockFirst && index < blockFirst + blockCount)
        first = blockFirst; // same rows, one more field
    else if (blockCount > 0 && index < blockFirst && index >= blockFirst - BlockRows)
        first = qMax(0, blockFirst - BlockRows); // scanning backwards
    loadBlock(first);
    return inBlock(index, field);
}

QString RecordTable::Impl::text(int field, const Cached &c)
{
    LastRead &last = lastRead[size_t(field - 1)];
    const char *bytes = c.kind == Raw::Text ? blockText.data() + c.integer : nullptr;
    if (last.valid && last.kind == c.kind) {
        switch (c.kind) {
        case Raw::Null: return last.value;
        case Raw::Integer:
            if (last.integer == c.integer)
                return last.value;
            break;
        case Raw::Real:
            // Bitwise, so 0.0 and -0.0 (or NaNs) never stand for each other.
            if (std::memcmp(&last.real, &c.real, sizeof c.real) == 0)
                return last.value;
            break;
        case Raw::Text:
            if (last.text.size() == c.length && std::memcmp(last.text.constData(), bytes, size_t(c.length)) == 0)
                return last.value;
            break;
        }
    }
    Raw raw;
    raw.kind = c.kind;
    raw.integer = c.integer;
    raw.real = c.real;
    raw.text = bytes;
    raw.length = c.length;
    last.valid = true;
    last.kind = c.kind;
    last.integer = c.integer;
    last.real = c.real;
    if (bytes) {
        last.text.resize(c.length);
        std::memcpy(last.text.data(), bytes, size_t(c.length));
    }
    last.value = fieldcodec::decode(fields[field - 1].type, raw);
    return last.value;
}

// ---------------------------------------------------------------- row map

qint64 RowMap::at(int index) const
{
    Q_ASSERT(index >= 0 && index < m_count);
    size_t r = m_last < m_runs.size() ? m_last : 0;
    const auto ends = [&](size_t i) { return i + 1 < m_runs.size() ? m_runs[i + 1].first : m_count; };
    if (index < m_runs[r].first || index >= ends(r)) {
        const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                         [](int i, const Run &run) { return i < run.first; });
        r = size_t(it - m_runs.begin()) - 1;
        m_last = r;
    }
    return m_runs[r].rowid + (index - m_runs[r].first);
}

int RowMap::indexOf(qint64 rowid) const
{
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), rowid,
                                     [](qint64 id, const Run &run) { return id < run.rowid; });
    if (it == m_runs.begin())
        return -1;
    const Run &run = *(it - 1);
    const int end = it == m_runs.end() ? m_count : it->first;
    return rowid - run.rowid < end - run.first ? run.first + int(rowid - run.rowid) : -1;
}

void RowMap::assign(qint64 firstRowid, int count)
{
    clear();
    if (count > 0)
        m_runs.push_back({0, firstRowid});
    m_count = qMax(0, count);
}

void RowMap::append(qint64 rowid)
{
    if (m_runs.empty() || m_runs.back().rowid + (m_count - m_runs.back().first) != rowid)
        m_runs.push_back({m_count, rowid});
    ++m_count;
}

void RowMap::erase(int from, int count)
{
    if (from < 0 || count <= 0 || from >= m_count)
        return;
    count = qMin(count, m_count - from);
    const int end = from + count;
    std::vector<Run> kept;
    kept.reserve(m_runs.size() + 1);
    const auto add = [&](int first, qint64 rowid) {
        if (!kept.empty() && kept.back().rowid + (first - kept.back().first) == rowid)
            return; // continues the run before
        kept.push_back({first, rowid});
    };
    for (size_t i = 0; i < m_runs.size(); ++i) {
        const Run &run = m_runs[i];
        const int runEnd = i + 1 < m_runs.size() ? m_runs[i + 1].first : m_count;
        if (run.first < from)
            add(run.first, run.rowid); // its part before the removed records
        if (runEnd > end) {
            const int start = qMax(run.first, end);
            add(start - count, run.rowid + (start - run.first));
        }
    }
    m_runs = std::move(kept);
    m_count -= count;
    m_last = 0;
}

void RecordTable::Impl::store(Cached *c, const fieldcodec::Stored &v)
{
    c->kind = v.kind;
    c->integer = v.integer;
    c->real = v.real;
    c->length = 0;
    if (v.kind == Raw::Text) {
        c->integer = qint64(blockText.size());
        c->length = int(v.text.size());
        blockText.append(v.text.constData(), size_t(v.text.size()));
    }
}

} // namespace kv
