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

} // namespace kv
