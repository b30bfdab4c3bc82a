// The production-order query and the statistics over a 1,000,000-line
// ProductionLineTable, each beside one SQL statement that computes the same
// result with the sqlite3 C API on the same file (its own connection), and
// the ratio; beside them one ordered pass over the whole table (what a walk
// through every record costs at least). Then the windows as a user waits for
// them: a press until the grid shows the result; the first query on a table
// without the program's indexes (a fresh copy each time), with the longest
// time the window took no events; the first write after that start-up build
// and after a start that built nothing (the damage check of a first write,
// with its longest time without events); and opening the query window while it
// still holds 60,000 and 240,000 results, against opening it empty.
// Every figure is the median of several runs.
//
//   bench_queries [records]
//
// Runs on a copy of the kept generated table (build/bench-cache), made once.
#include "benchdata.h"
#include "data/templates.h"
#include "data/queryresulttable.h"
#include "data/tables.h"
#include "data/session.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "platform/gui/units.h"
#include "platform/gui/workdialog.h"
#include "production/gui/lineindexdialog.h"
#include "production/orderqueries.h"
#include "production/queryreprint.h"
#include "production/gui/querywindow.h"
#include "production/gui/statisticswindow.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

using namespace kv;

namespace {

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The median of a few runs, in milliseconds.
double medianOf(const std::function<void()> &work, int runs = 7)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return runs % 2 ? ms[size_t(runs / 2)] : (ms[size_t(runs / 2 - 1)] + ms[size_t(runs / 2)]) / 2;
}

// The longest stretch without an event handled, while `work` runs: what a
// user sees as a window that does not answer.
class Stall {
public:
    Stall()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }
    double during(const std::function<void()> &work)
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
        work();
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    void tick()
    {
        m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
        m_since.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

QByteArray day(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8(); }

// One statement on its own read-only connection, with the long-text file
// attached as the record store attaches it.
class Sql {
public:
    explicit Sql(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        const QByteArray memo = "ATTACH DATABASE '" + QFile::encodeName(paths::companionOf(path)) + "' AS memo";
        sqlite3_exec(m_db, memo.constData(), nullptr, nullptr, nullptr);
    }
    ~Sql() { sqlite3_close(m_db); }

    // Runs the statement with text parameters; returns the rows and keeps
    // every column's bytes counted so nothing is optimised away.
    qint64 run(const char *sql, const QList<QByteArray> &params, qint64 *bytes = nullptr) const
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(m_db));
            return -1;
        }
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_text(s, i + 1, params[i].constData(), int(params[i].size()), SQLITE_STATIC);
        qint64 rows = 0, total = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                total += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                           sqlite3_column_bytes(s, c))
                             .size();
        }
        sqlite3_finalize(s);
        if (bytes)
            *bytes = total;
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The order's day without leading zeros, as the query writes it.
#define KV_DAY_TEXT \
    "CAST(substr(f1, 1, 4) AS INTEGER) || '年' || CAST(substr(f1, 6, 2) AS INTEGER) || '月' || " \
    "CAST(substr(f1, 9, 2) AS INTEGER) || '日'"

// Last lines in range, the next record found through the rowid (cost by the
// lines in range) or by a window over the whole table.
const char *const queryByNext =
    "SELECT " KV_DAY_TEXT ", f2, f4, printf('%.6g', f5), f12, f13 FROM kv_records AS r "
    "WHERE f1 BETWEEN ?1 AND ?2 AND coalesce(f2, '') IS NOT coalesce((SELECT n.f2 FROM kv_records AS n "
    "WHERE n.rowid > r.rowid ORDER BY n.rowid LIMIT 1), '') ORDER BY r.rowid";
const char *const queryByWindow =
    "SELECT " KV_DAY_TEXT ", f2, f4, printf('%.6g', f5), f12, f13 FROM (SELECT rowid AS id, f1, f2, f4, f5, f12, "
    "f13, coalesce(f2, '') IS NOT coalesce(lead(f2) OVER (ORDER BY rowid), '') AS last FROM kv_records) "
    "WHERE last AND f1 BETWEEN ?1 AND ?2 ORDER BY id";

const char *const totalsAllByWindow =
    "SELECT count(*) FILTER (WHERE last AND f5 IS NOT NULL), total(f5) FILTER (WHERE last AND f5 IS NOT NULL), "
    "count(*), total(CAST(f7 AS REAL)) FROM (SELECT f1, f5, f7, coalesce(f2, '') IS NOT "
    "coalesce(lead(f2) OVER (ORDER BY rowid), '') AS last FROM kv_records) WHERE f1 BETWEEN ?1 AND ?2";
const char *const totalsAllByNext =
    "SELECT count(*) FILTER (WHERE last AND f5 IS NOT NULL), total(f5) FILTER (WHERE last AND f5 IS NOT NULL), "
    "count(*), total(CAST(f7 AS REAL)) FROM (SELECT f5, f7, coalesce(f2, '') IS NOT coalesce((SELECT n.f2 FROM "
    "kv_records AS n WHERE n.rowid > r.rowid ORDER BY n.rowid LIMIT 1), '') AS last FROM kv_records AS r "
    "WHERE f1 BETWEEN ?1 AND ?2)";
const char *const totalsProductByWindow =
    "SELECT count(*) FILTER (WHERE last), total(f5) FILTER (WHERE last), count(*), total(CAST(f7 AS REAL)) "
    "FROM (SELECT f1, f4, f5, f7, coalesce(f2, '') IS NOT coalesce(lead(f2) OVER (ORDER BY rowid), '') AS last "
    "FROM kv_records) WHERE f4 = ?3 AND f1 BETWEEN ?1 AND ?2";
const char *const totalsProductByNext =
    "SELECT count(*) FILTER (WHERE last), total(f5) FILTER (WHERE last), count(*), total(CAST(f7 AS REAL)) "
    "FROM (SELECT f5, f7, coalesce(f2, '') IS NOT coalesce((SELECT n.f2 FROM kv_records AS n WHERE n.rowid > "
    "r.rowid ORDER BY n.rowid LIMIT 1), '') AS last FROM kv_records AS r WHERE f4 = ?3 AND f1 BETWEEN ?1 AND ?2)";
const char *const totalsMaterial =
    "SELECT total(CAST(f7 AS REAL)) FROM kv_records WHERE f9 = ?3 AND f1 BETWEEN ?1 AND ?2";
const char *const reprintSql =
    "SELECT f1, f2, f4, printf('%.6g', f5), f6, f7, f9, f11, f12, f13, f16, "
    "(SELECT text FROM memo.kv_memo WHERE rec = r.rowid AND field = 17), "
    "(SELECT text FROM memo.kv_memo WHERE rec = r.rowid AND field = 18), f19, f21, f22, f25 "
    "FROM kv_records AS r WHERE f2 = ?1 ORDER BY rowid";

// Every line in record order with the fields the query reads.
const char *const orderedPass = "SELECT f1, f2, f4, f5, f12, f13 FROM kv_records ORDER BY rowid";

void line(const char *what, double ms, double sqlMs, const char *how, qint64 rows)
{
    std::printf("%-34s %9.1f ms   SQL %9.1f ms (%s)   ratio %5.2f   %lld rows\n", what, ms, sqlMs, how, ms / sqlMs,
                rows);
}

// A program folder of our own beside the kept table (a copy of it, so the
// indexes the queries add stay out of the other benchmarks' file) with the
// shipped templates and an empty results table.
// `fresh`: the table is copied anew every time (without the indexes a
// query adds), in a folder of its own.
QString prepareFolder(int records, bool fresh = false)
{
    const QString lines = kvbench::productionLineFolder(records);
    if (lines.isEmpty())
        return {};
    const QString source = paths::resolveDatabase(tables::productionLineTable());
    const QString folder =
        kvbench::cacheFolder() + (fresh ? QStringLiteral("/queries-fresh-%1") : QStringLiteral("/queries-%1")).arg(records);
    const QString lib = folder + QStringLiteral("/lib");
    QDir().mkpath(lib);
    paths::setProgramFolder(folder);
    QDir::setCurrent(folder);
    const QString path = paths::resolveDatabase(tables::productionLineTable());
    const QString stamp = folder + QStringLiteral("/complete");
    if (fresh)
        QFile::remove(stamp);
    if (!QFile::exists(stamp)) {
        QFile::remove(path);
        QFile::remove(paths::companionOf(path));
        QFile::remove(lib + QStringLiteral("/查询库.edb"));
        QFile::remove(lib + QStringLiteral("/查询库.edt"));
        if (!QFile::copy(source, path) || !QFile::copy(paths::companionOf(source), paths::companionOf(path))
            || !RecordTable::create(lib + QStringLiteral("/查询库.edb"), tables::queryResultFields()))
            return {};
        QFile done(stamp);
        if (!done.open(QIODevice::WriteOnly))
            return {};
    }
    if (!templates::writeShippedTemplates(lib))
        return {};
    return folder;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program runs: a long check keeps a dialog painted.
    showLongChecks();
    int records = 1000000;
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).toInt() > 0)
        records = QString::fromLocal8Bit(argv[1]).toInt();
    if (prepareFolder(records).isEmpty())
        return 1;
    const QString path = paths::resolveDatabase(tables::productionLineTable());

    std::shared_ptr<RecordTable> lines = RecordTable::open(path);
    QElapsedTimer t;
    t.start();
    production::ensureLineIndexes(lines.get());
    std::printf("indexes ready in %.1f ms (made once per file)\n", t.nsecsElapsed() / 1e6);
    std::printf("files: %.0f MB + %.0f MB\n\n", QFileInfo(path).size() / 1e6,
                QFileInfo(paths::companionOf(path)).size() / 1e6);

    const Sql sql(path);
    {
        qint64 bytes = 0;
        const double pass = medianOf([&] { sql.run(orderedPass, {}, &bytes); });
        std::printf("reference: one ordered pass over every line, the query's fields %9.1f ms\n\n", pass);
    }
    const production::DayRange decade{QDate(2015, 1, 1), QDate(2024, 12, 31)};
    const production::DayRange month{QDate(2020, 6, 1), QDate(2020, 6, 30)};
    const QList<QByteArray> decadeDays{day(decade.first), day(decade.last)};
    const QList<QByteArray> monthDays{day(month.first), day(month.last)};

    auto bestSql = [&](std::initializer_list<std::pair<const char *, const char *>> statements,
                       const QList<QByteArray> &params, const char **how) {
        double fastest = 1e300;
        for (const auto &[name, statement] : statements) {
            const double ms = medianOf([&] { sql.run(statement, params); });
            if (ms < fastest) {
                fastest = ms;
                *how = name;
            }
        }
        return fastest;
    };

    const char *how = "";
    QVector<QueryResult> found;
    double ms = medianOf([&] { found = production::findOrders(lines.get(), decade); });
    double sqlMs = bestSql({{"next by rowid", queryByNext}, {"lead() window", queryByWindow}}, decadeDays, &how);
    line("query, ten years", ms, sqlMs, how, found.size());
    const qint64 sqlRows = sql.run(queryByNext, decadeDays);
    if (sqlRows != found.size())
        std::printf("  (SQL found %lld)\n", sqlRows);

    ms = medianOf([&] { found = production::findOrders(lines.get(), month); }, 5);
    sqlMs = bestSql({{"next by rowid", queryByNext}, {"lead() window", queryByWindow}}, monthDays, &how);
    line("query, one month", ms, sqlMs, how, found.size());

    production::Totals totals;
    ms = medianOf([&] { totals = production::totals(lines.get(), production::TotalsKind::AllProducts, {}, decade); });
    sqlMs = bestSql({{"lead() window", totalsAllByWindow}, {"next by rowid", totalsAllByNext}}, decadeDays, &how);
    line("totals, all products, ten years", ms, sqlMs, how, totals.lines);
    // The windows' statistics against the same SQL, kind by kind.
    double totalsSql[3] = {sqlMs, 0, 0};

    const QString product = QStringLiteral("PF-1010");
    QList<QByteArray> params = decadeDays;
    params << product.toUtf8();
    ms = medianOf([&] { totals = production::totals(lines.get(), production::TotalsKind::OneProduct, product, decade); });
    sqlMs = bestSql({{"lead() window", totalsProductByWindow}, {"next by rowid", totalsProductByNext}}, params, &how);
    line("totals, one product, ten years", ms, sqlMs, how, totals.lines);
    totalsSql[1] = sqlMs;

    const QString material = QStringLiteral("钛白粉 R-902");
    params = decadeDays;
    params << material.toUtf8();
    ms = medianOf([&] { totals = production::totals(lines.get(), production::TotalsKind::OneMaterial, material, decade); });
    sqlMs = bestSql({{"plain", totalsMaterial}}, params, &how);
    line("totals, one material, ten years", ms, sqlMs, how, 0);
    totalsSql[2] = sqlMs;

    const QString serial = found.isEmpty() ? QString() : found[found.size() / 2].serial;
    QVector<QStringList> order;
    ms = medianOf([&] { order = production::reprintLines(lines.get(), serial); }, 20);
    sqlMs = bestSql({{"by serial", reprintSql}}, {serial.toUtf8()}, &how);
    line("reprint, lines of one order", ms, sqlMs, how, order.size());
    {
        DataSource sheet(new GenericProvider);
        const double whole = medianOf(
            [&] {
                sheet.loadTemplate(QStringLiteral("lib\\生产单模板.grd"));
                production::fillOrderFromLines(sheet, production::reprintLines(lines.get(), serial),
                                               QStringLiteral("kg"));
            },
            20);
        std::printf("reprint with its template load    %9.2f ms\n", whole);
    }

    // The windows as the user waits: press, then the grid shows the result.
    std::printf("\n");
    session().login = {QStringLiteral("kg"), 2, QStringLiteral("bench")};
    session().rightsLevel = RightsLevel::Administrator;
    {
        auto *query = new QueryWindow;
        query->show();
        QCoreApplication::processEvents();
        auto *from = query->findChild<DateBox *>(QStringLiteral("日期框1"));
        auto *to = query->findChild<DateBox *>(QStringLiteral("日期框2"));
        auto *start = query->findChild<QPushButton *>(QStringLiteral("按钮1"));
        for (const auto &[name, range] : {std::pair{"query window, ten years", decade}, {"query window, one month", month}}) {
            from->setDate(range.first);
            to->setDate(range.last);
            const double shown = medianOf([&] {
                start->click();
                query->repaint();
                QCoreApplication::processEvents();
            });
            std::printf("%-34s %9.1f ms   (%d rows shown)\n", name, shown, query->results()->rows());
        }
        delete query;
    }
    {
        auto *stats = new StatisticsWindow;
        stats->show();
        QCoreApplication::processEvents();
        stats->findChild<DateBox *>(QStringLiteral("日期框1"))->setDate(decade.first);
        stats->findChild<DateBox *>(QStringLiteral("日期框2"))->setDate(decade.last);
        auto *kind = stats->findChild<ComboBox *>(QStringLiteral("组合框1"));
        auto *item = stats->findChild<EditBox *>(QStringLiteral("编辑框1"));
        auto *start = stats->findChild<QPushButton *>(QStringLiteral("按钮1"));
        const std::pair<int, QString> runs[] = {{0, QString()}, {1, product}, {2, material}};
        for (const auto &[index, text] : runs) {
            kind->setCurrentIndex(index);
            item->setText(text);
            const double shown = medianOf([&] {
                start->click();
                stats->repaint();
                QCoreApplication::processEvents();
            });
            std::printf("statistics window, %-15s %9.1f ms   SQL %9.1f ms   ratio %5.2f   (%s)\n",
                        qPrintable(kind->currentText().left(6)), shown, totalsSql[index], shown / totalsSql[index],
                        qPrintable(stats->sheet()->cell(5, 2)));
        }
        delete stats;
    }
    lines.reset();
    db::closeAll();

    // Opening the query window while it holds the results of an earlier
    // query (they go when it takes the focus), against opening it empty.
    std::printf("\n");
    {
        const QString resultsPath = QDir::current().filePath(QStringLiteral("lib/查询库.edb"));
        auto hold = [&](int count) {
            std::shared_ptr<RecordTable> table = RecordTable::open(resultsPath);
            QVector<QueryResult> results(count);
            for (int i = 0; i < count; ++i)
                results[i] = {QStringLiteral("2020年6月1日"), QStringLiteral("SCD-20200601%1").arg(i, 6, 10, QLatin1Char('0')),
                              QStringLiteral("PF-1010"), QStringLiteral("500"), QStringLiteral("华东化工有限公司"),
                              QStringLiteral("25   公斤/桶")};
            QueryResultTable(table.get()).replace(results);
        };
        auto open = [&](int held) {
            std::vector<double> runs;
            for (int run = 0; run < 5; ++run) {
                hold(held);
                db::closeAll();
                QElapsedTimer clock;
                clock.start();
                auto *query = new QueryWindow;
                query->show();
                query->repaint();
                QCoreApplication::processEvents();
                runs.push_back(clock.nsecsElapsed() / 1e6);
                delete query;
                db::closeAll();
                if (runs.back() > 5000) // before it was linear: once is enough
                    break;
            }
            std::sort(runs.begin(), runs.end());
            return runs[runs.size() / 2];
        };
        const double empty = open(0);
        std::printf("reference: open the query window, nothing held %9.1f ms\n", empty);
        for (const int held : {60000, 240000}) {
            const double took = open(held);
            std::printf("open the query window, %6d held  %9.1f ms   ratio %6.2f\n", held, took, took / empty);
        }
    }

    // The first query on a table without the program's indexes, on a fresh
    // copy each run: in the window's press (where a file without them turns
    // up after a restore), and at start-up (where the program makes them).
    std::printf("\n");
    {
        std::vector<double> press, pressStall, startUp, startUpStall, afterBuild, firstWrite, firstWriteStall;
        qint64 before = 0, after = 0;
        for (int run = 0; run < 3; ++run) {
            if (prepareFolder(records, true).isEmpty())
                return 1;
            const QString fresh = paths::resolveDatabase(tables::productionLineTable());
            if (production::hasLineIndexes(fresh))
                std::printf("(the fresh copy has the indexes already)\n");
            before = QFileInfo(fresh).size();
            auto *query = new QueryWindow;
            query->show();
            QCoreApplication::processEvents();
            query->findChild<DateBox *>(QStringLiteral("日期框1"))->setDate(decade.first);
            query->findChild<DateBox *>(QStringLiteral("日期框2"))->setDate(decade.last);
            auto *start = query->findChild<QPushButton *>(QStringLiteral("按钮1"));
            Stall stall;
            QElapsedTimer clock;
            pressStall.push_back(stall.during([&] {
                clock.start();
                start->click();
                query->repaint();
                QCoreApplication::processEvents();
                press.push_back(clock.nsecsElapsed() / 1e6);
            }));
            after = QFileInfo(fresh).size();
            delete query;
            db::closeAll();

            if (prepareFolder(records, true).isEmpty())
                return 1;
            startUpStall.push_back(stall.during([&] {
                clock.start();
                production::prepareLineIndexes(fresh);
                startUp.push_back(clock.nsecsElapsed() / 1e6);
            }));
            // The first order saved after that start: the build proved the
            // table, and the table was closed and opened again since.
            {
                auto table = RecordTable::open(fresh);
                clock.start();
                table->appendRecords(1);
                afterBuild.push_back(clock.nsecsElapsed() / 1e6);
                table->removeRecords(table->recordCount(), 1);
            }
            db::closeAll();

            // The first write of a start that built nothing: a file with the
            // indexes that this process has not proven (a copy of its own).
            const QString copy = fresh + QStringLiteral(".first.edb");
            QFile::remove(copy);
            QFile::remove(paths::companionOf(copy));
            if (!QFile::copy(fresh, copy) || !QFile::copy(paths::companionOf(fresh), paths::companionOf(copy)))
                return 1;
            {
                auto table = RecordTable::open(copy);
                firstWriteStall.push_back(stall.during([&] {
                    clock.start();
                    table->appendRecords(1);
                    firstWrite.push_back(clock.nsecsElapsed() / 1e6);
                }));
            }
            db::closeAll();
            QFile::remove(copy);
            QFile::remove(paths::companionOf(copy));
        }
        auto med = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double ref = medianOf([&] { sql.run(queryByNext, decadeDays); }, 3);
        std::printf("first query window press, no indexes %9.1f ms   longest without events %7.1f ms   "
                    "SQL with indexes %7.1f ms   ratio %5.2f\n",
                    med(press), med(pressStall), ref, med(press) / ref);
        std::printf("indexes made at start-up             %9.1f ms   longest without events %7.1f ms\n", med(startUp),
                    med(startUpStall));
        std::printf("first write after the start-up build %9.1f ms\n", med(afterBuild));
        std::printf("first write of a start without build %9.1f ms   longest without events %7.1f ms\n",
                    med(firstWrite), med(firstWriteStall));
        std::printf("file with the indexes: %.0f MB, without %.0f MB (+%.0f%%)\n", after / 1e6, before / 1e6,
                    100.0 * (after - before) / before);
    }
    std::printf("\npeak memory: %ld MB\n", peakMegabytes());
    return 0;
}
