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

QStringList pool(const QStringList &stems, const QStringList &suffixes)
{
    QStringList out;
    for (const QString &s : stems)
        for (const QString &x : suffixes)
            out << s + x;
    return out;
}

// Order lines as the production-order window saves them: one run of records
// per order, sharing date, serial number, customer and product.
void build(RecordTable *table, int records)
{
    const QStringList customers =
        pool({QStringLiteral("华东"), QStringLiteral("华南"), QStringLiteral("江北"), QStringLiteral("西部"),
              QStringLiteral("东方"), QStringLiteral("宏达"), QStringLiteral("金城"), QStringLiteral("永新"),
              QStringLiteral("大地"), QStringLiteral("海星")},
             {QStringLiteral("化工有限公司"), QStringLiteral("涂料厂"), QStringLiteral("建材公司"),
              QStringLiteral("油漆经营部"), QStringLiteral("新材料科技有限公司")});
    const QStringList materials =
        pool({QStringLiteral("钛白粉"), QStringLiteral("醇酸树脂"), QStringLiteral("丙烯酸乳液"),
              QStringLiteral("碳酸钙"), QStringLiteral("滑石粉"), QStringLiteral("二甲苯"), QStringLiteral("分散剂"),
              QStringLiteral("消泡剂"), QStringLiteral("流平剂"), QStringLiteral("炭黑"), QStringLiteral("氧化铁红"),
              QStringLiteral("固化剂")},
             {QStringLiteral(" R-902"), QStringLiteral(" 工业级"), QStringLiteral(" 800目"), QString(),
              QStringLiteral(" A型")});
    QRandomGenerator rng(20240305);
    const QDate firstDay(2015, 1, 1);
    const int days = int(firstDay.daysTo(QDate(2024, 12, 31))) + 1;
    const int orders = qMax(1, int(qint64(records) * 60000 / 1000000));
    const QString unit = QStringLiteral("kg");
    const QString packaging = QStringLiteral("   公斤/桶");

    Transaction tx(table);
    int written = 0;
    for (int order = 0; order < orders && written < records; ++order) {
        const int left = records - written;
        const int lines = order == orders - 1 ? left : qMin(left, 8 + int(rng.bounded(18u)));
        const QDate day = firstDay.addDays(qint64(order) * days / orders);
        const QString date = QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
        const QString serial = QStringLiteral("SCD-") + day.toString(QStringLiteral("yyyyMMdd"))
                               + QStringLiteral("%1").arg(order + 1, 6, 10, QLatin1Char('0'));
        const QString customer = customers[int(rng.bounded(quint32(customers.size())))];
        const int formula = int(rng.bounded(800u));
        const QString code = QStringLiteral("PF-%1").arg(1000 + formula);
        const QString quantity = QString::number(50 * (1 + int(rng.bounded(200u))));
        const QString supply = day.addDays(3 + rng.bounded(10)).toString(QStringLiteral("yyyy-M-d"));
        const QString standards = QStringLiteral("固含量≥%1%；细度≤20μm；干燥时间≤2h").arg(40 + formula % 20);
        const QString process = QStringLiteral("依次投料，高速分散%1分钟后研磨至细度合格。").arg(20 + formula % 30);

        const int first = table->recordCount() + 1;
        table->appendRecords(lines);
        for (int i = 0; i < lines; ++i) {
            const int r = first + i;
            const double amount = quantity.toDouble() * (1 + rng.bounded(300)) / 1000.0;
            table->setCell(r, 1, date);
            table->setCell(r, 2, serial);
            table->setCell(r, 3, customer);
            table->setCell(r, 4, code);
            table->setCell(r, 5, quantity);
            table->setCell(r, 6, unit);
            table->setCell(r, 7, QString::number(amount, 'f', 2));
            table->setCell(r, 9, materials[int(rng.bounded(quint32(materials.size())))]);
            table->setCell(r, 11, QStringLiteral("DD%1").arg(order + 1));
            table->setCell(r, 12, customer);
            table->setCell(r, 13, QStringLiteral("25") + packaging);
            table->setCell(r, 16, QStringLiteral("王经理"));
            table->setCell(r, 17, standards);
            table->setCell(r, 18, process);
            table->setCell(r, 19, supply);
            table->setCell(r, 21, QStringLiteral("管理员"));
            table->setCell(r, 22, QStringLiteral("李工"));
            table->setCell(r, 25, QStringLiteral("配方%1").arg(formula));
        }
        written += lines;
    }
    tx.commit();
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
        build(table.get(), records);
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
