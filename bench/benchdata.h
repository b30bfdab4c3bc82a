#pragma once
// Generated data for the benchmarks, shared by every bench_*.cpp.
//
// writeProductionLines() fills a production-line table with order lines as
// the production-order window saves them: one run of records per order
// (8 to 25 lines), sharing date, serial number, customer and product; about
// 60,000 orders over ten years for 1,000,000 lines. The same seed gives the
// same records on every run.
//
// productionLineFolder() keeps such a table between runs in a cache folder
// under the build folder (build/bench-cache/production-lines-<records>) and
// returns that folder, made the program folder; it holds lib/生产单库.edb and
// its ".edt". Built only when missing or not holding `records` lines; the
// first build of 1,000,000 lines takes a minute or two.
#include "data/tables.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

#ifndef KORVANEL_BENCH_CACHE
#define KORVANEL_BENCH_CACHE "bench-cache"
#endif

namespace kvbench {

namespace detail {
inline QStringList pool(const QStringList &stems, const QStringList &suffixes)
{
    QStringList out;
    for (const QString &s : stems)
        for (const QString &x : suffixes)
            out << s + x;
    return out;
}
} // namespace detail

// Appends `records` order lines to an open production-line table, in one
// transaction.
inline void writeProductionLines(kv::RecordTable *table, int records)
{
    using detail::pool;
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

    kv::Transaction tx(table);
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

// The cache folder for generated data, under the build folder.
inline QString cacheFolder()
{
    return QDir::cleanPath(QStringLiteral(KORVANEL_BENCH_CACHE));
}

// A program folder whose lib/生产单库.edb holds `records` generated lines, kept
// between runs; made the program folder. Empty (and a message on stderr) when
// it cannot be built.
inline QString productionLineFolder(int records = 1000000)
{
    const QString folder = cacheFolder() + QStringLiteral("/production-lines-%1").arg(records);
    const QString stamp = folder + QStringLiteral("/complete");
    QDir(folder).mkpath(QStringLiteral("lib"));
    kv::paths::setProgramFolder(folder);
    const QString path = kv::paths::resolveDatabase(kv::tables::productionLineTable());
    // The stamp is written only after a build finished, so a run broken off
    // half way builds again.
    if (QFile::exists(stamp) && QFile::exists(path))
        return folder;
    QFile::remove(path);
    QFile::remove(kv::paths::companionOf(path));
    QString error;
    if (!kv::RecordTable::create(path, kv::tables::productionLineFields(), &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
        return {};
    }
    std::fprintf(stderr, "generating %d production lines in %s (kept for later runs)...\n", records,
                 qPrintable(path));
    {
        auto table = kv::RecordTable::open(path, &error);
        if (!table) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
            return {};
        }
        writeProductionLines(table.get(), records);
        if (table->recordCount() != records) {
            std::fprintf(stderr, "generated %d lines instead of %d\n", table->recordCount(), records);
            return {};
        }
    }
    QSaveFile done(stamp);
    if (!done.open(QIODevice::WriteOnly) || done.write("done\n") < 0 || !done.commit())
        return {};
    return folder;
}

} // namespace kvbench
