#pragma once
// Internals of the record store shared by recordfile.cpp (the SQLite side of
// one table: connection, memo companion, row blocks), recordstore.cpp (the
// public table, the registry of open tables) and the files beside them
// (recordcheck.cpp, recordindexes.cpp, recordreplace.cpp, ...).
//
// File layout. The ".edb" holds kv_fields(pos, name, type, width), the
// structure, and kv_records(f1 .. fN), one column per field, rowid order being
// record order. Memo fields keep NULL there; their texts live in the ".edt" as
// kv_memo(rec, field, text) keyed by the record's rowid, attached to the same
// connection so one transaction covers both files. The journal mode is
// DELETE, so between operations the data folder holds only the two files.
//
// A missing ".edt" reads as empty memo texts; it is created empty at the
// first write to a table that has memo fields (a memo write, or the start of a
// transaction, since SQLite cannot attach inside one). An ".edt" that is not
// ours is never written: memo writes to it fail.
#include "platform/core/fieldcodec.h"
#include "platform/core/recordstore.h"
#include "platform/core/sqliteutil.h"
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

namespace recordfile {
constexpr int BlockRows = 256;
constexpr int BusyTimeoutMs = 5000;
constexpr int ApplicationId = 0x4B564442; // "KVDB", shown by file(1)
constexpr qsizetype BlockTextLimit = 4 << 20;

QByteArray fileName(const QString &path);
// The ".edt" beside an ".edb"; an existing companion spelled in another case
// is used as it is.
QString companionPath(const QString &edbPath);
// True for a file whose SQLite header carries our application id.
bool isRecordFile(const QString &path, QString *error);
// Reads the structure of one of a connection's databases (main unless an
// attached schema is named). False (and nothing written) for a file that is
// not a record database.
bool readStructure(sqlite3 *db, QVector<FieldDef> *fields, QString *error, const char *schema = "main");
// A URI that opens (or attaches) a file read-only: SQLite then creates no
// journal and writes nothing. Every character that means something in a URI
// is escaped, so any file name names only its file.
QByteArray readOnlyUri(const QString &path);
bool createMemoFile(const QString &edtPath, QString *error);
// Device and inode of a file; false when it cannot be read.
bool fileIdentity(const QString &path, quint64 *device, quint64 *inode);
// The condition of the partial index over the records whose day in `field`
// is not stored the regular way (see recordscan.cpp).
QByteArray irregularDays(int field);
// Whether a connection's main database reads as the record file `path`
// names: an ".edb" with its structure, an ".edt" with its memo table.
bool readsAsRecordFile(sqlite3 *db, const QString &path);
} // namespace recordfile

using fieldcodec::Raw;

// Record numbers (0-based here) to rowids, kept as runs of consecutive
// rowids: a table that was only ever appended to is one run, and each removal
// adds at most one, so an open table holds next to nothing per record.
class RowMap {
public:
    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    qint64 at(int index) const;
    void append(qint64 rowid);
    void assign(qint64 firstRowid, int count); // `count` consecutive rowids
    void erase(int from, int count);
    void truncate(int count) { erase(count, m_count - count); }
    int indexOf(qint64 rowid) const; // -1 when no record has it
    void clear() { m_runs.clear(); m_count = 0; m_last = 0; }

private:
    struct Run {
        int first;    // the run's first record
        qint64 rowid; // that record's rowid; the run's records follow on
    };
    std::vector<Run> m_runs;
    int m_count = 0;
    mutable size_t m_last = 0; // the run found last: scans ask for neighbours
};

struct RecordTable::Impl {
    QString path; // canonical
    QString edtPath;
    sqlite::Connection db;
    bool memoAttached = false;
    bool memoForeign = false; // an ".edt" that is not ours: never written
    QVector<FieldDef> fields;
    // The record map is made at the first call that needs it, not when the
    // table opens: a window that opens a large table and does not read it
    // yet waits for nothing. Made before any write that adds to it.
    RowMap rowMap;
    bool rowsKnown = false;
    // Empty while the records cannot be read (readFault says why).
    RowMap &rows()
    {
        if (!rowsKnown)
            loadRowids();
        return rowMap;
    }
    void knowNoRows()
    {
        rowMap.clear();
        rowsKnown = true;
    }
    int depth = 0;
    // SQLite's data_version of each file as this table last knew it: another
    // connection's commit (another program's, or a joint write's through a
    // first table's connection) changes it; this connection's own do not.
    qint64 dataVersion = 0;
    qint64 memoVersion = 0;
    // The ".edb" the connection opened (device and inode): a file deleted or
    // replaced under the same name is another file.
    quint64 device = 0, inode = 0;

    sqlite::Statement selectBlock, insertBlank, selectMemo, writeMemo, deleteMemo, readVersion;
    std::vector<sqlite::Statement> updates;
    // Indexes seen in the file through this connection (see hasIndexes()).
    QSet<QByteArray> knownIndexes;

    // Rows are read BlockRows at a time, and only the fields asked for so far
    // are selected, so a scan over a few fields stays cheap. A block keeps
    // SQLite's values as they are (texts as UTF-8): a cell is converted only
    // when it is read.
    struct Cached {
        Raw::Kind kind = Raw::Null;
        int length = 0;
        qint64 integer = 0; // the text's offset into blockText for Text
        double real = 0;
    };
    int blockFirst = 0;
    int blockCount = 0;
    std::vector<Cached> block;      // blockCount rows of columns.size() cells
    std::string blockText;
    std::vector<int> columns;       // the selected fields, 0-based
    std::vector<int> slot;          // per field: its place in columns, or -1
    std::vector<char> wanted;       // fields asked for; selected from the next block on

    // The text last read from each field with the stored value it came from:
    // runs of records sharing a date, a number or a name (the lines of one
    // order) are converted once.
    struct LastRead {
        bool valid = false;
        Raw::Kind kind = Raw::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArray text;
        QString value;
    };
    std::vector<LastRead> lastRead;

    // Whether the files were found sound for writing since this connection
    // opened: checked at the first write, once, not at every write.
    enum class Soundness { Unchecked, Sound, Damaged };
    Soundness soundness = Soundness::Unchecked;
    bool writable();
    Soundness checkFiles();
    // Told while the check runs, instead of the check waiter, by a caller
    // that shows its own progress.
    std::function<void()> checkTick;
    // Remembers the files as they lie now as sound (see verdicts.h), when
    // they were found sound and nothing but this table wrote them since.
    void vouch();
    // Takes a verdict remembered for the files as they lie now.
    void takeKnownVerdict();

    bool openConnection(QString *error);
    bool lastOpenLocked = false; // the last failed open met a lock, not damage
    RecordTable::WriteFault lastFault = RecordTable::WriteFault::None;
    bool reading = false; // inside beginRead()'s hold
    // Keeps why the connection's last call failed; called before anything
    // else (a rollback) runs on the connection.
    bool noteFault();
    RecordTable::WriteFault readFault = RecordTable::WriteFault::None;
    // Counted, with the last one kept, so a walk can tell whether any came.
    int readFaultsNoted = 0;
    RecordTable::WriteFault lastReadFaultNoted = RecordTable::WriteFault::None;
    // The same for a read of the records; false.
    bool noteReadFault();
    RecordTable::WriteFault faultOfLastCall() const;
    void closeConnection();
    bool loadRowids();
    // A read of the records while a read fault stands tries once without
    // waiting on a lock: a window that paints a held table asks again and
    // again, and must not wait each time.
    class ReadAttempt {
    public:
        explicit ReadAttempt(Impl &impl);
        ~ReadAttempt();
        ReadAttempt(const ReadAttempt &) = delete;
        ReadAttempt &operator=(const ReadAttempt &) = delete;
    private:
        Impl &d;
        bool quick;
    };
    void dropBlock()
    {
        // The buffers keep their room from block to block, unless a block of
        // long texts made them large.
        blockCount = 0;
        block.clear();
        blockText.clear();
        if (blockText.capacity() > size_t(1 << 20))
            std::string().swap(blockText);
    }
    void resetFields();
    const Cached *cached(int index, int field);
    Cached *inBlock(int index, int field); // null unless that cell is in the block
    void loadBlock(int first);
    void store(Cached *c, const fieldcodec::Stored &v);
    QString text(int field, const Cached &c);
    void attachMemo();
    bool ensureMemoFile();
    bool hasMemoFields() const;
    QString memoText(qint64 rowid, int field);
    bool setMemo(qint64 rowid, int field, const QString &text);
    qint64 currentDataVersion();
    qint64 currentMemoVersion();
    sqlite3_stmt *statement(sqlite::Statement &s, const QByteArray &sql);
};

// Every open table of this process, by canonical ".edb" path. The closers let
// emptyRecordDatabase() and a folder swap release files before replacing them.
struct OpenTable {
    std::weak_ptr<RecordTable> table;
    QString edtPath;
    std::function<bool()> inTransaction;
    std::function<void()> closeFiles;
};
QHash<QString, OpenTable> &openTables();

// Writes a new ".edb" holding the structure and no records; the file must
// not exist yet.
bool createRecordFile(const QString &edbPath, const QVector<FieldDef> &fields, QString *why);

} // namespace kv
