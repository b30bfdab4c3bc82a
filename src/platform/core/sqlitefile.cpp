/*
 * Reads a record database file through the file layer of SQLite's default VFS rather than a
 * connection, and judges it by its 100-byte header: the SQLite magic, the application id at offset
 * 68, and the read/write version bytes. SqliteFile is used in the order open, then optionally
 * lockShared, then header reads, and its destructor undoes them in reverse. HeldRecordFiles opens
 * a real connection, attaches the companion as "memo", and starts a transaction that reads each
 * schema, so the shared locks stay taken until the destructor commits. While they are held, file()
 * lends out the connection's own handle for either schema.
 */
#include "platform/core/sqlitefile.h"
#include "platform/core/recordnames.h"
#include "platform/core/recordtable_p.h"
#include <QFile>
#include <cstring>

namespace kv {

SqliteFile::~SqliteFile()
{
    // A handle whose open left pMethods null is never closed; sqlite3_free and
    // sqlite3_free_filename accept null, so an object that was never opened is torn down too.
    if (m_file && m_file->pMethods) {
        // The lock is dropped before xClose, and only when lockShared succeeded.
        if (m_locked)
            m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
        m_file->pMethods->xClose(m_file);
    }
    sqlite3_free(m_file);
    sqlite3_free_filename(m_name);
}

bool SqliteFile::open(const QString &path) { return open(QFile::encodeName(path)); }

bool SqliteFile::open(const QByteArray &path)
{
    // Each object opens at most once; a second call fails and keeps the first handle.
    if (m_file)
        return false;
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return false;
    // A name as SQLite hands it to its file layer, with the names of the
    // journal and WAL beside it.
    const auto beside = [&path](std::string_view suffix) { return path + QByteArray(suffix.data(), qsizetype(suffix.size())); };
    // xOpen for a main database expects a name built this way, with the journal and WAL names
    // carried alongside it.
    m_name = sqlite3_create_filename(path.constData(), beside(recordnames::journalSuffix).constData(),
                                     beside(recordnames::walSuffix).constData(), 0, nullptr);
    // szOsFile is the size of this VFS's own file object, which xOpen fills in.
    m_file = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    if (!m_name || !m_file)
        return false;
    // Zeroing leaves pMethods null, which the destructor checks if xOpen fails before setting it.
    std::memset(static_cast<void *>(m_file), 0, size_t(vfs->szOsFile));
    int flags = 0;
    return vfs->xOpen(vfs, m_name, m_file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) == SQLITE_OK
           && m_file->pMethods;
}

bool SqliteFile::lockShared()
{
    m_locked = m_file && m_file->pMethods && m_file->pMethods->xLock(m_file, SQLITE_LOCK_SHARED) == SQLITE_OK;
    return m_locked;
}

bool SqliteFile::header(uchar (&h)[100]) const
{
    return m_file && m_file->pMethods && m_file->pMethods->xRead(m_file, h, 100, 0) == SQLITE_OK
           && std::memcmp(h, "SQLite format 3", 16) == 0;
}

bool SqliteFile::isRecordFile() const
{
    uchar h[100];
    return header(h) && isOurs(h);
}

// Bytes 18 and 19 are the write and read format versions: 1 means rollback journal and 2 means
// WAL.
bool SqliteFile::isPlainRecordFile(uchar (&h)[100]) const { return header(h) && isOurs(h) && h[18] == 1 && h[19] == 1; }

bool SqliteFile::isOurs(const uchar (&h)[100])
{
    // The application id is stored big-endian at offsets 68 to 71.
    const quint32 id = quint32(h[68]) << 24 | quint32(h[69]) << 16 | quint32(h[70]) << 8 | quint32(h[71]);
    return id == quint32(recordfile::ApplicationId);
}

HeldRecordFiles::HeldRecordFiles(const QString &edbPath, const QString &edtPath)
{
    sqlite3 *raw = nullptr;
    // Read-write, so that SQLite can roll back a hot journal when it first reads.
    const int rc = sqlite3_open_v2(QFile::encodeName(edbPath).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is kept even on failure so that Closer still releases it; m_held then stays
    // false.
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        return;
    sqlite3 *db = m_db.get();
    sqlite3_busy_timeout(db, recordfile::BusyTimeoutMs);
    if (!edtPath.isEmpty()) {
        sqlite::Statement a = sqlite::prepare(db, "ATTACH DATABASE ?1 AS memo");
        const QByteArray name = QFile::encodeName(edtPath);
        // SQLITE_TRANSIENT makes SQLite copy the name, and a failed attach leaves m_memo false so
        // memo is never read.
        m_memo = a && sqlite3_bind_text(a.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK
                 && sqlite::run(a.get());
    }
    // Reading each schema takes (and the open transaction keeps) the shared
    // lock; a hot journal is rolled back first.
    m_held = sqlite::exec(db, "BEGIN; SELECT count(*) FROM main.sqlite_schema;")
             && (!m_memo || sqlite::exec(db, "SELECT count(*) FROM memo.sqlite_schema;"));
}

HeldRecordFiles::~HeldRecordFiles()
{
    // COMMIT ends the read transaction and releases the locks before m_db closes the connection.
    if (m_held)
        sqlite::exec(m_db.get(), "COMMIT");
}

sqlite3_file *HeldRecordFiles::file(const char *schema) const
{
    sqlite3_file *f = nullptr;
    // The pointer belongs to the connection and is valid only while this object lives and holds
    // the files.
    if (!m_held || sqlite3_file_control(m_db.get(), schema, SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f
        || !f->pMethods)
        return nullptr;
    return f;
}

} // namespace kv
