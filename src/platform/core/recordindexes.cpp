// Index upkeep of a table: whether its file holds the indexes the passes over
// its rows want (RecordTable::hasIndexes, fileHasIndexes), and making them
// (ensureIndexes).
#include "platform/core/recordstore.h"
#include "platform/core/recordtable_p.h"
#include <QFile>

namespace kv {

namespace {

// Builds one CREATE INDEX on column "f<field>" of kv_records; IF NOT EXISTS lets a rerun pass over
// an index already built. For field 3 it indexes f3, and with irregularDays set a WHERE clause
// makes it a partial index of only the rows whose day is not stored the regular way.
QByteArray indexSql(const FieldIndex &index)
{
    const QByteArray f = "f" + QByteArray::number(index.field);
    QByteArray sql = QByteArray("CREATE INDEX IF NOT EXISTS ") + index.name + " ON kv_records(" + f + ")";
    if (index.irregularDays)
        sql += " WHERE " + recordfile::irregularDays(index.field);
    return sql + ";";
}

// True when sqlite_master lists every named index on kv_records: the quoted names form an IN list,
// and the count must equal the list's size. An empty list counts as present; a failed prepare or
// step reads as absent.
bool indexesPresent(sqlite3 *db, FieldIndexes indexes)
{
    if (indexes.empty())
        return true;
    QByteArray names;
    for (const FieldIndex &i : indexes)
        names += (names.isEmpty() ? "'" : ", '") + QByteArray(i.name) + "'";
    sqlite::Statement s = sqlite::prepare(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                              "'kv_records' AND name IN ("
                                                  + names + ")");
    return s && sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int(s.get(), 0) == int(indexes.size());
}

} // namespace

// Answers from knownIndexes without a query when every name is already there; otherwise asks the
// file and, only on success, remembers all the names so later calls skip the query.
bool RecordTable::hasIndexes(FieldIndexes indexes)
{
    if (!d->db)
        return false;
    bool known = true;
    for (const FieldIndex &i : indexes)
        known = known && d->knownIndexes.contains(QByteArray(i.name));
    if (known)
        return true;
    if (!indexesPresent(d->db.get(), indexes))
        return false;
    for (const FieldIndex &i : indexes)
        d->knownIndexes.insert(QByteArray(i.name));
    return true;
}

// Uses a read-only connection of its own, so the table need not be open. When `empty` is given, it
// is set true only when kv_records has no row; a failed query leaves it false.
bool RecordTable::fileHasIndexes(const QString &edbPath, FieldIndexes indexes, bool *empty)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(edbPath).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const sqlite::Connection db(raw);
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db.get(), 1000);
    if (empty) {
        sqlite::Statement s = sqlite::prepare(db.get(), "SELECT NOT EXISTS (SELECT 1 FROM kv_records)");
        *empty = s && sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int(s.get(), 0) == 1;
    }
    return indexesPresent(db.get(), indexes);
}

// Builds the missing indexes in one IMMEDIATE transaction, so all of them appear or none does.
// With three indexes progress sees (0,3), (1,3), (2,3) before each build, repeated from SQLite's
// handler every 20000 steps while one builds, then (3,3) after the commit.
bool RecordTable::ensureIndexes(FieldIndexes indexes, const IndexProgress &progress)
{
    if (indexes.empty() || hasIndexes(indexes))
        return true;
    sqlite3 *db = d->db.get();
    const int total = int(indexes.size());
    // Never inside a transaction of the store's: it would commit with it.
    if (!db || !sqlite3_get_autocommit(db))
        return false;
    // The first write's check goes under the same progress.
    if (progress)
        d->checkTick = [&] { progress(0, total); };
    // checkTick captures `progress` and `total` by reference, so it is cleared right after the
    // check and can never be called once this function has returned.
    const bool writable = checkForWriting();
    d->checkTick = nullptr;
    if (!writable || !sqlite::exec(db, "BEGIN IMMEDIATE"))
        return false;
    // What the C progress callback reads; `done` is the loop counter itself, so the handler
    // reports the index being built.
    struct Tick {
        const IndexProgress *progress;
        int total;
        int done;
    } tick{&progress, total, 0};
    if (progress)
        sqlite3_progress_handler(
            db, 20000,
            [](void *p) {
                const auto *t = static_cast<Tick *>(p);
                (*t->progress)(t->done, t->total);
                return 0;
            },
            &tick);
    bool ok = true;
    for (; ok && tick.done < total; ++tick.done) {
        if (progress)
            progress(tick.done, total);
        ok = sqlite::exec(db, indexSql(indexes[size_t(tick.done)]).constData());
    }
    if (progress)
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (ok && sqlite::exec(db, "COMMIT")) {
        if (progress)
            progress(total, total);
        for (const FieldIndex &i : indexes)
            d->knownIndexes.insert(QByteArray(i.name));
        return true;
    }
    // Also reached when COMMIT fails; no index name is remembered then.
    sqlite::exec(db, "ROLLBACK");
    return false;
}

} // namespace kv
