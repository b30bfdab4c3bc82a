#pragma once
// Helpers for the tests of the data-folder copies: folder digests, record
// counts read without touching journals, and a step hook that kills a child
// (see runForked) in the middle of a copy.
#include "data/foldernames.h"
#include "data/tables.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "upkeep/foldercopy.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <sqlite3.h>

namespace kvtest {

// Name -> content hash of every file of a folder (sub-folders left out).
inline QMap<QString, QByteArray> folderDigest(const QString &dir)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
        else
            out.insert(name, QByteArray("unreadable"));
    }
    return out;
}

// The digest of the files a copy carries.
inline QMap<QString, QByteArray> copiedDigest(const QString &dir)
{
    QMap<QString, QByteArray> out = folderDigest(dir);
    for (auto it = out.begin(); it != out.end();)
        it = kv::foldernames::isCopiedName(it.key()) ? std::next(it) : out.erase(it);
    return out;
}

// The order-line table of the current program folder.
inline QString orderTable() { return kv::paths::resolveDatabase(kv::tables::productionLineTable()); }

// Appends order lines in one transaction. Each carries a memo text, so the
// table's companion changes too.
inline void appendOrderLines(int count)
{
    auto table = kv::RecordTable::open(orderTable());
    QVERIFY(table);
    kv::Transaction tx(table.get());
    const int first = table->recordCount() + 1;
    table->appendRecords(count);
    for (int r = first; r < first + count; ++r) {
        table->setCell(r, 2, QStringLiteral("SCD-20240305%1").arg(r, 6, 10, QLatin1Char('0')));
        table->setCell(r, 9, QStringLiteral("钛白粉"));
        table->setCell(r, 17, QStringLiteral("固含量≥%1%").arg(r));
    }
    QVERIFY(tx.commit());
}

// Rows of a table of a record database (kv_records, or the companion's
// kv_memo) read as the bytes lie (no journal applied, no lock taken); -1
// when the file is not a readable database.
inline int recordsAsTheyLie(const QString &path, const char *table = "kv_records")
{
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
    sqlite3 *db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, (QByteArray("SELECT count(*) FROM ") + table).constData(), -1, &s, nullptr)
                == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            count = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return count;
}

inline bool integrityOk(const QString &path)
{
    sqlite3 *db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            ok = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok") == 0;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return ok;
}

inline bool execOn(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Damage that reading never meets but SQLite's quick check finds: a page
// that belongs to nothing at the end of the file.
inline void addOrphanPage(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(100);
    const int pageSize = (uchar(header[16]) << 8 | uchar(header[17])) == 1 ? 65536
                                                                           : uchar(header[16]) << 8 | uchar(header[17]);
    const quint32 pages = quint32(f.size() / pageSize) + 1;
    QVERIFY(f.seek(f.size()));
    f.write(QByteArray(pageSize, '\0'));
    const char size[4] = {char(pages >> 24), char(pages >> 16), char(pages >> 8), char(pages)};
    QVERIFY(f.seek(28));
    f.write(size, 4);
}

// An index that lacks a record's entry: the record is written while the
// index counts for no record, then the index's own definition is put back.
inline void leaveRecordOutOfIndex(const QString &path, const char *index, const char *insert)
{
    sqlite3 *db = nullptr;
    QByteArray definition;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT sql, (SELECT name FROM pragma_index_info(?1)) FROM sqlite_schema WHERE name = ?1",
                           -1, &s, nullptr);
        sqlite3_bind_text(s, 1, index, -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW)
            definition = reinterpret_cast<const char *>(sqlite3_column_text(s, 0)) + QByteArray("\n")
                         + reinterpret_cast<const char *>(sqlite3_column_text(s, 1));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    const QList<QByteArray> parts = definition.split('\n');
    QVERIFY2(parts.size() == 2, index);
    const QByteArray quoted = "'" + QByteArray(parts[0]).replace("'", "''") + "'";
    const QByteArray none = "'CREATE INDEX " + QByteArray(index) + " ON kv_records(" + parts[1] + ") WHERE 0'";
    const QByteArray set = "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = ";
    const QByteArray where = " WHERE name = '" + QByteArray(index) + "';";
    QVERIFY(execOn(path, (set + none + where).constData()));
    QVERIFY(execOn(path, insert));
    QVERIFY(execOn(path, (set + quoted + where).constData()));
}

inline QStringList journalsIn(const QString &dir)
{
    QStringList out;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (kv::foldernames::isTransientName(name))
            out.append(name);
    return out;
}

// In the child: makes the copy engine kill the process at its step `killAt`
// (counted from 0); a negative number never kills.
inline void killAtStep(int killAt)
{
    static int counter = 0;
    counter = 0;
    kv::foldercopy::setStepHook([killAt](const QString &) {
        if (killAt >= 0 && counter++ == killAt)
            ::raise(SIGKILL);
        return true;
    });
}

} // namespace kvtest
