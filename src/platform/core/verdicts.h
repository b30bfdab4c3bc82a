#pragma once
// Verdicts of the record-file rule (recordFileSound), remembered for as long
// as a file stays exactly as it was judged, so that no file is proven twice:
// not the table reopened after the start-up index build, not the copy of a
// table the program has already proven (its bytes are the table's), not the
// restore's copy of a file its source check proved.
//
// A file is known by its stamp: device, inode, size, modification time and
// SQLite's file change counter. Any write by SQLite changes the counter, and
// any write at all the modification time; a file copied or written again by
// another tool is another stamp. The program's own tables vouch for their
// files after their own writes (RecordTable). Safe from any thread.
#include <QString>
#include <QtGlobal>
#include <ctime>

namespace kv::verdicts {

struct Stamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    timespec mtime{};
    quint32 counter = 0;
    bool valid() const { return size >= 0; }
    bool operator==(const Stamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && counter == o.counter;
    }
};

// The stamp of a regular file as it lies now, its change counter read
// through SQLite's file layer (the file may be open in a connection). Not
// valid for a file that is missing, not regular, or shorter than a header.
Stamp stampOf(const QString &path);
// The same with the change counter already known (read from a header taken
// under a lock, or from a byte-identical copy's source).
Stamp stampOf(const QString &path, quint32 counter);
// SQLite's file change counter in a database header.
quint32 changeCounter(const uchar *header);

enum class Verdict { Unknown, Sound, Damaged };
Verdict known(const Stamp &stamp);
void remember(const Stamp &stamp, bool sound);

} // namespace kv::verdicts
