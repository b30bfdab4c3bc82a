#pragma once
// Internals of the record store shared by recordfile.cpp (the SQLite side of
// one table: connection, memo companion, row blocks) and recordstore.cpp (the
// public table, the registry of open tables, file copies).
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
#include "platform/fieldcodec.h"
#include "platform/recordstore.h"
#include "platform/sqliteutil.h"
#include <QByteArray>
#include <QString>
#include <QVector>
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
// Reads the structure of a connection's main database. False (and nothing
// written) for a file that is not a record database.
bool readStructure(sqlite3 *db, QVector<FieldDef> *fields, QString *error);
bool createMemoFile(const QString &edtPath, QString *error);
} // namespace recordfile

using fieldcodec::Raw;

struct RecordTable::Impl {
    QString path; // canonical
    QString edtPath;
    sqlite::Connection db;
    bool memoAttached = false;
    bool memoForeign = false; // an ".edt" that is not ours: never written
    QVector<FieldDef> fields;
    std::vector<qint64> rowids; // record r is rowids[r - 1]
    int depth = 0;
    qint64 dataVersion = 0;

    sqlite::Statement selectBlock, insertBlank, selectMemo, writeMemo, deleteMemo, readVersion;
    std::vector<sqlite::Statement> updates;

    // Rows are read BlockRows at a time; only the fields asked for so far are
    // taken out of SQLite, so a scan over a few fields stays cheap.
    struct Cached {
        Raw::Kind kind = Raw::Null;
        int length = 0;
        qint64 integer = 0; // the text's offset into blockText for Text
        double real = 0;
    };
    int blockFirst = 0;
    int blockCount = 0;
    std::vector<Cached> block;
    QByteArray blockText;
    std::vector<char> wanted, extracted;

    bool openConnection(QString *error);
    void closeConnection();
    bool loadRowids();
    void dropBlock() { blockCount = 0; block.clear(); blockText.clear(); }
    const Cached *cached(int index, int field);
    void loadBlock(int first);
    void store(Cached *c, const fieldcodec::Stored &v);
    void attachMemo();
    bool ensureMemoFile();
    bool hasMemoFields() const;
    QString memoText(qint64 rowid, int field);
    bool setMemo(qint64 rowid, int field, const QString &text);
    qint64 currentDataVersion();
    sqlite3_stmt *statement(sqlite::Statement &s, const QByteArray &sql);
};

} // namespace kv
