// Production orders: the hand-off from a calculation, the serial number, the
// sheet and its cells, saving the lines with the counter as one change, the
// close box, long formulas and the printed sheet.
#include "app/mainwindow.h"
#include "data/foldernames.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "production/gui/mainhandlers.h"
#include "production/ordersheet.h"
#include "production/orderstore.h"
#include "production/gui/pickinglistwindow.h"
#include "production/gui/productionorderwindow.h"
#include "production/serialnumber.h"
#include "productionsupport.h"
#include "testsupport.h"
#include "workbenchfixture.h"
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <optional>
#include <sqlite3.h>

using namespace kv;
using namespace Qt::StringLiterals;
using kvtest::Material;

namespace {

// How the store looks a serial number up in the saved lines, as SQLite plans it.
QString serialLookupPlan()
{
    // resolveDatabase gives the file behind the production-line table, and QFile::encodeName turns
    // that path into the bytes passed to sqlite3_open_v2.
    const QByteArray file = QFile::encodeName(paths::resolveDatabase(tables::productionLineTable()));
    sqlite3 *db = nullptr;
    QString plan;
    // The file is opened read-only, so the plan is asked for without touching the store. A file
    // that cannot be opened gives an empty plan, which makes the caller's contains check fail and
    // print that empty plan.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        // EXPLAIN QUERY PLAN returns one row per step of the lookup by field f2, with the step's
        // description in column 3. The descriptions are joined, and the caller looks in the result
        // for "INDEX kv_lines_serial".
        if (sqlite3_prepare_v2(db, "EXPLAIN QUERY PLAN SELECT 1 FROM kv_records WHERE f2 = ?1 LIMIT 1", -1, &s,
                               nullptr)
            == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 3)));
        // The statement is finalized even when prepare failed and left it null; sqlite3_finalize
        // of a null statement does nothing.
        sqlite3_finalize(s);
    }
    // The handle is closed even when the open failed, since sqlite3_open_v2 can hand back a handle
    // that still needs releasing on error. Closing null does nothing.
    sqlite3_close(db);
    return plan;
}

// Today's date as eight digits, for example 20260305, which is the middle part of every serial
// number the tests expect.
const QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

// Opens the production order and waits, up to qWaitFor's default five seconds, for a serial number
// to appear. A null window skips the wait, and a timeout is ignored, so the caller's own
// comparisons report an order that never got a number.
ProductionOrderWindow *openOrder(MainWindow &main)
{
    openProductionOrder(&main, main.units());
    auto *order = loadedWindow<ProductionOrderWindow>();
    if (order)
        (void)QTest::qWaitFor([order] { return !order->serialNumber().isEmpty(); });
    return order;
}

// Same as the picking-list helper: a missing button or a click that does not go through fails the
// test function, but returns only from this helper.
void click(QWidget *window, const char *button)
{
    QVERIFY(kvtest::clickUnit(window->findChild<QAbstractButton *>(QString::fromUtf8(button))));
}

// Counts the saved order lines. It returns −1 when the table cannot be opened, so that case is
// told apart from an empty table, which gives 0.
int savedLines()
{
    auto t = kvtest::openTable(tables::productionLineTable());
    return t ? t->recordCount() : -1;
}

// Reads one field of one saved line, with records and fields numbered from 1. The production-line
// table is opened anew on each call.
QString savedField(int record, int field)
{
    return kvtest::openTable(tables::productionLineTable())->cell(record, field);
}

} // namespace

class TestProductionOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // init and cleanup run around every test function and data row: a fresh session before, and no
    // loaded windows left after.
    void init() { resetSession(); }
    void cleanup() { kvtest::deleteLoadedWindows(); }

    // Both 按钮14 and 按钮12 are refused when nothing was calculated. They are also refused when PF-A
    // was calculated and PF-B was chosen afterwards, so choosing another formula voids the
    // calculation. Either way no order or picking window is loaded.
    void refusedWithoutCalculation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("newChoice");
        QTest::newRow("生产单, nothing calculated") << QStringLiteral("按钮14") << false;
        QTest::newRow("领料单, nothing calculated") << QStringLiteral("按钮12") << false;
        QTest::newRow("生产单, other formula chosen after a calculation") << QStringLiteral("按钮14") << true;
        QTest::newRow("领料单, other formula chosen after a calculation") << QStringLiteral("按钮12") << true;
    }
    void refusedWithoutCalculation()
    {
        QFETCH(QString, button);
        QFETCH(bool, newChoice);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::login();
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-A"), kvtest::threeMaterials);
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-B"), kvtest::threeMaterials);
        kvtest::Main m;
        QVERIFY(m.active);
        if (newChoice) {
            m.choose(QStringLiteral("PF-A"));
            m.click(m.u().按钮10);
            // 标签13 shows the calculated code once 按钮10 has run. This proves that the calculation
            // existed before PF-B is chosen.
            QCOMPARE(m.u().标签13->text(), QStringLiteral("PF-A"));
            m.choose(QStringLiteral("PF-B"));
        }
        m.click(m.window->findChild<QPushButton *>(button));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("还未进行计算！")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        QVERIFY(!loadedWindow<ProductionOrderWindow>());
        QVERIFY(!loadedWindow<PickingListWindow>());
    }

    // A real calculation with a loss: the order lists quantity × share / 100,
    // while the main window's grid carries the amounts with the loss.
    void orderAmountsLeaveOutTheLoss()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-A"), kvtest::threeMaterials,
                           QStringLiteral("外墙涂料"));
        kvtest::Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-A"));
        // The quantity is 200, and 编辑框7 gets 2.
        m.u().编辑框10->setText(QStringLiteral("200"));
        m.u().编辑框7->setText(QStringLiteral("2"));
        m.click(m.u().按钮10);
        // The main grid carries the amount raised by 2%: 200 × 40 / 100 = 80, and 80 × 1.02 =
        // 81.6.
        QCOMPARE(m.u().数据源3->cell(1, 4), QStringLiteral("81.6"));
        m.click(m.u().按钮14);
        auto *order = loadedWindow<ProductionOrderWindow>();
        QVERIFY(order);
        QTRY_VERIFY(!order->serialNumber().isEmpty());
        const DataSource *sheet = order->orderSheet();
        QCOMPARE(cellText(*sheet, ordercells::formulaCode), QStringLiteral("PF-A"));
        QCOMPARE(cellText(*sheet, ordercells::formulaName), QStringLiteral("外墙涂料"));
        QCOMPARE(cellText(*sheet, ordercells::specification), QStringLiteral("外墙涂料 指标"));
        QCOMPARE(cellText(*sheet, ordercells::process), QStringLiteral("外墙涂料 工艺"));
        QCOMPARE(cellText(*sheet, ordercells::quantity), QStringLiteral("200kg"));
        // The order shows the plain amounts. 200 kg at the shares 40, 25 and 35 gives 80, 50 and
        // 70.
        const QStringList amounts{QStringLiteral("80"), QStringLiteral("50"), QStringLiteral("70")};
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(cellText(*sheet, lineCell(ordercells::lines, k, ordercells::amountColumn)), amounts[k - 1]);
        QVERIFY(boxes.shown.isEmpty());
    }

    // The order takes the calculated formula's name and texts from its
    // catalogue record: not the record the code list's walk left current,
    // and with what was typed into the information panel stored first.
    void orderTakesTheCalculatedFormulasTexts_data()
    {
        QTest::addColumn<bool>("openList");
        QTest::addColumn<QString>("typedName");
        QTest::newRow("code list opened without a choice") << true << QString();
        QTest::newRow("name typed into the panel") << false << QStringLiteral("Exterior");
    }
    // The order must show PF-A's catalogue texts even though PF-B is also in the catalogue. In the
    // typed row, the name from the panel must win over the catalogue name, both on the sheet and
    // in the saved lines.
    void orderTakesTheCalculatedFormulasTexts()
    {
        QFETCH(bool, openList);
        QFETCH(QString, typedName);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        session().rightsLevel = RightsLevel::WithRights;
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-A"), kvtest::threeMaterials,
                           QStringLiteral("外墙涂料"));
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-B"), kvtest::threeMaterials,
                           QStringLiteral("内墙涂料"));
        kvtest::Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-A"));
        // In the typed row, 按钮7 is pressed, then 编辑框8's whole text is selected and replaced with
        // the row's name, all before 按钮10 calculates.
        if (!typedName.isEmpty()) {
            m.unlock();
            m.click(m.u().按钮7);
            QVERIFY(kvtest::clickUnit(m.u().编辑框8));
            m.u().编辑框8->selectAll();
            QTest::keyClicks(m.u().编辑框8, typedName);
        }
        m.click(m.u().按钮10);
        // The code list's popup is shown and hidden with no choice made, and the event loop is
        // settled, after the calculation and before the order opens.
        if (openList) {
            m.u().配方组合框->showPopup();
            m.u().配方组合框->hidePopup();
            m.settle();
        }
        m.click(m.u().按钮14);
        auto *order = loadedWindow<ProductionOrderWindow>();
        QVERIFY(order);
        QTRY_VERIFY(!order->serialNumber().isEmpty());
        // The formula-name cell expects the typed name when there is one and the catalogue name
        // otherwise. Specification and process are PF-A's catalogue texts in both rows.
        const QString name = typedName.isEmpty() ? QStringLiteral("外墙涂料") : typedName;
        const DataSource *sheet = order->orderSheet();
        QCOMPARE(cellText(*sheet, ordercells::formulaCode), QStringLiteral("PF-A"));
        QCOMPARE(cellText(*sheet, ordercells::formulaName), name);
        QCOMPARE(cellText(*sheet, ordercells::specification), QStringLiteral("外墙涂料 指标"));
        QCOMPARE(cellText(*sheet, ordercells::process), QStringLiteral("外墙涂料 工艺"));
        // After confirming, the first saved line carries the formula name in field 25, the
        // specification in field 17 and the process in field 18.
        click(order, "按钮1");
        QCOMPARE(savedField(1, 25), name);
        QCOMPARE(savedField(1, 17), QStringLiteral("外墙涂料 指标"));
        QCOMPARE(savedField(1, 18), QStringLiteral("外墙涂料 工艺"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Everything of the formula travels with the calculation: a formula
    // deleted after it was calculated still gives its order the texts and
    // lines it was calculated with, and they are stored.
    void deletedFormulaKeepsItsOrder()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        session().rightsLevel = RightsLevel::WithRights;
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-A"), kvtest::threeMaterials,
                           QStringLiteral("外墙涂料"));
        kvtest::Main m;
        QVERIFY(m.active);
        m.unlock();
        m.choose(QStringLiteral("PF-A"));
        m.click(m.u().按钮10);
        // 按钮15 asks for confirmation before deleting. After it, the formula's file is gone, but
        // 标签13 still shows PF-A as the calculated code.
        m.click(m.u().按钮15);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("删除配方是不可恢复！还要继续吗？")});
        QVERIFY(!QFile::exists(foldernames::formulaFilePath(QStringLiteral("PF-A"))));
        QCOMPARE(m.u().标签13->text(), QStringLiteral("PF-A"));
        m.click(m.u().按钮14);
        auto *order = loadedWindow<ProductionOrderWindow>();
        QVERIFY(order);
        QTRY_VERIFY(!order->serialNumber().isEmpty());
        const DataSource *sheet = order->orderSheet();
        QCOMPARE(cellText(*sheet, ordercells::formulaName), QStringLiteral("外墙涂料"));
        QCOMPARE(cellText(*sheet, ordercells::specification), QStringLiteral("外墙涂料 指标"));
        QCOMPARE(cellText(*sheet, ordercells::process), QStringLiteral("外墙涂料 工艺"));
        // The order still has PF-A's three lines, taken from the calculation rather than from the
        // deleted file.
        QCOMPARE(order->orderLayout().lineCount(), 3);
        QCOMPARE(cellText(*sheet, lineCell(ordercells::lines, 1, ordercells::nameColumn)), kvtest::threeMaterials[0][0]);
        click(order, "按钮1");
        QCOMPARE(savedLines(), 3);
        QCOMPARE(savedField(1, 25), QStringLiteral("外墙涂料"));
        QCOMPARE(savedField(3, 17), QStringLiteral("外墙涂料 指标"));
        // The first line's amount, 40, is saved in field 7. Field 17 of the third line shows that
        // every line gets the specification.
        QCOMPARE(savedField(1, 7), QStringLiteral("40"));
        // The deletion's confirmation is the only box; saving the order adds none.
        QCOMPARE(boxes.shown.size(), 1);
    }

    // A new calculation reaches an order that stands, also one with the same
    // code and quantity: its lines are those calculated, and confirming
    // stores them.
    void recalculationRebuildsStandingOrder()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        session().rightsLevel = RightsLevel::WithRights;
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-A"), kvtest::threeMaterials);
        kvtest::Main m;
        QVERIFY(m.active);
        m.unlock();
        m.choose(QStringLiteral("PF-A"));
        m.click(m.u().按钮10);
        m.click(m.u().按钮14);
        auto *order = loadedWindow<ProductionOrderWindow>();
        QVERIFY(order);
        QTRY_VERIFY(order->isActiveWindow());
        const DataSource *sheet = order->orderSheet();
        // The sheet pointer is taken once, before the recalculation, so the test also requires
        // that the standing window refills the same sheet rather than replacing it.
        auto amount = [&](int k) { return cellText(*sheet, lineCell(ordercells::lines, k, ordercells::amountColumn)); };
        QCOMPARE(amount(1), QStringLiteral("40"));
        QCOMPARE(amount(2), QStringLiteral("25"));

        m.settle();
        // The grid's first two shares become 30 and 35 before 按钮10 calculates again, and the
        // grid's first amount then reads 30. 按钮14 must bring the already open order to 30 and 35.
        m.typeIntoCell(1, 3, QStringLiteral("30"));
        m.typeIntoCell(2, 3, QStringLiteral("35"));
        m.click(m.u().按钮10);
        QCOMPARE(m.u().数据源3->cell(1, 4), QStringLiteral("30"));
        m.click(m.u().按钮14);
        QTRY_VERIFY(order->isActiveWindow());
        QCOMPARE(amount(1), QStringLiteral("30"));
        QCOMPARE(amount(2), QStringLiteral("35"));
        click(order, "按钮1");
        QCOMPARE(savedLines(), 3);
        QCOMPARE(savedField(1, 7), QStringLiteral("30"));
        QCOMPARE(savedField(2, 7), QStringLiteral("35"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // The number an order is stored under is the one the settings give when
    // it is confirmed, and the sheet shows it whenever it is shown: settings
    // changed while an order stands (as the settings window stores them)
    // renumber it, and the counter goes on from theirs.
    void serialFollowsChangedSettings_data()
    {
        QTest::addColumn<bool>("comeBack");
        QTest::newRow("back to the order, then confirm") << true;
        QTest::newRow("confirm without coming back") << false;
    }
    // A counter of 000009 under prefix SCD- first gives SCD-<today>000009. The settings are then
    // changed to XYZ- with 000100 while the order stands.
    void serialFollowsChangedSettings()
    {
        QFETCH(bool, comeBack);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::setCounter(QStringLiteral("SCD-"), QStringLiteral("000009"));
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(2));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        ProductionOrderWindow *order = openOrder(main);
        QCOMPARE(order->serialNumber(), QStringLiteral("SCD-") + today() + QStringLiteral("000009"));
        // The main window is activated first, so the order is not the active window while its
        // settings change.
        main.activateWindow();
        QTRY_VERIFY(main.isActiveWindow());
        kvtest::setCounter(QStringLiteral("XYZ-"), QStringLiteral("000100"));
        // For example SCD-20260305000009 becomes XYZ-20260305000100. The lines must be saved under
        // this number whether or not the order is shown again.
        const QString serial = QStringLiteral("XYZ-") + today() + QStringLiteral("000100");
        if (comeBack) {
            // Reopening returns the same window. Its serial, its 流水号 cell and 编辑框1 all show the
            // new number.
            QCOMPARE(openOrder(main), order);
            QTRY_VERIFY(order->isActiveWindow());
            QCOMPARE(order->serialNumber(), serial);
            QCOMPARE(cellText(*order->orderSheet(), ordercells::serial), QStringLiteral("流水号：") + serial);
            QCOMPARE(order->findChild<EditBox *>(QStringLiteral("编辑框1"))->text(), serial);
        }
        click(order, "按钮1");
        QCOMPARE(savedLines(), 2);
        QCOMPARE(savedField(1, 2), serial);
        // The counter goes on from the new settings: 000100 is used, so 000101 is stored.
        QCOMPARE(kvtest::storedCounter(), QStringLiteral("000101"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Confirming stores the counter after the one used. 000009 → 000010. 999999 → 1000000, growing
    // to seven digits rather than wrapping. A counter that is no number, "abc", still appears as
    // written in the serial, SCD-<today>abc, and the next stored counter is 000001.
    void serialNumberAndCounter_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("stored");
        QTest::newRow("000009") << QStringLiteral("000009") << QStringLiteral("000010");
        QTest::newRow("largest six digits") << QStringLiteral("999999") << QStringLiteral("1000000");
        QTest::newRow("no number") << QStringLiteral("abc") << QStringLiteral("000001");
    }
    void serialNumberAndCounter()
    {
        QFETCH(QString, counter);
        QFETCH(QString, stored);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(2));
        kvtest::setCounter(QStringLiteral("SCD-"), counter);
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        ProductionOrderWindow *order = openOrder(main);
        const QString serial = QStringLiteral("SCD-") + today() + counter;
        QCOMPARE(order->serialNumber(), serial);
        QCOMPARE(order->findChild<EditBox *>(QStringLiteral("编辑框1"))->text(), serial);
        QCOMPARE(cellText(*order->orderSheet(), ordercells::serial), QStringLiteral("流水号：") + serial);

        // After 按钮1, both lines carry the serial in field 2, one preview titled "生产单 " plus the
        // serial opens, and the window hides.
        click(order, "按钮1");
        QCOMPARE(kvtest::storedCounter(), stored);
        QCOMPARE(savedField(1, 2), serial);
        QCOMPARE(savedField(2, 2), serial);
        QCOMPARE(previews.count, 1);
        QCOMPARE(previews.jobName, QStringLiteral("生产单 ") + serial);
        QVERIFY(!order->isVisible());
        QVERIFY(boxes.shown.isEmpty());

        // The next order carries the next number.
        openProductionOrder(&main, main.units());
        // The hidden window is reused for the next order, and its serial is polled until it shows
        // the stored counter.
        QTRY_COMPARE(order->serialNumber(), QStringLiteral("SCD-") + today() + stored);
    }

    void dateCellsWithoutLeadingZeros()
    {
        kvtest::DataFolder folder;
        const QDate march5(2026, 3, 5);
        // The serial is prefix, then date as yyyyMMdd, then counter: SCD-, 20260305 and 000001.
        QCOMPARE(production::serialNumber(QStringLiteral("SCD-"), march5, QStringLiteral("000001")),
                 QStringLiteral("SCD-20260305000001"));

        CalculationHandoff handoff;
        // Only the two date fields of the hand-off are set. The sheet is filled straight from the
        // template, without any window.
        handoff.orderDateText = spacedDateText(march5);
        handoff.supplyDate = QDateTime(march5, QTime(0, 0));
        DataSource sheet(new GenericProvider);
        QVERIFY(sheet.loadTemplate(QStringLiteral("lib\\生产单模板.grd")));
        production::fillOrderSheet(sheet, handoff, {QStringLiteral("kg"), 2, QString()}, QStringLiteral("SCD-20260305000001"));
        // Neither date pads the month or day. The order date has spaces around its parts and a
        // trailing space, while the supply date has none.
        QCOMPARE(cellText(sheet, ordercells::orderDate), QStringLiteral("2026 年 3 月 5 日 "));
        QCOMPARE(cellText(sheet, ordercells::supplyDate), QStringLiteral("2026年3月5日"));
    }

    // Line amounts are rounded to the login's places, and the quantity text to two. 100 × 33.333 /
    // 100 = 33.333 gives 33.33, or 33 with no places. 2345.6789 in single precision is
    // 2345.67895…, and 10% of it is 234.568, which gives 234.57 with the quantity shown as
    // 2345.68. 2.675 is rounded half away from zero to 2.68.
    void amountsAndQuantity_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("share");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("quantityText");
        QTest::newRow("100 × 33.333%, two places") << "100" << "33.333" << 2 << "33.33" << "100";
        QTest::newRow("100 × 33.333%, no places") << "100" << "33.333" << 0 << "33" << "100";
        // 2345.6789 in single precision is 2345.67895..., a tenth of it 234.568.
        QTest::newRow("2345.6789 × 10%") << "2345.6789" << "10" << 2 << "234.57" << "2345.68";
        QTest::newRow("halves away from zero") << "100" << "2.675" << 2 << "2.68" << "100";
    }
    void amountsAndQuantity()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, share);
        QFETCH(int, places);
        QFETCH(QString, amount);
        QFETCH(QString, quantityText);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        // The row's number of places is passed to login.
        kvtest::login(places);
        kvtest::writeFormula(QStringLiteral("F1"), {{QStringLiteral("钛白粉"), share, QStringLiteral("TB-101")}});
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"), quantity);
        ProductionOrderWindow *order = openOrder(main);
        DataSource *sheet = order->orderSheet();
        QCOMPARE(cellText(*sheet, lineCell(ordercells::lines, 1, ordercells::nameColumn)), QStringLiteral("钛白粉"));
        QCOMPARE(cellText(*sheet, lineCell(ordercells::lines, 1, ordercells::amountColumn)), amount);
        // The quantity cell and the total cell both show the rounded quantity with kg appended.
        QCOMPARE(cellText(*sheet, ordercells::quantity), quantityText + QStringLiteral("kg"));
        QCOMPARE(cellText(*sheet, ordercells::total), quantityText + QStringLiteral("kg"));
        click(order, "按钮1");
        // Saved field 5 holds the quantity text without its unit, and field 7 the rounded amount.
        QCOMPARE(savedField(1, 5), quantityText);
        QCOMPARE(savedField(1, 7), amount);
    }

    // Every field of a saved line, as the query and the statistics read it.
    void savedOrderReadBack_data()
    {
        // Expected saved fields for a 250 kg order of 钛白粉 40 and 去离子水 60, whose two amounts are
        // 100 and 150. Fields 11, 13, 16 and 22 come from cells typed on the sheet. Field 13 gets
        // the typed 25 with "   公斤/桶" appended.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        const QString serial = QStringLiteral("SCD-") + today() + QStringLiteral("000001");
        QTest::newRow("1 date") << 1 << dateText(QDate::currentDate());
        QTest::newRow("2 serial") << 2 << serial;
        QTest::newRow("3 customer") << 3 << QStringLiteral("华东建材有限公司");
        QTest::newRow("4 code") << 4 << QStringLiteral("F1");
        QTest::newRow("5 quantity") << 5 << QStringLiteral("250");
        QTest::newRow("6 weight unit") << 6 << QStringLiteral("kg");
        QTest::newRow("7 amount") << 7 << QStringLiteral("100");
        QTest::newRow("8 untouched") << 8 << QString();
        QTest::newRow("9 material") << 9 << QStringLiteral("钛白粉");
        QTest::newRow("11 header (2,7)") << 11 << QStringLiteral("DD-2026-17");
        QTest::newRow("12 customer") << 12 << QStringLiteral("华东建材有限公司");
        QTest::newRow("13 packaging") << 13 << QStringLiteral("25   公斤/桶");
        QTest::newRow("16 header (3,7)") << 16 << QStringLiteral("王经理");
        QTest::newRow("17 specification") << 17 << QStringLiteral("粘度 800～1500 mPa·s");
        QTest::newRow("18 process") << 18 << QStringLiteral("低速搅拌后高速分散");
        QTest::newRow("19 supply date") << 19 << QStringLiteral("2026年4月30日");
        QTest::newRow("21 operator") << 21 << QStringLiteral("张三");
        QTest::newRow("22 footer (31,5)") << 22 << QStringLiteral("李四");
        QTest::newRow("25 formula name") << 25 << QStringLiteral("内墙乳胶漆");
    }
    void savedOrderReadBack()
    {
        QFETCH(int, field);
        QFETCH(QString, expected);
        kvtest::DataFolder folder(true);
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), {{QStringLiteral("钛白粉"), QStringLiteral("40"), {}},
                                                    {QStringLiteral("去离子水"), QStringLiteral("60"), {}}});
        MainWindow main;
        main.show();
        // The date box's 2026-04-30 becomes the supply date 2026年4月30日 in field 19.
        main.units().日期框1->setDateTime(QDateTime(QDate(2026, 4, 30), QTime(9, 0)));
        chooseCustomer(main.units(), 0);
        kvtest::calculated(main, QStringLiteral("F1"), QStringLiteral("250"));
        ProductionOrderWindow *order = openOrder(main);
        DataSource *sheet = order->orderSheet();
        // Types through the sheet's model. SheetCell rows and columns count from 1, and model
        // indexes from 0, hence the −1 on both.
        auto type = [sheet](SheetCell cell, const QString &text) {
            QVERIFY(sheet->setData(sheet->index(cell.row - 1, cell.column - 1), text, Qt::EditRole));
        };
        type(ordercells::orderNumber, QStringLiteral("DD-2026-17"));
        type(ordercells::contact, QStringLiteral("王经理"));
        type(ordercells::perBarrel, QStringLiteral("25"));
        type(ordercells::checkedBy, QStringLiteral("李四"));
        // Both lines must carry every field alike, except the amount in field 7 (100 then 150) and
        // the material in field 9.
        click(order, "按钮1");
        QCOMPARE(savedLines(), 2);
        QCOMPARE(savedField(1, field), expected);
        if (field == 7 || field == 9)
            QCOMPARE(savedField(2, field), field == 7 ? QStringLiteral("150") : QStringLiteral("去离子水"));
        else
            QCOMPARE(savedField(2, field), expected);
    }

    // The whole way through the main window: a customer picked, the order
    // confirmed with another customer typed in, then the picking list.
    void customerTypedIntoOrder()
    {
        kvtest::DataFolder folder(true);
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-001"));
        // Customer index 1 of 组合框2 shows as 金鹏装饰工程公司 on the order.
        m.pick(m.u().组合框2, 1);
        m.click(m.u().按钮10);
        m.click(m.u().按钮14);
        auto *order = loadedWindow<ProductionOrderWindow>();
        QVERIFY(order);
        QTRY_VERIFY(!order->serialNumber().isEmpty());
        DataSource *sheet = order->orderSheet();
        QCOMPARE(cellText(*sheet, ordercells::customer), QStringLiteral("金鹏装饰工程公司"));
        // The customer cell is overwritten on the sheet before confirming. The typed name must
        // reach field 3 of the first line, field 12 of the last line, and the session's hand-off.
        sheet->setData(sheet->index(ordercells::customer.row - 1, ordercells::customer.column - 1), QStringLiteral("新客户"),
                       Qt::EditRole);
        click(order, "按钮1");
        QVERIFY(savedLines() > 0);
        QCOMPARE(savedField(1, 3), QStringLiteral("新客户"));
        QCOMPARE(savedField(savedLines(), 12), QStringLiteral("新客户"));
        QCOMPARE(session().handoff.customerName, QStringLiteral("新客户"));

        // The picking list opened afterwards takes its customer from that hand-off, so it shows
        // the name typed on the order.
        m.click(m.u().按钮12);
        auto *picking = loadedWindow<PickingListWindow>();
        QVERIFY(picking);
        QTRY_COMPARE(cellText(*picking->pickingSheet(), pickingcells::customer), QStringLiteral("新客户"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Cells typed on the order stay until it is confirmed: coming back from a
    // preview, a message box or another window keeps them, and they are
    // stored. A new calculation asked for with "生产单" rebuilds the order.
    void typedCellsKeptUntilConfirmed_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("kept");
        QTest::newRow("print preview") << QStringLiteral("preview") << true;
        QTest::newRow("message box") << QStringLiteral("message") << true;
        QTest::newRow("main window and back") << QStringLiteral("main") << true;
        QTest::newRow("another calculation") << QStringLiteral("calculation") << false;
    }
    // Four cells are typed on the open order, then something comes in between. The test checks
    // whether the typed texts and the first amount survived, and in the kept rows whether both
    // saved lines carry them.
    void typedCellsKeptUntilConfirmed()
    {
        QFETCH(QString, between);
        QFETCH(bool, kept);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(2));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        ProductionOrderWindow *order = openOrder(main);
        QTRY_VERIFY(order->isActiveWindow());
        DataSource *sheet = order->orderSheet();
        // Each entry pairs a typed cell with the field it is saved to and the text saved there.
        // Only perBarrel is saved changed, 25 becoming "25   公斤/桶".
        const struct {
            SheetCell cell;
            QString typed;
            int field;
            QString stored;
        } typed[] = {{ordercells::orderNumber, QStringLiteral("DD-88"), 11, QStringLiteral("DD-88")},
                     {ordercells::contact, QStringLiteral("王经理"), 16, QStringLiteral("王经理")},
                     {ordercells::perBarrel, QStringLiteral("25"), 13, QStringLiteral("25   公斤/桶")},
                     {ordercells::checkedBy, QStringLiteral("李工"), 22, QStringLiteral("李工")}};
        for (const auto &t : typed)
            sheet->setData(sheet->index(t.cell.row - 1, t.cell.column - 1), t.typed, Qt::EditRole);

        // The offscreen platform activates no window when a box or a preview
        // closes: the activation is sent as the window system sends it.
        QEvent activation(QEvent::WindowActivate);
        if (between == u"preview"_s) {
            click(order, "按钮3");
            QCOMPARE(previews.count, 1);
            QApplication::sendEvent(order, &activation);
        } else if (between == u"message"_s) {
            // A fault that refuses every step makes 按钮1 fail with its not-saved box. The fault is
            // then removed so the later confirmation can save.
            order->setSaveFault([](production::SaveStep, int) { return false; });
            click(order, "按钮1");
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("生产单没有保存，单据资料和流水号都未改变！")});
            order->setSaveFault({});
            QApplication::sendEvent(order, &activation);
        } else if (between == u"main"_s) {
            main.activateWindow();
            QTRY_VERIFY(main.isActiveWindow());
            order->activateWindow();
            QTRY_VERIFY(order->isActiveWindow());
        } else {
            // The calculation row recalculates at 200 kg. openOrder must return the same window,
            // rebuilt.
            main.activateWindow();
            QTRY_VERIFY(main.isActiveWindow());
            kvtest::calculated(main, QStringLiteral("F1"), QStringLiteral("200"));
            QCOMPARE(openOrder(main), order);
            QTRY_VERIFY(order->isActiveWindow());
        }
        // In the three kept rows every typed cell is unchanged, and in the recalculation row none
        // is. The first amount tells the calculations apart: 50 at the first quantity, 100 at 200
        // kg.
        for (const auto &t : typed)
            QCOMPARE(sheet->cell(t.cell.row, t.cell.column) == t.typed, kept);
        QCOMPARE(cellText(*sheet, lineCell(ordercells::lines, 1, ordercells::amountColumn)),
                 kept ? QStringLiteral("50") : QStringLiteral("100"));
        if (!kept)
            return;
        // The typed texts must be stored in both saved lines.
        click(order, "按钮1");
        QCOMPARE(savedLines(), 2);
        for (const auto &t : typed)
            for (int line = 1; line <= 2; ++line)
                QCOMPARE(savedField(line, t.field), t.stored);
    }

    // An order whose lines a later formula choice emptied is refused: no
    // number is used, nothing is stored or previewed.
    void emptiedOrderRefused()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-A"), kvtest::threeMaterials);
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-B"), kvtest::threeMaterials);
        kvtest::Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-A"));
        m.click(m.u().按钮10);
        m.click(m.u().按钮14);
        auto *order = loadedWindow<ProductionOrderWindow>();
        QVERIFY(order);
        QTRY_VERIFY(!order->serialNumber().isEmpty());
        // The serial shown before the refusal must still be the order's serial after it.
        const QString serial = order->serialNumber();
        QCOMPARE(cellText(*order->orderSheet(), lineCell(ordercells::lines, 1, ordercells::nameColumn)),
                 kvtest::threeMaterials[0][0]);
        // Choosing PF-B after the order stands, and then activating the order again, empties its
        // first line.
        m.choose(QStringLiteral("PF-B"));
        order->activateWindow();
        QTRY_VERIFY(order->isActiveWindow());
        QCOMPARE(cellText(*order->orderSheet(), lineCell(ordercells::lines, 1, ordercells::nameColumn)), QString());
        // Confirming an order with no lines is refused with an error box. Nothing is saved, the
        // counter stays at 000001, there is no preview, and the window stays open under the same
        // serial.
        click(order, "按钮1");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("生产单没有原料，不能保存！")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        QCOMPARE(savedLines(), 0);
        QCOMPARE(kvtest::storedCounter(), QStringLiteral("000001"));
        QCOMPARE(previews.count, 0);
        QVERIFY(order->isVisible());
        QCOMPARE(order->serialNumber(), serial);
    }

    // Saving while another program holds the order table waits once, under
    // a dialog that names the table and can be cancelled: a hold that ends
    // meanwhile lets the order be saved; one the user stops waiting for is
    // said as such, and nothing is saved or numbered.
    void heldTableWaitedForWithASignOfLife_data()
    {
        QTest::addColumn<bool>("holdEnds");
        QTest::newRow("hold ends during the wait") << true;
        QTest::newRow("wait cancelled") << false;
    }
    void heldTableWaitedForWithASignOfLife()
    {
        QFETCH(bool, holdEnds);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(2));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        ProductionOrderWindow *order = openOrder(main);
        const QString serial = order->serialNumber();
        // The hold is placed on the database file behind the production-line table after the order
        // has its serial, and ok() asserts that it took effect.
        std::optional<kvtest::ReadFault> hold;
        hold.emplace(paths::resolveDatabase(tables::productionLineTable()), kvtest::ReadFault::Held);
        QVERIFY(hold->ok());
        QString label;
        // What the user sees while the save waits, then what ends the wait.
        QTimer::singleShot(300, order, [&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (dialog)
                label = dialog->labelText();
            if (holdEnds)
                hold.reset();
            else if (dialog)
                QVERIFY(kvtest::clickUnit(dialog->findChild<QPushButton *>()));
        });
        // The click returns only after the wait has ended one way or the other, so the label has
        // been recorded by then.
        click(order, "按钮1");
        QCOMPARE(label, QStringLiteral("生产单库正被其他程序使用，正在等待……"));
        // When the hold ends during the wait, the order saves both lines with no box and opens its
        // one preview.
        if (holdEnds) {
            QCOMPARE(boxes.texts(), QStringList());
            QCOMPARE(savedLines(), 2);
            QCOMPARE(previews.count, 1);
            return;
        }
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("生产单没有保存：生产单库正被其他程序使用，单据资料和流水号都未改变！")});
        // The hold is ended before the table is read back for the remaining comparisons.
        hold.reset();
        QCOMPARE(savedLines(), 0);
        QCOMPARE(kvtest::storedCounter(), QStringLiteral("000001"));
        // A cancelled wait leaves the window open and the counter at 000001, under the same serial
        // as before.
        QVERIFY(order->isVisible());
        QCOMPARE(order->serialNumber(), serial);
    }

    // A save the disk has no room for says so; nothing is saved or numbered.
    void fullDiskSaid()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        // Thirty materials make the save write more than a few lines. The disk is filled only
        // after the order is open and numbered.
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(30));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        ProductionOrderWindow *order = openOrder(main);
        // The order table may not grow by a page: the disk is full for it.
        kvtest::fillDisk(tables::productionLineTable(), false);
        click(order, "按钮1");
        // The full-disk box names the cause. No line is saved, the counter stays at 000001, and no
        // preview opens.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("生产单没有保存：磁盘已满，单据资料和流水号都未改变！")});
        QCOMPARE(savedLines(), 0);
        QCOMPARE(kvtest::storedCounter(), QStringLiteral("000001"));
        QCOMPARE(previews.count, 0);
    }

    void closeBoxSavesNothing()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(2));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        ProductionOrderWindow *order = openOrder(main);
        const QString serial = order->serialNumber();
        // 图形按钮1 hides the window without saving or using up a number.
        click(order, "图形按钮1");
        QVERIFY(!order->isVisible());
        QCOMPARE(savedLines(), 0);
        QCOMPARE(kvtest::storedCounter(), QStringLiteral("000001"));
        QCOMPARE(previews.count, 0);
        // Opening again returns the same window, visible and with the same serial.
        QCOMPARE(openOrder(main), order);
        QVERIFY(order->isVisible());
        QCOMPARE(order->serialNumber(), serial);
    }

    // Lines and counter are one change: a save that fails part-way leaves
    // neither lines nor an advanced counter, and the window stays open.
    void interruptedSaveLeavesNothing_data()
    {
        // interruptAfter is the Line step's index at which the save fault refuses. 2 refuses after
        // two of the three lines and 0 before the first. −1 installs no fault and instead removes
        // the settings record, so the counter cannot be written.
        QTest::addColumn<int>("interruptAfter");
        QTest::addColumn<bool>("settingsRecordGone");
        QTest::newRow("after two of three lines") << 2 << false;
        QTest::newRow("before the first line") << 0 << false;
        QTest::newRow("counter cannot be written") << -1 << true;
    }
    void interruptedSaveLeavesNothing()
    {
        QFETCH(int, interruptAfter);
        QFETCH(bool, settingsRecordGone);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(3));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        ProductionOrderWindow *order = openOrder(main);
        // Removing record 1 of the settings table takes away the record the counter is stored in.
        if (settingsRecordGone)
            kvtest::openTable(tables::settingsRecord())->removeRecords(1, 1);
        if (interruptAfter >= 0)
            order->setSaveFault([interruptAfter](production::SaveStep step, int index) {
                return !(step == production::SaveStep::Line && index == interruptAfter);
            });
        click(order, "按钮1");
        QCOMPARE(savedLines(), 0);
        // With the settings record gone there is no counter to read, so it is checked only in the
        // other rows.
        if (!settingsRecordGone)
            QCOMPARE(kvtest::storedCounter(), QStringLiteral("000001"));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("生产单没有保存，单据资料和流水号都未改变！")});
        QCOMPARE(previews.count, 0);
        QVERIFY(order->isVisible());

        // Once the fault is gone the same order saves whole.
        order->setSaveFault({});
        // The settings-gone row ends here, since its record does not come back.
        if (settingsRecordGone)
            return;
        // With the fault removed, the same order saves all three lines and the counter becomes
        // 000002.
        click(order, "按钮1");
        QCOMPARE(savedLines(), 3);
        QCOMPARE(kvtest::storedCounter(), QStringLiteral("000002"));
    }

    // A counter behind the saved lines (lowered by hand, a restored settings
    // file): the next order moves on to the first number not yet recorded,
    // and that number is stored, so no number is given twice.
    void counterBehindGivesNoNumberTwice_data()
    {
        // The counter is lowered to `lowered` after `savedOrders` orders have been saved from
        // 000001 up. One saved and lowered to 000001 moves on to 000002. Two saved and lowered to
        // 000001 moves on to 000003. A counter of 000000 was never used, so it is given as it is.
        // A counter of 000002 with one order saved is not behind at all.
        QTest::addColumn<int>("savedOrders");
        QTest::addColumn<QString>("lowered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one behind") << 1 << "000001" << "000002";
        QTest::newRow("two behind") << 2 << "000001" << "000003";
        QTest::newRow("gap below") << 2 << "000000" << "000000";
        QTest::newRow("not behind") << 1 << "000002" << "000002";
    }
    void counterBehindGivesNoNumberTwice()
    {
        QFETCH(int, savedOrders);
        QFETCH(QString, lowered);
        QFETCH(QString, expected);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(3));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        QStringList serials;
        // Each earlier order is filled and confirmed, and its serial recorded, so the new number
        // can be checked against all of them.
        for (int i = 0; i < savedOrders; ++i) {
            ProductionOrderWindow *order = openOrder(main);
            order->fillProductionOrder(); // as its activation does
            serials << order->serialNumber();
            click(order, "按钮1");
        }
        QCOMPARE(savedLines(), 3 * savedOrders);
        kvtest::setCounter(QStringLiteral("SCD-"), lowered);

        ProductionOrderWindow *order = openOrder(main);
        order->fillProductionOrder();
        // Each number tried is looked up by index, not by reading every line.
        QVERIFY2(serialLookupPlan().contains(QLatin1String("INDEX kv_lines_serial")), qPrintable(serialLookupPlan()));
        QCOMPARE(order->serialNumber(), QStringLiteral("SCD-") + today() + expected);
        QVERIFY(!serials.contains(order->serialNumber()));
        // The number found is stored already when the order is filled, before it is confirmed.
        QCOMPARE(kvtest::storedCounter(), expected);
        click(order, "按钮1");
        QCOMPARE(savedLines(), 3 * savedOrders + 3);
        // The new order's first line follows the 3 × savedOrders earlier lines.
        QCOMPARE(savedField(3 * savedOrders + 1, 2), order->serialNumber());
        // Confirming then stores the counter after the one found.
        QCOMPARE(kvtest::storedCounter(), production::nextCounter(expected));
        QCOMPARE(boxes.texts(), QStringList());
    }

    // The last guard: a save whose number is already recorded stores nothing.
    void recordedSerialRefusedBySave()
    {
        kvtest::DataFolder folder;
        auto lines = kvtest::openTable(tables::productionLineTable());
        auto settings = kvtest::openTable(tables::settingsRecord());
        // Two lines, each with field 2 set to SCD-1.
        const QVector<production::FieldTexts> order{{{2, QStringLiteral("SCD-1")}}, {{2, QStringLiteral("SCD-1")}}};
        // The first save of SCD-1 succeeds and stores counter 000002.
        QVERIFY(production::saveOrder(lines.get(), settings.get(), order, QStringLiteral("000002")));
        QString error;
        // Saving SCD-1 again is refused with an error mentioning "already recorded". The line
        // count stays 2, and field 3 of the settings record keeps 000002.
        QVERIFY(!production::saveOrder(lines.get(), settings.get(), order, QStringLiteral("000003"), &error));
        QVERIFY(error.contains(QStringLiteral("already recorded")));
        QCOMPARE(lines->recordCount(), 2);
        QCOMPARE(settings->cell(1, 3), QStringLiteral("000002"));
    }

    // 20 materials: the sheet grows by three rows before the total, every line
    // is saved and the footer fields are read where the footer moved to.
    void longFormulaSavedWhole()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F20"), kvtest::materials(20));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F20"), QStringLiteral("200"));
        ProductionOrderWindow *order = openOrder(main);
        DataSource *sheet = order->orderSheet();
        // Twenty materials add three rows to the order sheet.
        QCOMPARE(order->orderLayout().extraRows(), 3);
        for (int k = 1; k <= 20; ++k) {
            QCOMPARE(cellText(*sheet, lineCell(ordercells::lines, k, ordercells::nameColumn)), QStringLiteral("原料%1").arg(k));
            QCOMPARE(cellText(*sheet, lineCell(ordercells::lines, k, ordercells::amountColumn)), QStringLiteral("10"));
        }
        // The footer stands three rows further down.
        auto grown = [](SheetCell cell) { return SheetCell{cell.row + 3, cell.column}; };
        QCOMPARE(cellText(*sheet, grown(ordercells::total)), QStringLiteral("200kg"));
        QCOMPARE(cellText(*sheet, grown(ordercells::specification)), QStringLiteral("粘度 800～1500 mPa·s"));
        QCOMPARE(cellText(*sheet, grown(ordercells::process)), QStringLiteral("低速搅拌后高速分散"));
        QCOMPARE(cellText(*sheet, grown(ordercells::operatorName)), QStringLiteral("张三"));
        QCOMPARE(cellText(*sheet, grown(ordercells::orderDate)), spacedDateText(QDate::currentDate()));
        const SheetCell checkedBy = grown(ordercells::checkedBy);
        // The checker's cell is typed where the footer moved to, and it must reach field 22 of
        // every saved line.
        sheet->setData(sheet->index(checkedBy.row - 1, checkedBy.column - 1), QStringLiteral("李四"), Qt::EditRole);

        click(order, "按钮1");
        QCOMPARE(savedLines(), 20);
        // The preview prints every row of the grown sheet.
        QCOMPARE(previews.lastRows, sheet->rows());
        for (int i = 1; i <= 20; ++i) {
            QCOMPARE(savedField(i, 9), QStringLiteral("原料%1").arg(i));
            QCOMPARE(savedField(i, 7), QStringLiteral("10"));
            QCOMPARE(savedField(i, 17), QStringLiteral("粘度 800～1500 mPa·s"));
            QCOMPARE(savedField(i, 18), QStringLiteral("低速搅拌后高速分散"));
            QCOMPARE(savedField(i, 21), QStringLiteral("张三"));
            QCOMPARE(savedField(i, 22), QStringLiteral("李四"));
        }
    }

    void missingTemplateRefusesConfirm()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(2));
        QVERIFY(QFile::remove(folder.lib() + QStringLiteral("/生产单模板.grd")));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        // With no template there is no serial to wait for, so the error box is polled for instead.
        openProductionOrder(&main, main.units());
        auto *order = loadedWindow<ProductionOrderWindow>();
        QTRY_COMPARE(boxes.texts(), QStringList{QStringLiteral("找不到表格模板!")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        // Confirming repeats the template message and saves nothing: no lines, counter 000001, no
        // preview.
        click(order, "按钮1");
        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(boxes.lastText(), QStringLiteral("找不到表格模板!"));
        QCOMPARE(savedLines(), 0);
        QCOMPARE(kvtest::storedCounter(), QStringLiteral("000001"));
        QCOMPARE(previews.count, 0);
    }

    void printedOrder_data()
    {
        QTest::addColumn<int>("materials");
        QTest::addColumn<int>("pages");
        QTest::newRow("3 materials") << 3 << 1;
        QTest::newRow("20 materials") << 20 << 1;
    }
    // The sheet is printed to PDF straight away, without confirming. Even twenty materials must
    // fit on one page.
    void printedOrder()
    {
        QFETCH(int, materials);
        QFETCH(int, pages);
        kvtest::DataFolder folder(true);
        kvtest::MessageRecorder boxes;
        kvtest::login();
        QVector<Material> list = kvtest::materials(materials);
        list[0].name = QStringLiteral("丙烯酸乳液");
        kvtest::writeFormula(QStringLiteral("PF-900"), list);
        MainWindow main;
        main.show();
        chooseCustomer(main.units(), 0);
        kvtest::calculated(main, QStringLiteral("PF-900"), QStringLiteral("500"));
        ProductionOrderWindow *order = openOrder(main);
        const QString pdf = folder.path() + QStringLiteral("/order.pdf");
        // printToPdf returns the number of pages, which is compared with the row's expected count.
        QCOMPARE(printToPdf(*order->orderSheet(), pdf), pages);
        const QString text = kvtest::pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        // The printed text must hold the serial, the customer, code, name, quantity, the first and
        // last material, the operator and the process.
        const QStringList expected = {order->serialNumber(), QStringLiteral("华东建材有限公司"), QStringLiteral("PF-900"),
                                      QStringLiteral("内墙乳胶漆"), QStringLiteral("500kg"), QStringLiteral("丙烯酸乳液"),
                                      QStringLiteral("原料%1").arg(materials), QStringLiteral("张三"),
                                      QStringLiteral("低速搅拌后高速分散")};
        for (const QString &t : expected)
            QVERIFY2(text.contains(t), qPrintable(t));
    }
};

// QTEST_MAIN builds main for this class. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestProductionOrder)
#include "tst_productionorder.moc"
