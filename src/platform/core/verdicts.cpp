#include "platform/core/verdicts.h"
#include "platform/core/sqlitefile.h"
#include <QFile>
#include <QHash>
#include <mutex>
#include <sys/stat.h>

namespace kv::verdicts {

namespace {

struct Entry {
    Stamp stamp;
    bool sound = false;
};

struct Registry {
    std::mutex mutex;
    // By device and inode: a file judged again replaces its older verdict.
    QHash<QPair<quint64, quint64>, Entry> entries;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

quint32 changeCounter(const uchar *header)
{
    const uchar *p = header + 24;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

Stamp stampOf(const QString &path, quint32 counter)
{
    Stamp s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 100)
        return s;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.counter = counter;
    return s;
}

Stamp stampOf(const QString &path)
{
    // The size and time first: a write that lands between the two reads
    // shows in the next stamp taken, never as the old stamp's.
    Stamp s = stampOf(path, 0);
    SqliteFile file;
    uchar header[100];
    if (!s.valid() || !file.open(path) || !file.header(header))
        return {};
    s.counter = changeCounter(header);
    return s;
}

Verdict known(const Stamp &stamp)
{
    if (!stamp.valid())
        return Verdict::Unknown;
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.entries.constFind({stamp.device, stamp.inode});
    if (it == r.entries.constEnd() || !(it->stamp == stamp))
        return Verdict::Unknown;
    return it->sound ? Verdict::Sound : Verdict::Damaged;
}

void remember(const Stamp &stamp, bool sound)
{
    if (!stamp.valid())
        return;
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    r.entries.insert({stamp.device, stamp.inode}, Entry{stamp, sound});
}

} // namespace kv::verdicts
