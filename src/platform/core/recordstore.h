#pragma once
// Record databases. A database is an SQLite file ".edb" holding its structure
// and its short fields, with a companion ".edt" (also SQLite, attached) holding
// the long-text (memo) fields. Records keep append order and are numbered from
// 1; deleting shifts the numbers after it.
//
// Every value is read and written as text and converted by the field's type.
// All users of one file in this process share one RecordTable, so a write
// through one data source is seen by every other at once.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

struct sqlite3;

namespace kv {

enum class FieldType { Byte, Short, Integer, Long, Single, Double, Logical, DateTime, Text, Memo };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // bytes, for Text; ignored otherwise
};

// An index kept on one field of a table, named as it lies in the file.
// `irregularDays`: only over the records whose date-time field is not stored
// in the regular form (see DayScan), which a scan looks at one by one.
struct FieldIndex {
    const char *name;
    int field;
    bool irregularDays = false;
};
using FieldIndexes = std::span<const FieldIndex>;

// Told how far a build of indexes is: `done` of `total` made. Called before
// each index and every few thousand steps while one is made.
using IndexProgress = std::function<void(int done, int total)>;

// One pass, in record order, over the records whose date-time field lies
// between two days (both at midnight, both included), read as cell() reads
// it: a text that is no date lies in no range.
struct DayScan {
    int dayField = 0;
    QDate first, last; // an invalid day, or first after last: no record
    // Each record passed is told whether it ends a run: its field differs,
    // as text, from the next record's (past the last record: the empty text).
    int runField = 0;
    QVector<int> fields;    // read for every record passed
    QVector<int> endFields; // read only for a record that ends a run
    // Only the records whose field holds this text (none when 0).
    int matchField = 0;
    QString matchText;
    // Made first when the pass runs over the file's rows.
    FieldIndexes indexes;
    // Called every few thousand records read: a window waiting on a long
    // pass keeps its progress dialog painted.
    std::function<void()> tick;
};

// A record as a DayScan passes it. Values are numbered over the scan's
// fields, then its endFields.
class ScannedRecord {
public:
    virtual ~ScannedRecord() = default;
    virtual QDate day() const = 0;
    virtual bool endsRun() const = 0;
    virtual QString text(int value) const = 0;
    // The text read as a number (textToNumber()).
    virtual double number(int value) const = 0;
    // No value: never written, or the empty text.
    virtual bool blank(int value) const = 0;
};

class RecordTable : public QObject {
    Q_OBJECT
public:
    // Opens (or shares the already open) table of an absolute ".edb" path.
    // Returns null when the file is missing, is not a record database, is
    // held by another program or is damaged (`failure` says which); such a
    // file is never modified.
    enum class OpenFailure { None, Missing, Locked, Damaged };
    static std::shared_ptr<RecordTable> open(const QString &edbPath, QString *error = nullptr,
                                             OpenFailure *failure = nullptr);
    // Creates a new empty database with the given structure. Fails (false)
    // when either file already exists.
    static bool create(const QString &edbPath, const QVector<FieldDef> &fields, QString *error = nullptr);
    // True for a file that carries our record-database header (reads the
    // header only; safe from any thread).
    static bool isRecordDatabase(const QString &path);
    // Reads a database's structure without opening it for sharing.
    static QVector<FieldDef> structureOf(const QString &edbPath, bool *ok = nullptr);

    ~RecordTable() override;

    QString path() const;
    const QVector<FieldDef> &fields() const;
    int fieldCount() const;
    int fieldIndex(const QString &name) const; // 1-based; 0 when absent
    int recordCount() const;
    // Whether there is any record, answered without counting them.
    bool hasRecords() const;

    // 1-based; outside the table reads "" and writes do nothing (false).
    QString cell(int record, int field) const;
    bool setCell(int record, int field, const QString &text);

    void appendRecords(int count);             // blank records at the end
    // Appends one record per row, field i + 1 written from rows[..][i] as
    // setCell() writes it (fields past a row's texts stay blank), as one
    // transaction with a single recordsChanged(). False (nothing appended)
    // when the write fails.
    bool appendFilledRecords(const QVector<QStringList> &rows);
    void removeRecords(int from, int count);   // later records move up
    void eraseAll();
    // Replaces every record by `rows` (texts in field order; missing texts
    // are blank) in one transaction. `afterRow`, when given, is called after
    // each written row and abandons the whole replacement by returning false.
    // False leaves the records as they were.
    bool replaceRecords(const QVector<QStringList> &rows, const std::function<bool(int row)> &afterRow = {});

    // Replaces every record by the records of another record database, which
    // is only read (attached read-only: no journal, nothing written). Fields
    // 1..fieldLimit are taken, within both structures; later fields of the
    // new records stay blank. Fields of equal type are copied as stored,
    // the others converted as their text would be written by setCell(). A
    // source of more than `recordLimit` records is refused unread. `accept`
    // may refuse the source's structure; `beforeCommit` is told the number
    // of records written and abandons the replacement by returning false.
    // Anything but Done leaves the records as they were.
    enum class CopyOutcome { Done, SourceUnreadable, SourceRefused, TooManyRecords, WriteFailed };
    CopyOutcome replaceRecordsFrom(const QString &edbPath, int fieldLimit, int recordLimit,
                                   const std::function<bool(const QVector<FieldDef> &)> &accept = {},
                                   const std::function<bool(int records)> &beforeCommit = {});

    // Why the last write (or beginRead) that failed failed, so a handler
    // can say what happened. Reset by every cell write that succeeds.
    enum class WriteFault { None, ReadOnly, DiskFull, Locked, Damaged, Other };
    WriteFault lastWriteFault() const;
    // Why the last read of the records failed (Locked, Damaged or Other),
    // None once a read succeeds. A table that cannot be read reads as empty
    // (no records, empty cells), so whatever would act on an empty or
    // missing answer asks this first; a walk that must read every record
    // asks after each. Nothing of a failed read is kept: the next read tries
    // the file again, without waiting on a lock while the fault stands, so a
    // window showing the table does not freeze.
    WriteFault readFault() const;

    // Holds the file's read lock over a run of reads, so they all see one
    // moment and none of them waits on another program midway. False, with
    // lastWriteFault() saying why (Locked, Damaged), when the file cannot be
    // read now. No write between the two; endRead() lets go.
    bool beginRead();
    void endRead();

    // Tries the file's write lock once, without waiting, and lets it go:
    // None when the file can be written now, else why not (Locked while
    // another program holds it, Damaged when refused as damaged). For a
    // handler that waits with a sign of life before a write that would
    // otherwise wait on the lock at each of its steps.
    WriteFault writeFaultNow();

    // Explicit transactions; writes outside one commit at once. Nested begin
    // calls are counted; only the outermost commit writes.
    bool begin();
    bool commit();
    void rollback();

    // The table's own SQLite connection, for tests and benchmarks that look
    // at the file directly (kv_records, record order being rowid order; see
    // recordtable_p.h). Null while closed. A reload opens a new connection:
    // keep no statement across recordsChanged().
    sqlite3 *connection() const;
    // The record number of a kv_records rowid; 0 when no record has it.
    int recordOfRowid(qint64 rowid) const;

    // Reloads structure and records from disk (after the files were replaced).
    bool reload();

    // Creates an empty database like this one at another path.
    bool createLike(const QString &edbPath, QString *error = nullptr) const;

    // The first write since the table opened checks its files (SQLite's
    // quick check of both, and every one-field index counted against the
    // records); a table that fails refuses every write until it is opened
    // again. True while the table may be written. Also called before writing
    // through connection() directly.
    bool checkForWriting();

    // True when some record holds `text` in `field` (compared as stored).
    bool containsValue(int field, const QString &text) const;

    // Runs `scan`, handing every record it passes to `visit`. The pass reads
    // the file's rows through indexes, so its cost grows with the records in
    // the range (or holding matchText), not with the table, and its values
    // are converted as cell() converts them. A structure the rows cannot
    // serve (a day that is no date-time, a run or match field that is no
    // text, a long text among the values) is walked record by record
    // instead, as is the whole pass after a read that fails midway; then
    // `startOver` is told first. A read that fails anywhere in the pass is
    // left in readFault() at its end.
    void scanDays(const DayScan &scan, const std::function<void(const ScannedRecord &)> &visit,
                  const std::function<void()> &startOver = {});
    // The records whose field holds `text` (compared as stored, through the
    // field's index when there is one), in record order.
    QVector<int> recordsHolding(int field, const QString &text, FieldIndexes indexes = {});
    // The texts of `fields` (as cell() reads them) of those records.
    QVector<QStringList> textsOfRecordsHolding(int field, const QString &text, const QVector<int> &fields,
                                               FieldIndexes indexes = {});

    // Whether the file has every one of the indexes (a look at its schema,
    // remembered by the table until its file is opened again).
    bool hasIndexes(FieldIndexes indexes);
    // Makes those missing, in one transaction; false when the file cannot
    // take them (never inside a transaction of the store's: it would commit
    // with it), which only makes the looks that use them slower.
    bool ensureIndexes(FieldIndexes indexes, const IndexProgress &progress = {});
    // The same for a file not opened as a table (which lists every record);
    // false also when it cannot be read. `empty`, if given, tells whether
    // the table holds no records.
    static bool fileHasIndexes(const QString &edbPath, FieldIndexes indexes, bool *empty = nullptr);

Q_SIGNALS:
    void cellChanged(int record, int field);
    void recordsChanged(); // append, remove, erase, reload

private:
    friend class JointWrite;
    friend bool releaseTablesOf(const QString &edbPath);
    friend bool emptyRecordDatabase(const QString &edbPath);
    friend void vouchForOpenTables();
    RecordTable();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// RAII transaction: commits when committed explicitly, rolls back otherwise.
class Transaction {
public:
    explicit Transaction(RecordTable *table) : t(table) { if (t) t->begin(); }
    ~Transaction() { if (t && !done) t->rollback(); }
    bool commit() { done = true; return t ? t->commit() : true; }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
private:
    RecordTable *t;
    bool done = false;
};

// One transaction over several record databases. The files of every table
// named are attached to the first table's connection, so SQLite commits them
// together (through a super-journal) or not at all, whenever the program
// stops. Nothing shows in the tables until commit() succeeds; destroyed
// without a commit, nothing is written. No table may be inside a transaction
// of its own meanwhile.
class JointWrite {
public:
    explicit JointWrite(const QVector<RecordTable *> &tables);
    ~JointWrite();
    JointWrite(const JointWrite &) = delete;
    JointWrite &operator=(const JointWrite &) = delete;

    bool ok() const { return m_begun; }
    // What failed, for the log; why it failed (a full disk, a lock) is the
    // first table's lastWriteFault().
    QString error() const { return m_error; }
    // Appends one record to `table` holding the given (field, text) pairs.
    bool appendRecord(RecordTable *table, const QVector<std::pair<int, QString>> &fields);
    // Writes a field of an existing record of `table`.
    bool setCell(RecordTable *table, int record, int field, const QString &text);
    // Like RecordTable::containsValue(), seeing this transaction's writes.
    bool containsValue(RecordTable *table, int field, const QString &text);
    bool commit();

private:
    struct Member;
    Member *member(RecordTable *table);
    bool fail(const QString &why);
    bool writeField(Member &m, qint64 rowid, int field, const QString &text);
    void finish();
    std::vector<std::unique_ptr<Member>> m_members;
    bool m_begun = false;
    bool m_done = false;
    bool m_finished = false;
    QString m_error;
};

// The platform's stand-alone database operations (open, close, close all,
// create like the open one, erase all), for the few handlers that use a
// database without a provider.
namespace db {
bool open(const QString &name);
void close();
void closeAll();
bool createLikeOpen(const QString &name);
void eraseAll();
RecordTable *current();
} // namespace db

// The one rule by which every copy judges a record file (".edb" or ".edt")
// as it lies on disk (no lock taken, no journal applied), on both sides: one
// of ours by its header, its structure (or memo table) readable, and the
// check of checkForWriting(). False when it fails or the file cannot be read:
// a backup keeps the earlier copy of such a file, a restore refuses it.
bool recordFileSound(const QString &path);

// Told while the first-write check of a large table runs (on a thread of its
// own), every few milliseconds (`done` false) and once when it ends, so a
// window can stay painted and show that the program works. The check of a
// small table runs at once, telling nobody.
void setCheckWaiter(std::function<void(bool done)> waiter);

// Test seam: told the path of every file the rule above (or the check of a
// table's first write) is run on, before it runs.
void setCheckHook(std::function<void(const QString &path)> hook);

// Every open table found sound, and written since by nobody but the store,
// vouches for its files as they lie now: a copy of them made next needs no
// check of its own (see verdicts.h).
void vouchForOpenTables();

// Called once for each table found damaged at its first write (the ".edb"
// path), so the program can tell the user; the store itself shows nothing.
void setDamageReporter(std::function<void(const QString &edbPath)> reporter);

// Empties a record database by putting new empty files of its structure in
// place of its own: none of its records is read or freed page by page, so it
// takes the same short time however many it held. Open tables of it read the
// new files at once (recordsChanged). A table that holds nothing is left as
// it is. False, with the records as they were, while a table of it is inside
// a transaction, or when its structure cannot be read or new files made.
bool emptyRecordDatabase(const QString &edbPath);

// Makes a record database anew and empty, with the given structure, whatever
// its files hold now (damaged, or not ours): for the program's own scratch
// tables, whose records nobody keeps. Journals beside its files go with
// them. Open tables of it read the new files at once (recordsChanged). False,
// with the files as they were, while a table of it is inside a transaction
// or when the new files cannot be made.
bool remakeRecordDatabase(const QString &edbPath, const QVector<FieldDef> &fields);

// Closes the files of every open table, so that the folder holding them can
// be replaced; false, with nothing closed, while a table is inside a
// transaction. reopenOpenTables() opens each again from its path and tells
// its users (recordsChanged), so every window shows the files now there.
bool closeOpenTables();
void reopenOpenTables();

// Closes every open table of a record database (by its ".edb" path) before
// its files go: the tables read as empty from then on, their users are told
// (recordsChanged), and opening the name again opens whatever file lies there
// then. False, with nothing closed, while one is inside a transaction.
bool releaseTablesOf(const QString &edbPath);

// Start-up recovery of a data folder: every record database with a journal
// beside it (or beside its companion) is opened once, so SQLite rolls the
// hot journal back; then every super-journal that no journal left in the
// folder refers to is removed (an interrupted joint commit leaves them).
// Returns the number of super-journals removed.
// Journals left beside a file of another generation (a file copied in by
// hand after a crash) are dropped first, never rolled onto it.
int recoverDataFolder(const QString &folder);
// That first step alone: returns the number of journals dropped.
int dropJournalsOfOtherGenerations(const QString &folder);

} // namespace kv
