// The formula workbench on a formula of 60 materials: choosing it (the
// masked copy rebuilt, the grid showing it and repainted) and "生产计算" on
// it (the grid's rounding pass, the amounts written, the labels, the repaint),
// each repeated to show the spread; then opening the code list of a catalogue
// of 5,020 records beside the same walk over SQL. Runs offscreen unless a
// platform is set.
#include "data/foldernames.h"
#include "app/mainwindow.h"
#include "data/session.h"
#include "benchsupport.h"
#include "data/tables.h"
#include "formulas/gui/workbenchhandlers.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "platform/gui/units.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <sqlite3.h>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Row count of the benchmark formula; main requires the formula data source to hold exactly this
// many rows after a formula is chosen.
constexpr int materials = 60;
constexpr int runs = 200;

// Creates the formula file and fills it inside one transaction, then appends one catalogue record
// in category "我的配方" with the code in column 2. It returns false only when the file cannot be
// created.
bool addFormula(const QString &code)
{
    if (!kv::RecordTable::create(kv::foldernames::formulaFilePath(code), kv::tables::formulaFields()))
        return false;
    kv::DataSource file(new kv::DatabaseProvider(kv::tables::formulaFile(code)));
    // The 600 setCell calls below go into this transaction and are committed together by commit().
    kv::Transaction transaction(file.databaseProvider()->table());
    file.appendRows(materials);
    for (int r = 1; r <= materials; ++r) {
        // 59 shares of 1.6 and one of 5.6: the formula sums to 100.
        const double share = r == materials ? 5.6 : 1.6;
        // Columns are name, price, share twice, padded code, and fixed texts. For r = 7 the price
        // is 8.25 and the code is "M-007".
        const QStringList row{QStringLiteral("原料%1").arg(r), kv::numberText(1.25 + r), kv::numberText(share),
                              kv::numberText(share), QStringLiteral("M-%1").arg(r, 3, 10, QLatin1Char('0')),
                              QStringLiteral("规格"), QStringLiteral("产地"), QStringLiteral("供应商"),
                              QStringLiteral("类型"), QString()};
        for (int c = 1; c <= row.size(); ++c)
            file.setCell(r, c, row[c - 1]);
    }
    transaction.commit();
    kv::DataSource catalog(new kv::DatabaseProvider(kv::tables::formulaCatalog()));
    catalog.appendRows(1);
    const QStringList record{QStringLiteral("我的配方"), code, QStringLiteral("指标"), QStringLiteral("工艺"),
                             QString(), QStringLiteral("六十种原料")};
    // catalog.rows() is the index of the row just appended, because rows count from 1.
    for (int c = 1; c <= record.size(); ++c)
        catalog.setCell(catalog.rows(), c, record[c - 1]);
    return true;
}

// Takes the vector by value and sorts it. Index size/2 picks the upper middle for even counts, so
// 200 runs give element 100. ms must not be empty.
void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s %7.2f ms min, %7.2f ms median, %7.2f ms max (%d runs)\n", what, ms.front(),
                ms[ms.size() / 2], ms.back(), int(ms.size()));
}

// Each call gets its own timer, so the setup around step() is not counted. Nanoseconds are divided
// by 1e6 to give milliseconds.
std::vector<double> timed(const std::function<void()> &step, int times = runs)
{
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

// Catalogue records of other categories and of the benchmark's own, so the
// catalogue holds 5,020 records as a works' catalogue grows to.
bool growCatalogue(int records)
{
    kv::DataSource catalog(new kv::DatabaseProvider(kv::tables::formulaCatalog()));
    QVector<QStringList> rows;
    // If the catalogue already holds `records` or more, add is zero or negative and nothing is
    // appended.
    const int add = records - catalog.rows();
    for (int i = 0; i < add; ++i) {
        // Every fourth generated record (i = 0, 4, 8, …) goes into "我的配方". For about 5,000 records
        // that gives over 1,000 codes, which main's check requires. The rest are spread over "类别0"
        // to "类别6".
        const QString category = i % 4 == 0 ? QStringLiteral("我的配方") : QStringLiteral("类别%1").arg(i % 7);
        rows.append({category, QStringLiteral("C-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("指标"),
                     QStringLiteral("工艺"), QString(), QStringLiteral("配方%1").arg(i)});
    }
    // All generated rows are written in one call rather than cell by cell.
    return catalog.databaseProvider()->table()->appendFilledRecords(rows);
}

// The same walk in one SELECT: every record's category and code in record
// order, the category's codes put at the head of the list.
QStringList codesOverSql(sqlite3 *db, const QString &category)
{
    QStringList codes;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT f1, f2 FROM kv_records ORDER BY rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString c = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                            sqlite3_column_bytes(st, 0));
        if (c == category)
            codes.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)),
                                           sqlite3_column_bytes(st, 1)));
    }
    sqlite3_finalize(st);
    // Rows were read in rowid order, so after the reverse the newest matching record comes first.
    // main compares this order item by item with the combo box.
    std::reverse(codes.begin(), codes.end());
    return codes;
}

// Same upper-middle rule as report; ms must not be empty.
double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Set only when unset or empty, so a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!kvbench::useSampleFolder(dir))
        return 1;
    const QString code = QStringLiteral("BENCH-60");
    if (!addFormula(code)) {
        std::fprintf(stderr, "cannot create the formula\n");
        return 1;
    }

    // These session values are set before the window is constructed and before any formula is
    // chosen.
    kv::session().rightsLevel = kv::RightsLevel::WithRights;
    kv::session().login.decimalPlaces = 2;
    kv::session().login.weightUnit = QStringLiteral("kg");
    kv::MainWindow window;
    window.show();
    // Lets the shown window handle its pending events before its children are looked up.
    QCoreApplication::processEvents();
    kv::MainUnits &u = window.units();
    auto *bench = window.findChild<kv::FormulaWorkbench *>(QStringLiteral("formulaWorkbench"));
    bench->fillFormulaList();
    const int index = u.配方组合框->findText(code);
    if (index < 0) {
        std::fprintf(stderr, "formula not listed\n");
        return 1;
    }

    // repaint() paints at once, so the painting cost falls inside the measured time.
    const auto choose = [&] {
        u.配方组合框->setCurrentIndex(index);
        bench->selectFormula();
        u.表格1->repaint();
    };
    const auto calculate = [&] {
        u.按钮10->setFocus();
        bench->calculateProduction();
        u.表格1->repaint();
    };
    // One untimed pass of each step before checking. Data source 3 must hold 60 rows, and the
    // label must read "60  条" with two spaces.
    choose();
    calculate();
    if (u.数据源3->rows() != materials || u.标签19->text() != QStringLiteral("60  条")) {
        std::fprintf(stderr, "unexpected result: %d rows, %s\n", u.数据源3->rows(), qPrintable(u.标签19->text()));
        return 1;
    }

    report("choose a formula of 60 materials:", timed(choose));
    report("\"生产计算\" on it:", timed(calculate));

    constexpr int catalogueRecords = 5020;
    // The window's catalogue data source has to see the appended records, so its row count must
    // equal 5,020.
    if (!growCatalogue(catalogueRecords) || u.数据源2->rows() != catalogueRecords) {
        std::fprintf(stderr, "cannot grow the catalogue\n");
        return 1;
    }
    // The category text is the same one the SQL walk filters on, because the two code lists are
    // compared below.
    u.类别组合框->setEditText(QStringLiteral("我的配方"));
    const auto openList = [&] { bench->fillFormulaList(); };
    // The SQL walk runs on the window's own catalogue connection, so both read the same data.
    sqlite3 *db = u.数据源2->table()->connection();
    QStringList overSql;
    const auto walkSql = [&] { overSql = codesOverSql(db, QStringLiteral("我的配方")); };
    openList();
    walkSql();
    QStringList listed;
    for (int i = 0; i < u.配方组合框->count(); ++i)
        listed.append(u.配方组合框->itemText(i));
    // The lists must match exactly, and at least 1,000 codes are needed for the timing to mean
    // something.
    if (listed != overSql || listed.size() < 1000) {
        std::fprintf(stderr, "the list differs from the SQL walk (%d and %d codes)\n", int(listed.size()),
                     int(overSql.size()));
        return 1;
    }
    // Pairs alternate, so both see the same state of the machine.
    std::vector<double> program, reference;
    // Sixty alternating single-run pairs; each side is timed once per pair.
    for (int i = 0; i < 60; ++i) {
        program.push_back(timed(openList, 1).front());
        reference.push_back(timed(walkSql, 1).front());
    }
    report("open the code list, 5,020 records:", program);
    report("reference: the same walk over SQL:", reference);
    // The ratio is taken from the two medians, so single outliers do not sway it.
    std::printf("%-44s %7.2f\n", "ratio (medians):", median(program) / median(reference));
    return 0;
}
