#pragma once
// A record file read through SQLite's own file layer.
//
// Every read of a live record file (a header check, a copy) goes through this
// handle, never through a descriptor of our own: POSIX record locks belong to
// the process, not to the descriptor, so closing a descriptor of our own on a
// file would silently drop every lock one of the program's connections holds
// on it. SQLite keeps one account of the locks this process holds on a file;
// a handle of its layer is part of that account, and SQLite keeps the
// descriptor open after close while another connection still holds a lock.
#include <QByteArray>
#include <QString>
#include <memory>
#include <sqlite3.h>

namespace kv {

class SqliteFile {
public:
    SqliteFile() = default;
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;
    ~SqliteFile();

    // Opens read-only; `path` in the file system's encoding.
    bool open(const QByteArray &path);
    bool open(const QString &path);

    // Takes SHARED as SQLite's reader takes it (a read lock on the PENDING
    // byte while the SHARED range is read-locked, then the PENDING byte let
    // go), at once or not at all. While it is held no writer, in this program
    // or another, can reach EXCLUSIVE, so nothing can change the file. No
    // connection: no schema read, no page cache.
    bool lockShared();

    // The SQLite header; false for a file too short to hold one (a short
    // read is not SQLITE_OK) or one that is no SQLite database.
    bool header(uchar (&h)[100]) const;

    // One of our record files (its header carries our application id).
    bool isRecordFile() const;

    // One of our record files, in rollback-journal mode (in WAL mode a
    // writer changes the file under other locks than these); its header.
    bool isPlainRecordFile(uchar (&h)[100]) const;

    sqlite3_file *get() const { return m_file; }

private:
    static bool isOurs(const uchar (&h)[100]);

    decltype(sqlite3_create_filename(nullptr, nullptr, nullptr, 0, nullptr)) m_name = nullptr;
    sqlite3_file *m_file = nullptr;
    bool m_locked = false;
};

// Both files of a record database held at one moment by a connection of
// their own, as SQLite's reader holds them: a hot journal is rolled back
// first and a writer under way is waited for (the store's busy timeout).
// While this lives no writer can change either file; they are read through
// SQLite's own handles (see SqliteFile).
class HeldRecordFiles {
public:
    // `edtPath` empty: the ".edb" alone (give only a companion that is ours).
    HeldRecordFiles(const QString &edbPath, const QString &edtPath);
    ~HeldRecordFiles();
    HeldRecordFiles(const HeldRecordFiles &) = delete;
    HeldRecordFiles &operator=(const HeldRecordFiles &) = delete;

    bool held() const { return m_held; }
    // The companion was attached and is held with the ".edb".
    bool memoHeld() const { return m_memo; }
    // SQLite's handle of either file; null when it cannot be had.
    sqlite3_file *edbFile() const { return file("main"); }
    sqlite3_file *edtFile() const { return m_memo ? file("memo") : nullptr; }

private:
    sqlite3_file *file(const char *schema) const;
    struct Closer {
        void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    bool m_held = false;
    bool m_memo = false;
};

} // namespace kv
