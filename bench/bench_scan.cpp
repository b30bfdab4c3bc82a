// Full scan of a production-line table through a data source, against one
// SQL query over the same file.
//
//   bench_scan [folder] [records]      (either order; a number is the count)
//
// Builds lib/生产单库.edb in the folder (a temporary one when not given) with
// `records` order lines (default 1,000,000: about 60,000 orders over ten
// years), reads fields 1, 2, 4, 5, 7 and 9 of every record both ways and
// prints records per second, their ratio and the peak memory. A folder that
// already holds a table of that many records is scanned without rebuilding.
#include "orderlines.h"
#include "data/tables.h"
#include "platform/datasource.h"
#include "platform/paths.h"
#include "platform/recordstore.h"
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace kv;

namespace {

const int scannedFields[] = {1, 2, 4, 5, 7, 9};

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct Scan {
    double seconds = 0;
    qint64 characters = 0; // keeps the reads from being optimised away
};

Scan scanDataSource(const DataSource &source)
{
    QElapsedTimer timer;
    timer.start();
    Scan s;
    const int rows = source.rows();
    for (int r = 1; r <= rows; ++r)
        for (int f : scannedFields)
            s.characters += source.cell(r, f).size();
    s.seconds = double(timer.nsecsElapsed()) / 1e9;
    return s;
}

Scan scanSql(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    Scan s;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT f1, f2, f4, f5, f7, f9 FROM kv_records ORDER BY rowid", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < 6; ++c)
            s.characters += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                              sqlite3_column_bytes(stmt, c))
                                .size();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    s.seconds = double(timer.nsecsElapsed()) / 1e9;
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int records = 1000000;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (number && n > 0)
            records = n;
        else
            folder = QString::fromLocal8Bit(argv[i]);
    }
    QTemporaryDir temporary;
    if (folder.isEmpty())
        folder = temporary.path();
    QDir(folder).mkpath(QStringLiteral("lib"));
    paths::setProgramFolder(folder);
    const QString path = paths::resolveDatabase(tables::productionLineTable());

    QElapsedTimer timer;
    timer.start();
    bool reused = false;
    if (auto old = RecordTable::open(path); old && old->recordCount() == records) {
        reused = true; // a folder from an earlier run with the same count
    } else {
        old.reset();
        QFile::remove(path);
        QFile::remove(paths::companionOf(path));
        if (!RecordTable::create(path, tables::productionLineFields()))
            return std::fprintf(stderr, "cannot create %s\n", qPrintable(path)), 1;
        auto table = RecordTable::open(path);
        kvbench::buildOrderLines(table.get(), records);
    }
    const double buildSeconds = double(timer.nsecsElapsed()) / 1e9;
    const long buildPeak = peakMegabytes();
    if (reused)
        std::printf("reused %d records in %s\n", records, qPrintable(path));
    else
        std::printf("built %d records in %.1f s (%.0f records/s), peak %ld MB\n", records, buildSeconds,
                    records / buildSeconds, buildPeak);
    std::printf("files: %.0f MB + %.0f MB\n", QFileInfo(path).size() / 1e6,
                QFileInfo(paths::companionOf(path)).size() / 1e6);

    timer.restart();
    DataSource source(new DatabaseProvider(tables::productionLineTable()));
    const double openSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("opened through a data source in %.3f s (%d rows)\n", openSeconds, source.rows());

    Scan sql, bound;
    for (int round = 0; round < 2; ++round) {
        const Scan a = scanSql(path);
        const Scan b = scanDataSource(source);
        if (round == 0 || a.seconds < sql.seconds)
            sql = a;
        if (round == 0 || b.seconds < bound.seconds)
            bound = b;
    }
    std::printf("SQL query:    %.3f s, %.0f records/s (%lld characters)\n", sql.seconds, records / sql.seconds,
                sql.characters);
    std::printf("data source:  %.3f s, %.0f records/s (%lld characters)\n", bound.seconds, records / bound.seconds,
                bound.characters);
    std::printf("ratio data source / SQL: %.2f\n", bound.seconds / sql.seconds);
    std::printf("peak memory: %ld MB\n", peakMegabytes());
    return 0;
}
