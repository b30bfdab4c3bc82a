// The soundness check of record files before the first write and before a
// copy: SQLite's own checks run on a connection of their own, on another
// thread while a large file is checked, and their verdicts are remembered.
#include "platform/core/recordtable_p.h"
#include "platform/core/recordnames.h"
#include "platform/core/sqlitefile.h"
#include "platform/core/verdicts.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv {

using namespace recordfile;

namespace {

std::function<void(bool)> &checkWaiter()
{
    static std::function<void(bool)> waiter;
    return waiter;
}

std::function<void(const QString &)> &checkHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void checking(const QString &path)
{
    if (checkHook())
        checkHook()(path);
}

std::function<void(const QString &)> &damageReporter()
{
    static std::function<void(const QString &)> reporter;
    return reporter;
}

// Sound, damaged, or not known (the file is locked by another program: the
// write itself then waits and fails as it would anyway).
enum class Verdict { Sound, Damaged, Unknown };

Verdict verdictOf(int rc)
{
    const int code = rc & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Verdict::Damaged : Verdict::Unknown;
}

// SQLite's quick check of one attached file: every page and b-tree in order.
Verdict quickCheck(sqlite3 *db, const QByteArray &schema)
{
    sqlite::Statement s = sqlite::prepare(db, "PRAGMA " + schema + ".quick_check(1)");
    if (!s)
        return verdictOf(sqlite3_errcode(db));
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW)
        return verdictOf(rc);
    return qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)), "ok") == 0 ? Verdict::Sound
                                                                                                 : Verdict::Damaged;
}

qint64 countOf(sqlite3 *db, const QByteArray &sql, int *rc)
{
    sqlite::Statement s = sqlite::prepare(db, sql);
    *rc = s ? sqlite3_step(s.get()) : sqlite3_errcode(db);
    return *rc == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
}

QByteArray quoted(const QByteArray &name) { return '"' + QByteArray(name).replace('"', "\"\"") + '"'; }

// The field number of a column named as the store names them ("f7"); 0 for
// any other name.
int fieldOfColumn(const QByteArray &column)
{
    bool ok = false;
    const int field = column.startsWith('f') ? column.mid(1).toInt(&ok) : 0;
    return ok && field > 0 && column == "f" + QByteArray::number(field) ? field : 0;
}

// The quick check leaves out whether an index holds one entry per record,
// and a lookup (the serial-number guard, a day range) trusts exactly that:
// every index on one field is counted against the records it covers (a
// partial index of the store's own, against the records its condition
// takes). Counting, not comparing entry by entry: a missing or extra entry
// shows; an entry whose value was changed in place does not.
// `which` limits the counts to the full indexes or to the partial ones, so
// that a large file can have both counted at once on two connections.
enum class Indexes { All, Full, Partial };

Verdict indexesCheck(sqlite3 *db, Indexes which = Indexes::All)
{
    sqlite::Statement list = sqlite::prepare(
        db, "SELECT i.name, c.name, i.sql FROM sqlite_schema i, pragma_index_info(i.name) c WHERE i.type = 'index'"
            " AND i.tbl_name = 'kv_records' AND i.sql IS NOT NULL"
            " AND (SELECT count(*) FROM pragma_index_info(i.name)) = 1");
    if (!list)
        return verdictOf(sqlite3_errcode(db));
    int rc = SQLITE_OK;
    qint64 records = -1;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
        const QByteArray index = reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 0));
        const QByteArray column = reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 1));
        const QByteArray sql = reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 2));
        const int field = fieldOfColumn(column);
        if (sql.contains(" WHERE ") ? which == Indexes::Full : which == Indexes::Partial)
            continue;
        if (sql.contains(" WHERE ")) {
            // Only a condition of the store's own is ever run.
            const QByteArray condition = field ? recordfile::irregularDays(field) : QByteArray();
            if (condition.isEmpty() || !sql.endsWith(" WHERE " + condition))
                continue;
            const qint64 present = countOf(db, "SELECT count(*) FROM kv_records INDEXED BY " + quoted(index)
                                                   + " WHERE " + condition, &rc);
            const qint64 taken = present < 0 ? -1
                                             : countOf(db, "SELECT count(*) FROM kv_records NOT INDEXED WHERE "
                                                               + condition, &rc);
            if (taken < 0)
                return verdictOf(rc);
            if (present != taken)
                return Verdict::Damaged;
            continue;
        }
        if (records < 0) {
            records = countOf(db, "SELECT count(*) FROM kv_records NOT INDEXED", &rc);
            if (records < 0)
                return verdictOf(rc);
        }
        const QByteArray from = "SELECT count(*) FROM kv_records INDEXED BY " + quoted(index) + " WHERE "
                                + quoted(column);
        const qint64 present = countOf(db, from + " IS NOT NULL", &rc);
        const qint64 absent = present < 0 ? -1 : countOf(db, from + " IS NULL", &rc);
        if (absent < 0)
            return verdictOf(rc);
        if (present + absent != records)
            return Verdict::Damaged;
    }
    return rc == SQLITE_DONE ? Verdict::Sound : verdictOf(rc);
}

} // namespace

namespace {

// Below this size a check takes a few milliseconds: it runs on the
// caller's thread, on one connection.
constexpr qint64 QuickCheckBytes = 16 << 20;

// Opens a connection of a check's own; null, with SQLite's code in `rc`,
// when it cannot.
using Opener = std::function<sqlite::Connection(int *rc)>;

// The quick check of a file, through `c`, then (for an ".edb") its index
// counts. Those of a large file run at once on connections of their own:
// each reads the whole file, and none needs another's answer.
Verdict checkFile(const Opener &open, sqlite::Connection c, bool records, qint64 bytes)
{
    if (!records || bytes < QuickCheckBytes) {
        Verdict v = quickCheck(c.get(), "main");
        if (v == Verdict::Sound && records)
            v = indexesCheck(c.get());
        return v;
    }
    // A partial index is counted against its condition, worked out for every
    // record: as long as the quick check, so on a third connection.
    Verdict full = Verdict::Unknown, partial = Verdict::Unknown;
    const auto count = [&open](Indexes which, Verdict *out) {
        int rc = SQLITE_OK;
        const sqlite::Connection other = open(&rc);
        *out = other ? indexesCheck(other.get(), which) : verdictOf(rc);
    };
    std::thread second(count, Indexes::Full, &full);
    std::thread third(count, Indexes::Partial, &partial);
    const Verdict v = quickCheck(c.get(), "main");
    second.join();
    third.join();
    for (const Verdict counted : {full, partial})
        if (v == Verdict::Sound && counted != Verdict::Sound)
            return counted;
    return v;
}

bool isMemoName(const QString &path) { return recordnames::isCompanionFileName(QFileInfo(path).fileName()); }

bool judgeRecordFile(const QString &path)
{
    checking(path);
    if (!isRecordFile(path, nullptr))
        return false;
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QDir::cleanPath(path), "/") + "?immutable=1";
    const Opener open = [&uri](int *rc) {
        sqlite3 *raw = nullptr;
        *rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                              nullptr);
        sqlite::Connection c(raw);
        if (*rc != SQLITE_OK)
            c.reset();
        return c;
    };
    int rc = SQLITE_OK;
    sqlite::Connection c = open(&rc);
    return c && readsAsRecordFile(c.get(), path)
           && checkFile(open, std::move(c), !isMemoName(path), QFileInfo(path).size()) == Verdict::Sound;
}

} // namespace

bool recordFileSound(const QString &path)
{
    const verdicts::Stamp before = verdicts::stampOf(path);
    switch (verdicts::known(before)) {
    case verdicts::Verdict::Sound:
        return true;
    case verdicts::Verdict::Damaged:
        return false;
    case verdicts::Verdict::Unknown:
        break;
    }
    const bool sound = judgeRecordFile(path);
    if (before.valid() && verdicts::stampOf(path) == before)
        verdicts::remember(before, sound);
    return sound;
}

void setCheckWaiter(std::function<void(bool done)> waiter)
{
    checkWaiter() = std::move(waiter);
}

void setCheckHook(std::function<void(const QString &path)> hook)
{
    checkHook() = std::move(hook);
}

void setDamageReporter(std::function<void(const QString &edbPath)> reporter)
{
    damageReporter() = std::move(reporter);
}

namespace {

// A live record file checked through a read-only connection of its own,
// under SQLite's shared lock, so that the check can run on another thread
// than the table's connection.
Verdict checkLive(const QString &path, bool records)
{
    const Opener open = [&path](int *rc) {
        sqlite3 *raw = nullptr;
        *rc = sqlite3_open_v2(readOnlyUri(path).constData(), &raw,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite::Connection c(raw);
        if (*rc != SQLITE_OK)
            c.reset();
        else
            sqlite3_busy_timeout(c.get(), BusyTimeoutMs);
        return c;
    };
    int rc = SQLITE_OK;
    sqlite::Connection c = open(&rc);
    if (!c)
        return verdictOf(rc);
    return checkFile(open, std::move(c), records, QFileInfo(path).size());
}

// Runs `work` on a thread of its own while `wait` is told every few
// milliseconds (false) and once at the end (true), or on this thread when
// there is nobody to tell.
void runWaiting(const std::function<void()> &work, const std::function<void(bool)> &wait)
{
    if (!wait) {
        work();
        return;
    }
    std::mutex m;
    std::condition_variable finished;
    bool done = false;
    std::thread worker([&] {
        work();
        const std::lock_guard lock(m);
        done = true;
        finished.notify_one();
    });
    for (;;) {
        wait(false);
        std::unique_lock lock(m);
        if (finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; }))
            break;
    }
    worker.join();
    wait(true);
}

} // namespace

RecordTable::Impl::Soundness RecordTable::Impl::checkFiles()
{
    checking(path);
    const QString edb = path;
    const QString edt = memoAttached ? edtPath : QString();
    Verdict v = Verdict::Unknown;
    const auto work = [&] {
        v = checkLive(edb, true);
        if (v == Verdict::Sound && !edt.isEmpty())
            v = checkLive(edt, false);
    };
    const qint64 bytes = QFileInfo(edb).size() + (edt.isEmpty() ? 0 : QFileInfo(edt).size());
    runWaiting(work, checkTick ? std::function<void(bool)>([this](bool) { checkTick(); })
                     : bytes >= QuickCheckBytes ? checkWaiter()
                                                : std::function<void(bool)>());
    return v == Verdict::Sound ? Soundness::Sound : v == Verdict::Damaged ? Soundness::Damaged : Soundness::Unchecked;
}

void RecordTable::Impl::vouch()
{
    if (!db || soundness != Soundness::Sound || depth > 0 || !sqlite3_get_autocommit(db.get()))
        return;
    const verdicts::Stamp edb = verdicts::stampOf(path);
    const verdicts::Stamp edt = memoAttached ? verdicts::stampOf(edtPath) : verdicts::Stamp();
    // Asked after the stamps: another connection's commit before them shows.
    if (currentDataVersion() != dataVersion || (memoAttached && currentMemoVersion() != memoVersion))
        return;
    verdicts::remember(edb, true);
    if (memoAttached)
        verdicts::remember(edt, true);
}

void RecordTable::Impl::takeKnownVerdict()
{
    if (!db || soundness != Soundness::Unchecked || memoForeign)
        return;
    const bool sound = verdicts::known(verdicts::stampOf(path)) == verdicts::Verdict::Sound
                       && (!memoAttached || verdicts::known(verdicts::stampOf(edtPath)) == verdicts::Verdict::Sound);
    if (sound && currentDataVersion() == dataVersion && (!memoAttached || currentMemoVersion() == memoVersion))
        soundness = Soundness::Sound;
}

bool RecordTable::Impl::writable()
{
    if (!db)
        return false;
    if (soundness == Soundness::Unchecked) {
        soundness = checkFiles();
        if (soundness == Soundness::Sound)
            vouch();
        else if (soundness == Soundness::Damaged) {
            verdicts::remember(verdicts::stampOf(path), false);
            qWarning("%s is damaged: nothing is written to it", qPrintable(path));
            if (damageReporter())
                damageReporter()(path);
        }
    }
    if (soundness != Soundness::Damaged)
        return true;
    // Every refused write says why, not only the first.
    lastFault = RecordTable::WriteFault::Damaged;
    return false;
}

} // namespace kv
