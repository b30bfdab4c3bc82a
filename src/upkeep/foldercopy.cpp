// The copy engine. Kept whole although long: the copier and copyFolder() are
// one algorithm over one staging folder, its reuse of old copies and its kept files.
#include "upkeep/foldercopy.h"
#include "data/foldernames.h"
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"
#include "platform/core/recordstore.h"
#include "platform/core/sqlitefile.h"
#include "platform/core/verdicts.h"
#include "upkeep/foldercopy_p.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::foldercopy {

StepHook &stepHook()
{
    static StepHook hook;
    return hook;
}

bool step(const QString &what)
{
    return !stepHook() || stepHook()(what);
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

bool isDirectory(const QString &path)
{
    struct stat st;
    return ::stat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder itself, not a link to one: only such a folder can be one that a
// copy made beside its target.
bool isOwnDirectory(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool renamePath(const QString &from, const QString &to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

// Makes renames inside a folder durable.
void syncDirectory(const QString &dir)
{
    const int fd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString parentOf(const QString &path) { return QFileInfo(path).absolutePath(); }

namespace {

// One flush for the whole copy instead of one per file.
bool flushFileSystemOf(const QString &dir)
{
    const int fd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
#ifdef __linux__
    const bool ok = ::syncfs(fd) == 0;
#else
    ::sync();
    const bool ok = true;
#endif
    ::close(fd);
    return ok;
}

// Names of the regular files of a folder under the names a copy carries, in
// listing order. Anything else under such a name (a FIFO, a device, a
// socket, a folder) goes to `others` and is never opened: opening a FIFO
// waits for a writer for ever.
QStringList copiedFileNames(const QString &dir, QStringList *others = nullptr)
{
    QStringList names;
    DIR *d = ::opendir(native(dir).constData());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (!foldernames::isCopiedName(name))
            continue;
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            names.append(name);
        else if (others)
            others->append(name);
    }
    ::closedir(d);
    return names;
}

// Opens a file for reading only when it is a regular file: without waiting
// on a FIFO's writer, and checked on the open descriptor itself.
int openRegular(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

struct FileStamp {
    qint64 size = -1;
    timespec mtime{};
};

bool stampOf(const QString &path, FileStamp *out)
{
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out->size = st.st_size;
    out->mtime = st.st_mtim;
    return true;
}

bool sameStamp(const FileStamp &a, const FileStamp &b)
{
    return a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec;
}

quint32 changeCounter(const char *header) { return verdicts::changeCounter(reinterpret_cast<const uchar *>(header)); }

// The header's file change counter of an earlier copy, read from its bytes.
bool counterOfCopy(const QString &path, quint32 *counter)
{
    const int fd = openRegular(path);
    if (fd < 0)
        return false;
    char header[100];
    const bool ok = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header)
                    && memcmp(header, "SQLite format 3", 16) == 0;
    ::close(fd);
    if (ok)
        *counter = changeCounter(header);
    return ok;
}

enum class Outcome { Ok, Reused, ReadFailed, WriteFailed };

std::vector<char> &buffer()
{
    thread_local std::vector<char> b(size_t(1) << 20);
    return b;
}

int createTarget(const QString &path)
{
    return ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool finishTarget(int fd, const FileStamp &stamp)
{
    // The copy carries the source's modification time: with its size and
    // change counter it proves the copy unchanged at the next backup.
    const timespec times[2] = {{0, UTIME_OMIT}, stamp.mtime};
    const bool ok = ::futimens(fd, times) == 0;
    return ::close(fd) == 0 && ok;
}

// A plain file copy: templates, foreign files and the files of a backup or
// snapshot, which nothing writes while they are copied.
Outcome copyPlain(const QString &from, const QString &to, qint64 *bytes)
{
    const int in = openRegular(from);
    if (in < 0)
        return Outcome::ReadFailed;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return Outcome::ReadFailed;
    }
    const int out = createTarget(to);
    if (out < 0) {
        ::close(in);
        return Outcome::WriteFailed;
    }
    Outcome outcome = Outcome::Ok;
    qint64 left = st.st_size;
#ifdef __linux__
    bool kernelCopy = true;
#else
    bool kernelCopy = false;
#endif
    while (left > 0 && outcome == Outcome::Ok) {
#ifdef __linux__
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n == 0) { // the file shrank under us
                outcome = Outcome::ReadFailed;
                break;
            }
            if (errno == EINTR)
                continue;
            if (errno == ENOSPC || errno == EDQUOT || errno == EIO || errno == EFBIG) {
                outcome = Outcome::WriteFailed;
                break;
            }
            kernelCopy = false; // not supported here: copy through a buffer
            const off_t done = st.st_size - left;
            if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0)
                outcome = Outcome::WriteFailed;
            continue;
        }
#endif
        std::vector<char> &b = buffer();
        const ssize_t n = ::read(in, b.data(), size_t(qMin<qint64>(left, qint64(b.size()))));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            outcome = Outcome::ReadFailed;
            break;
        }
        if (!writeAll(out, b.data(), size_t(n)))
            outcome = Outcome::WriteFailed;
        left -= n;
    }
    FileStamp stamp;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    ::close(in);
    if (!finishTarget(out, stamp) && outcome == Outcome::Ok)
        outcome = Outcome::WriteFailed;
    if (outcome != Outcome::Ok)
        ::unlink(native(to).constData());
    else if (bytes)
        *bytes += st.st_size;
    return outcome;
}

bool linkOrCopy(const QString &from, const QString &to, qint64 *bytes, bool *linked)
{
    *linked = ::link(native(from).constData(), native(to).constData()) == 0;
    return *linked || copyPlain(from, to, bytes) == Outcome::Ok;
}

QString companionName(const QString &edbName, const NameSet &names)
{
    return names.find(QFileInfo(edbName).completeBaseName() + recordnames::companionExtension());
}

bool hasJournal(const QString &path)
{
    return exists(recordnames::journalOf(path)) || exists(recordnames::walOf(path));
}

// The change counter of a live record file, read through SQLite's layer.
bool counterOfLive(const QString &path, quint32 *counter)
{
    SqliteFile f;
    uchar h[100];
    if (!f.open(native(path)) || !f.header(h))
        return false;
    *counter = changeCounter(reinterpret_cast<const char *>(h));
    return true;
}

struct Copier {
    QString stage;
    QString oldTarget; // where unchanged copies may be reused from; empty when none
    NameSet oldNames;
    bool reuseLiveTarget = false; // a backup or snapshot copied into the data folder
    Result *result;
    bool writeFailed = false;
    QString writeFailedName;

    bool checkCopies = true;       // each record file copied must be sound
    QStringList justCopied;        // the files the current task copied
    // The stamps of their sources, where the copy is known to hold the same
    // bytes: a verdict on either is a verdict on both.
    QHash<QString, verdicts::Stamp> sourceStamps;
    QStringList keptOld;           // companions of damaged tables: their old copy stays

    void wrote(const QString &name, Outcome o)
    {
        if (o == Outcome::Ok) {
            ++result->copied;
            justCopied.append(name);
        }
        else if (o == Outcome::Reused)
            ++result->reused;
        else if (o == Outcome::WriteFailed) {
            writeFailed = true;
            writeFailedName = name;
        } else
            result->failed.append(name);
    }

    void plain(const QString &dir, const QString &name)
    {
        if (!step(QStringLiteral("copy ") + name)) {
            wrote(name, Outcome::WriteFailed);
            return;
        }
        const QString from = dir + QLatin1Char('/') + name;
        const QString to = stage + QLatin1Char('/') + name;
        if (reuseLiveTarget && provenSameAsLive(from, name, to)) {
            wrote(name, Outcome::Reused);
            return;
        }
        const verdicts::Stamp before = foldernames::isRecordFileName(name) ? verdicts::stampOf(from) : verdicts::Stamp();
        const Outcome outcome = copyPlain(from, to, &result->bytesCopied);
        if (outcome == Outcome::Ok && before.valid() && verdicts::stampOf(from, before.counter) == before)
            sourceStamps.insert(name, before);
        wrote(name, outcome);
    }

    // A restore keeps a data-folder record file that is proven to be the
    // source's copy already: same size, modification time and change
    // counter, and no journal beside it. Linked, it costs neither a copy nor
    // freeing its blocks when the old folder goes.
    bool provenSameAsLive(const QString &from, const QString &name, const QString &to) const
    {
        if (!foldernames::isRecordFileName(name))
            return false;
        const QString old = oldNames.find(name);
        if (old.isEmpty())
            return false;
        const QString live = oldTarget + QLatin1Char('/') + old;
        FileStamp a, b;
        quint32 ca = 0, cb = 0;
        return !hasJournal(live) && stampOf(from, &a) && stampOf(live, &b) && sameStamp(a, b)
               && counterOfCopy(from, &ca) && counterOfLive(live, &cb) && ca == cb
               && ::link(native(live).constData(), native(to).constData()) == 0;
    }

    // A locked record file copied from SQLite's own file handle: the copy
    // is byte-identical (same change counter) and carries the source's
    // modification time; an earlier copy proven identical is linked instead.
    // `knownHeader`: the header already read under this lock, if any.
    Outcome lockedFile(sqlite3_file *file, const QString &sourcePath, const QString &name,
                       const uchar *knownHeader = nullptr)
    {
        if (!step(QStringLiteral("copy ") + name))
            return Outcome::WriteFailed;
        FileStamp stamp; // taken under the lock: no writer can change the file now
        if (!stampOf(sourcePath, &stamp))
            return Outcome::ReadFailed;
        const qint64 size = stamp.size;
        char header[100];
        bool hasHeader = knownHeader != nullptr;
        if (hasHeader)
            std::memcpy(header, knownHeader, sizeof header);
        else
            hasHeader = size >= 100 && file->pMethods->xRead(file, header, 100, 0) == SQLITE_OK;

        const QString target = stage + QLatin1Char('/') + name;
        const QString old = oldTarget.isEmpty() ? QString() : oldNames.find(name);
        if (hasHeader && !old.isEmpty()) {
            const QString oldPath = oldTarget + QLatin1Char('/') + old;
            FileStamp oldStamp;
            quint32 oldCounter = 0;
            if (stampOf(oldPath, &oldStamp) && sameStamp(oldStamp, stamp) && counterOfCopy(oldPath, &oldCounter)
                && oldCounter == changeCounter(header)
                && ::link(native(oldPath).constData(), native(target).constData()) == 0)
                return Outcome::Reused;
        }

        const int out = createTarget(target);
        if (out < 0)
            return Outcome::WriteFailed;
        std::vector<char> &b = buffer();
        Outcome outcome = Outcome::Ok;
        for (qint64 at = 0; at < size && outcome == Outcome::Ok;) {
            const int n = int(qMin<qint64>(size - at, qint64(b.size())));
            if (file->pMethods->xRead(file, b.data(), n, at) != SQLITE_OK)
                outcome = Outcome::ReadFailed;
            else if (!writeAll(out, b.data(), size_t(n)))
                outcome = Outcome::WriteFailed;
            at += n;
        }
        if (!finishTarget(out, stamp) && outcome == Outcome::Ok)
            outcome = Outcome::WriteFailed;
        if (outcome != Outcome::Ok) {
            ::unlink(native(target).constData());
            return outcome;
        }
        if (hasHeader)
            sourceStamps.insert(name, verdicts::stampOf(sourcePath, changeCounter(header)));
        result->bytesCopied += size;
        return outcome;
    }

    // A file held by HeldRecordFiles, read through SQLite's own file handle
    // while the hold keeps its shared lock.
    Outcome heldFile(sqlite3_file *file, const QString &sourcePath, const QString &name)
    {
        if (!file) {
            if (!step(QStringLiteral("copy ") + name))
                return Outcome::WriteFailed;
            return Outcome::ReadFailed;
        }
        return lockedFile(file, sourcePath, name);
    }

    // The common case of a live table, without a connection: both files
    // opened through SQLite's file layer and locked as SQLite's reader locks
    // them (see SqliteFile), then copied as they lie. Whatever needs SQLite
    // itself is left to the connection in liveTable(): a journal beside
    // either file (a hot one to roll back, or a writer under way), a lock
    // that cannot be had at once (a writer committing), a file that is not
    // ours or not in rollback-journal mode. False when nothing was done.
    bool quickTable(const QString &edb, const QString &edbName, const QString &edt, const QString &edtName)
    {
        SqliteFile edbFile, edtFile;
        uchar edbHeader[100], edtHeader[100];
        if (!edbFile.open(native(edb)) || !edbFile.lockShared() || !edbFile.isPlainRecordFile(edbHeader))
            return false;
        if (!edt.isEmpty()
            && (!edtFile.open(native(edt)) || !edtFile.lockShared() || !edtFile.isPlainRecordFile(edtHeader)))
            return false;
        // After the locks: from here no writer can start changing either file.
        if (hasJournal(edb) || (!edt.isEmpty() && hasJournal(edt)))
            return false;
        wrote(edbName, lockedFile(edbFile.get(), edb, edbName, edbHeader));
        if (!edt.isEmpty() && !writeFailed)
            wrote(edtName, lockedFile(edtFile.get(), edt, edtName, edtHeader));
        return true;
    }

    // Both files of a record database of the data folder in use, as one
    // consistent snapshot.
    void liveTable(const QString &dir, const QString &edbName, const QString &edtName)
    {
        const QString edb = dir + QLatin1Char('/') + edbName;
        const QString edt = edtName.isEmpty() ? QString() : dir + QLatin1Char('/') + edtName;
        if (quickTable(edb, edbName, edt, edtName))
            return;
        const bool edbOurs = RecordTable::isRecordDatabase(edb);
        const bool edtOurs = !edt.isEmpty() && RecordTable::isRecordDatabase(edt);
        // A file that is not ours is copied as it lies, unless a journal
        // beside it means its bytes may be half written.
        auto foreign = [&](const QString &path, const QString &name) {
            if (hasJournal(path)) {
                result->failed.append(name);
                return;
            }
            plain(dir, name);
        };
        if (!edbOurs) {
            foreign(edb, edbName);
            if (!edt.isEmpty()) {
                if (edtOurs)
                    liveTable(dir, edtName, QString());
                else
                    foreign(edt, edtName);
            }
            return;
        }

        ++result->waited;
        const HeldRecordFiles hold(edb, edtOurs ? edt : QString());
        if (!hold.held()) {
            result->failed.append(edbName);
            if (!edt.isEmpty())
                result->failed.append(edtName);
            return;
        }
        wrote(edbName, heldFile(hold.edbFile(), edb, edbName));
        if (!edt.isEmpty() && !writeFailed) {
            if (hold.memoHeld())
                wrote(edtName, heldFile(hold.edtFile(), edt, edtName));
            else
                foreign(edt, edtName);
        }
    }

    // Every copied file of a folder of the given kind; `only` limits the
    // names (empty: all). Tables go in pairs with their companions.
    struct Task {
        bool live = false;
        QString name, companion;
    };

    // Every copied file of a folder of the given kind, tables in pairs with
    // their companions.
    static std::vector<Task> plan(Kind kind, const QStringList &names)
    {
        const NameSet set(names);
        QSet<QString> done;
        std::vector<Task> tasks;
        for (const QString &name : names) {
            const QString lower = name.toLower();
            if (done.contains(lower))
                continue;
            done.insert(lower);
            if (kind == Kind::Copy || foldernames::isTemplateFileName(name)) {
                tasks.push_back({false, name, {}});
                continue;
            }
            if (recordnames::isDatabaseFileName(name)) {
                const QString edt = companionName(name, set);
                if (!edt.isEmpty())
                    done.insert(edt.toLower());
                tasks.push_back({true, name, edt});
                continue;
            }
            // An ".edt" whose ".edb" comes later in the listing waits for it.
            if (!set.find(QFileInfo(name).completeBaseName() + recordnames::databaseExtension()).isEmpty()) {
                done.remove(lower);
                continue;
            }
            tasks.push_back({true, name, {}});
        }
        return tasks;
    }

    void run(const QString &dir, const Task &t)
    {
        justCopied.clear();
        sourceStamps.clear();
        if (t.live)
            liveTable(dir, t.name, t.companion);
        else
            plain(dir, t.name);
        if (checkCopies && !writeFailed)
            checkTask(t);
    }

    // A table whose copy is not sound by the store's rule (a file that is
    // not ours, empty, damaged, an index short of a record) never replaces
    // its earlier copy: both its files keep their old copies and it is named.
    void checkTask(const Task &t)
    {
        QStringList damaged;
        for (const QString &name : std::as_const(justCopied))
            if (foldernames::isRecordFileName(name) && !copySound(name))
                damaged.append(name);
        if (damaged.isEmpty())
            return;
        for (const QString &name : {t.name, t.companion}) {
            if (name.isEmpty())
                continue;
            if (::unlink(native(stage + QLatin1Char('/') + name).constData()) == 0 && justCopied.contains(name))
                --result->copied;
            if (damaged.contains(name))
                result->damaged.append(name);
            else
                keptOld.append(name);
        }
    }

    // A copy whose source was judged as it was copied takes that verdict;
    // otherwise the copy is judged, and the verdict also holds for the source.
    bool copySound(const QString &name) const
    {
        const QString copy = stage + QLatin1Char('/') + name;
        const verdicts::Stamp source = sourceStamps.value(name);
        switch (verdicts::known(source)) {
        case verdicts::Verdict::Sound:
            verdicts::remember(verdicts::stampOf(copy, source.counter), true);
            return true;
        case verdicts::Verdict::Damaged:
            return false;
        case verdicts::Verdict::Unknown:
            break;
        }
        const bool sound = recordFileSound(copy);
        verdicts::remember(source, sound);
        return sound;
    }

    // Copies the files on a few threads: most of a data folder's time goes
    // into opening and locking thousands of small tables, not into bytes.
    // With a step hook in place (tests) the steps run in order on this thread.
    void folder(const QString &dir, Kind kind, const QStringList &names)
    {
        std::vector<Task> tasks = plan(kind, names);
        const int threads = stepHook() || tasks.size() < 64 ? 1 : qBound(1, QThread::idealThreadCount(), 8);
        // The largest tables first: copying and judging a table of years of
        // orders takes as long as thousands of small ones, and begun last it
        // would keep every other thread waiting.
        if (threads > 1) {
            std::vector<std::pair<qint64, size_t>> sizes;
            sizes.reserve(tasks.size());
            for (size_t i = 0; i < tasks.size(); ++i) {
                FileStamp st;
                sizes.emplace_back(stampOf(dir + QLatin1Char('/') + tasks[i].name, &st) ? st.size : 0, i);
            }
            std::stable_sort(sizes.begin(), sizes.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            std::vector<Task> ordered;
            ordered.reserve(tasks.size());
            for (const auto &[size, i] : sizes)
                ordered.push_back(tasks[i]);
            tasks.swap(ordered);
        }
        if (threads == 1) {
            for (const Task &t : tasks) {
                if (writeFailed)
                    return;
                run(dir, t);
            }
            return;
        }
        std::vector<Result> results;
        results.resize(static_cast<size_t>(threads));
        std::vector<Copier> workers(static_cast<size_t>(threads), *this);
        std::atomic<size_t> next{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) {
            workers[size_t(i)].result = &results[size_t(i)];
            pool.emplace_back([&, i] {
                Copier &w = workers[size_t(i)];
                for (size_t k; !stop && (k = next++) < tasks.size();) {
                    w.run(dir, tasks[k]);
                    if (w.writeFailed)
                        stop = true;
                }
            });
        }
        for (std::thread &t : pool)
            t.join();
        for (size_t i = 0; i < workers.size(); ++i) {
            result->copied += results[i].copied;
            result->reused += results[i].reused;
            result->waited += results[i].waited;
            result->bytesCopied += results[i].bytesCopied;
            result->failed += results[i].failed;
            result->damaged += results[i].damaged;
            keptOld += workers[i].keptOld;
            if (workers[i].writeFailed && !writeFailed) {
                writeFailed = true;
                writeFailedName = workers[i].writeFailedName;
            }
        }
    }
};

QString describeFolder(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

void setStepHook(StepHook hook)
{
    finishRemovals();
    stepHook() = std::move(hook);
}

Result copyFolder(const Job &job)
{
    Result result;
    const QString source = QDir::cleanPath(job.source);
    // A target that is a link is replaced where it points: the link stays,
    // and with it whatever else shares the folder through it.
    const QString target = paths::followLinks(job.target);
    finishRemovals();
    if (!recoverSwap(target)) {
        result.error = QStringLiteral("无法整理上次未完成的复制：") + describeFolder(target);
        return result;
    }
    if (!isDirectory(source)) {
        result.error = QStringLiteral("找不到文件夹：") + describeFolder(source);
        return result;
    }
    const bool targetExists = isDirectory(target);
    if (job.targetMustExist && !targetExists) {
        result.error = QStringLiteral("找不到文件夹：") + describeFolder(target);
        return result;
    }
    const QString staging = foldernames::swapStagingOf(target);
    if (!step(QStringLiteral("create staging")) || ::mkdir(native(staging).constData(), 0755) != 0) {
        result.error = QStringLiteral("无法创建文件夹：") + describeFolder(staging);
        return result;
    }
    auto abandon = [&](const QString &why) {
        removeTree(staging);
        result.ok = false;
        result.error = why;
        return result;
    };

    QStringList sourceNames;
    for (const QString &n : copiedFileNames(source, &result.skipped))
        if (!(job.leaveOut && job.leaveOut(n)))
            sourceNames.append(n);
    const NameSet sourceSet(sourceNames);
    QStringList oldList, targetOnly;
    if (targetExists) {
        for (const QString &n : copiedFileNames(target)) {
            oldList.append(n);
            if (!sourceSet.contains(n))
                targetOnly.append(n);
        }
    }
    const NameSet oldNames(oldList);

    // What the program's own tables have proven needs no second proof.
    vouchForOpenTables();
    Copier copier;
    copier.stage = staging;
    copier.result = &result;
    if (targetExists && job.sourceKind != job.targetKind) {
        copier.oldTarget = target;
        copier.oldNames = oldNames;
        copier.reuseLiveTarget = job.targetKind == Kind::Live;
    }
    copier.folder(source, job.sourceKind, sourceNames);
    if (job.allOrNothing && !result.damaged.isEmpty() && !copier.writeFailed)
        return abandon(QStringLiteral("数据表已损坏：") + result.damaged.join(QStringLiteral("、")));
    if (job.allOrNothing && !result.failed.isEmpty() && !copier.writeFailed)
        return abandon(QStringLiteral("无法读取文件：") + result.failed.join(QStringLiteral("、")));
    // A file that could not be read, or whose table is damaged, keeps its
    // earlier copy.
    const QStringList unreadable = result.failed + result.damaged + copier.keptOld;
    for (const QString &name : unreadable) {
        const QString old = oldNames.find(name);
        if (!old.isEmpty() && !copier.writeFailed) {
            bool linked = false;
            if (!linkOrCopy(target + QLatin1Char('/') + old, staging + QLatin1Char('/') + name, &result.bytesCopied,
                            &linked))
                copier.wrote(name, Outcome::WriteFailed);
        }
    }
    if (!copier.writeFailed && !targetOnly.isEmpty()) {
        if (job.targetKind == Kind::Live) {
            const int failedBefore = int(result.failed.size());
            copier.oldTarget.clear();
            copier.reuseLiveTarget = false;
            copier.checkCopies = false; // the data folder's own files, kept as they are
            copier.folder(target, Kind::Live, targetOnly);
            // The data folder's own files must come through whole.
            if (result.failed.size() > failedBefore)
                return abandon(QStringLiteral("无法读取文件：") + result.failed.mid(failedBefore).join(QStringLiteral("、")));
        } else {
            for (const QString &name : targetOnly) {
                bool linked = false;
                if (!step(QStringLiteral("keep ") + name)
                    || !linkOrCopy(target + QLatin1Char('/') + name, staging + QLatin1Char('/') + name,
                                   &result.bytesCopied, &linked)) {
                    copier.wrote(name, Outcome::WriteFailed);
                    break;
                }
            }
        }
    }
    if (copier.writeFailed)
        return abandon(QStringLiteral("写入失败（磁盘可能已满或不可写）：") + copier.writeFailedName);
    if (!step(QStringLiteral("flush")) || !flushFileSystemOf(staging))
        return abandon(QStringLiteral("无法将文件写入磁盘：") + describeFolder(target));

    const QString ready = foldernames::swapReadyOf(target);
    if (!step(QStringLiteral("rename staging")) || !renamePath(staging, ready))
        return abandon(QStringLiteral("无法替换文件夹：") + describeFolder(target));
    syncDirectory(parentOf(target));
    if (job.beforeSwap && !job.beforeSwap()) {
        removeTree(ready);
        if (job.afterSwap)
            job.afterSwap();
        result.error = QStringLiteral("有数据表正在使用，无法替换：") + describeFolder(target);
        return result;
    }
    // From here the copy is done: a kill is finished by recoverSwap().
    const QString old = foldernames::swapOldOf(target);
    bool swapped = true;
    if (targetExists)
        swapped = step(QStringLiteral("swap out")) && renamePath(target, old);
    swapped = swapped && step(QStringLiteral("swap in")) && renamePath(ready, target);
    if (!swapped && isDirectory(old) && !isDirectory(target))
        renamePath(old, target); // back to the folder as it was
    if (!swapped && isDirectory(target))
        removeTree(ready);
    syncDirectory(parentOf(target));
    if (job.afterSwap)
        job.afterSwap();
    if (!swapped) {
        result.error = QStringLiteral("无法替换文件夹：") + describeFolder(target);
        return result;
    }
    if (targetExists) {
        keepOldExtras(target, old);
        if (job.removeOldAfterwards)
            startRemoval(old);
        else
            removeOld(old);
    }
    result.ok = true;
    return result;
}

} // namespace kv::foldercopy
