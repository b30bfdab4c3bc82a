// The stock synchronisation and the stock list, over 10,000 stock items:
//
//   sync          the synchronisation as the stock window runs it: the
//                 external file (another installation's) checked, attached
//                 read-only and copied into the local stock in one
//                 transaction;
//   SQL copy      the same replacement as one SQL statement pair on a copy of
//                 the local file: DELETE, then INSERT ... SELECT from the
//                 attached external file, in one transaction;
//   stock list    the stock-list sheet built for the preview: template
//                 loaded, title row, 10,000 item rows with their formats;
//   SQL read      the same 100,000 texts read by one SQL query into QStrings.
//
//   bench_stock [items] [--runs N]
//
// Prints the median of each, and the two ratios. Goals: sync within 2x the
// SQL copy and under one second; the sheet under one second.
#include "admin/stocklist.h"
#include "admin/stocksync.h"
#include "benchsupport.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/recordstore.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace kv;

namespace {

QVector<QStringList> stockRows(int count, const QString &tag)
{
    QVector<QStringList> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("%1原料%2").arg(tag).arg(i), QStringLiteral("规格%1").arg(i % 37),
                     QString::number(100 + i % 900), QStringLiteral("M-%1").arg(i, 6, 10, QLatin1Char('0')),
                     QString::number(1.5 + (i % 97) * 0.25), QStringLiteral("工业级"), QStringLiteral("江苏"),
                     QStringLiteral("苏南化工有限公司"), QString(), QStringLiteral("助剂")});
    return rows;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

bool sqlCopy(const QString &localCopy, const QString &external)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(localCopy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    const QByteArray sql = "ATTACH DATABASE '" + QFile::encodeName(external).replace("'", "''")
                           + "' AS ext; BEGIN IMMEDIATE; DELETE FROM main.kv_records;"
                             " INSERT INTO main.kv_records(f1, f2, f3, f4, f5, f6, f7, f8, f9, f10)"
                             " SELECT f1, f2, f3, f4, f5, f6, f7, f8, f9, f10 FROM ext.kv_records ORDER BY rowid;"
                             " COMMIT; DETACH DATABASE ext;";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

qint64 sqlRead(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT f1, f2, f3, f4, f5, f6, f7, f8, f9, f10 FROM kv_records ORDER BY rowid", -1, &s,
                       nullptr);
    qint64 characters = 0;
    QVector<QStringList> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < 10; ++c) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                                   sqlite3_column_bytes(s, c));
            characters += text.size();
            row.append(text);
        }
        rows.append(row);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return characters;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int items = 10000, runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else
            items = qMax(1, args[i].toInt());
    }
    QTemporaryDir here, there;
    if (!kvbench::useSampleFolder(here))
        return 1;
    const QString externalFolder = there.path() + QStringLiteral("/lib");
    QDir().mkpath(externalFolder);
    const QString external = externalFolder + QStringLiteral("/库存库.edb");
    RecordTable::create(external, tables::stockFields());
    RecordTable::open(external)->replaceRecords(stockRows(items, QStringLiteral("外")));
    QFile::remove(externalFolder + QStringLiteral("/库存库.edt"));

    const QString localPath = paths::resolveDatabase(tables::stockTable());
    const QString localCopy = here.path() + QStringLiteral("/copy.edb");
    std::shared_ptr<RecordTable> local = RecordTable::open(localPath);

    QVector<double> sync, copy, sheet, read;
    for (int run = 0; run < runs; ++run) {
        // Each run starts from a different local stock, so every run replaces rows.
        local->replaceRecords(stockRows(items / 2, QStringLiteral("本")));
        QFile::remove(localCopy);
        QFile::copy(localPath, localCopy);

        QElapsedTimer t;
        t.start();
        if (admin::syncStock(local.get(), externalFolder) != admin::SyncOutcome::Done || local->recordCount() != items) {
            std::fprintf(stderr, "sync failed\n");
            return 1;
        }
        sync.append(t.nsecsElapsed() / 1e6);

        t.restart();
        if (!sqlCopy(localCopy, external)) {
            std::fprintf(stderr, "SQL copy failed\n");
            return 1;
        }
        copy.append(t.nsecsElapsed() / 1e6);

        DataSource stock(new DatabaseProvider(tables::stockTable()));
        DataSource list(new GenericProvider);
        t.restart();
        if (!list.loadTemplate(QStringLiteral("lib\\库存表.grd")))
            return 1;
        admin::fillStockList(list, stock);
        sheet.append(t.nsecsElapsed() / 1e6);
        if (list.rows() < items || list.cell(list.rows(), 4) != stock.cell(items, 4)) {
            std::fprintf(stderr, "stock list incomplete\n");
            return 1;
        }

        t.restart();
        if (sqlRead(localPath) <= 0)
            return 1;
        read.append(t.nsecsElapsed() / 1e6);
    }
    const double s = median(sync), c = median(copy), l = median(sheet), r = median(read);
    std::printf("stock sync of %d items:        %8.1f ms   (goal: under 1000 ms, within 2x the SQL copy)\n", items, s);
    std::printf("SQL INSERT ... SELECT copy:     %8.1f ms   ratio %.2f\n", c, s / c);
    std::printf("stock list sheet of %d items:  %8.1f ms   (goal: under 1000 ms)\n", items, l);
    std::printf("SQL read of the same texts:     %8.1f ms   ratio %.2f\n", r, l / r);
    std::printf("medians of %d runs\n", runs);
    return 0;
}
