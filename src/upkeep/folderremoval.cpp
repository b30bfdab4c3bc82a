// Removal of the old folder a swap leaves behind, at once or on a thread of
// its own.
#include "upkeep/foldercopy.h"
#include "upkeep/foldercopy_p.h"
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::foldercopy {

// `halfway`, when given, is asked once half of the folder's own entries are
// gone; false stops the removal there.
bool removeTreeAt(int parentFd, const char *name, const std::function<bool()> &halfway)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    DIR *d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    // All names first: entries are not removed while the listing runs.
    std::vector<std::pair<std::string, bool>> entries;
    while (const dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        bool dir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            dir = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.emplace_back(e->d_name, dir);
    }
    bool ok = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto &[entry, dir] = entries[i];
        if (halfway && i == entries.size() / 2 && !halfway()) {
            ::closedir(d);
            return false;
        }
        if (dir)
            ok = removeTreeAt(fd, entry.c_str()) && ok;
        else if (::unlinkat(fd, entry.c_str(), 0) != 0 && errno != ENOENT)
            ok = false;
    }
    ::closedir(d);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? ok : errno == ENOENT && ok;
}

// Removes a folder with everything in it, one unlink per entry (no file
// information gathered per entry: an old backup holds thousands of files).
bool removeTree(const QString &path) { return removeTreeAt(AT_FDCWD, native(path).constData()); }

// The old folder left by a swap, removed from disk. Killed half way, it is
// finished by recoverSwap() at the next start.
bool removeOld(const QString &old)
{
    if (!step(QStringLiteral("remove old")))
        return false;
    return removeTreeAt(AT_FDCWD, native(old).constData(),
                        [] { return step(QStringLiteral("remove old, half done")); });
}

namespace {

// Old folders of restores, removed after the restore reported success: the
// unlinks of thousands of files the data folder no longer needs are not
// worth a wait. Every copy first waits for them, and so does the end of
// the program (this object's destructor).
class Removals {
public:
    void start(const QString &old)
    {
        const std::lock_guard lock(m_mutex);
        m_threads.emplace_back([old] { removeOld(old); });
    }
    void finish()
    {
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(m_mutex);
            threads.swap(m_threads);
        }
        for (std::thread &t : threads)
            t.join();
    }
    ~Removals() { finish(); }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

Removals &removals()
{
    // The hook first, so that it outlives the removals that may call it.
    stepHook();
    static Removals r;
    return r;
}

} // namespace

void startRemoval(const QString &old) { removals().start(old); }

void finishRemovals() { removals().finish(); }

} // namespace kv::foldercopy
