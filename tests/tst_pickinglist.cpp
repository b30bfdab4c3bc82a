// Picking lists: the cells filled from the hand-off, the formula and the main
// window's grid, the amounts, the code column while locked and unlocked,
// long formulas, printing on one page, and the stock deduction.
#include "app/mainwindow.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/core/recordstore.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "production/gui/mainhandlers.h"
#include "production/gui/pickinglistwindow.h"
#include "productionsupport.h"
#include "testsupport.h"
#include "workbenchfixture.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

using namespace kv;
using kvtest::Material;

namespace {

// Opens the picking list for the main window's current calculation and returns the loaded window,
// or null when none was loaded. The wait ends once the formula-code cell holds text, or when
// QTest::qWaitFor's default five seconds run out. Its result is dropped, so a list that never
// fills is still returned and the caller's comparisons report the empty cells.
PickingListWindow *openPicking(MainWindow &main)
{
    openPickingList(&main, main.units());
    auto *picking = loadedWindow<PickingListWindow>();
    if (picking)
        (void)QTest::qWaitFor([picking] { return !cellText(*picking->pickingSheet(), pickingcells::formulaCode).isEmpty(); });
    return picking;
}

// Presses the child button with the given object name. If no such button exists or the click does
// not go through, the QVERIFY fails the running test function and returns from this helper only,
// so callers must not rely on a press having happened.
void click(QWidget *window, const char *button)
{
    QVERIFY(kvtest::clickUnit(window->findChild<QAbstractButton *>(QString::fromUtf8(button))));
}

// Stock records (name, quantity) replacing the stock table's records.
void writeStock(const QList<QPair<QString, QString>> &records)
{
    // Records are numbered from 1. Emptying the table first means stockQuantities later reads back
    // exactly the pairs given here, in the same order, with nothing left over from the data
    // folder's own stock.
    auto t = kvtest::openTable(tables::stockTable());
    t->removeRecords(1, t->recordCount());
    for (const auto &[name, quantity] : records) {
        // Each pair gets a fresh record at the end. After appendRecords the new record's number
        // equals recordCount, so field 1 takes the name and field 3 the quantity.
        t->appendRecords(1);
        t->setCell(t->recordCount(), 1, name);
        t->setCell(t->recordCount(), 3, quantity);
    }
}

QStringList stockQuantities()
{
    // Reads field 3 of every stock record in record order, the same field writeStock writes the
    // quantity into, so a test can compare the whole table against one list.
    auto t = kvtest::openTable(tables::stockTable());
    QStringList list;
    for (int r = 1; r <= t->recordCount(); ++r)
        list.append(t->cell(r, 3));
    return list;
}

} // namespace

class TestPickingList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before, and cleanup after, every test function and every data row. Each
    // row therefore starts with a fresh session and with no loaded windows left over from the row
    // before.
    void init() { resetSession(); }
    void cleanup() { kvtest::deleteLoadedWindows(); }

    void headerCells()
    {
        kvtest::DataFolder folder(true);
        kvtest::MessageRecorder boxes;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(2));
        MainWindow main;
        main.show();
        // Only the date part of the date box reaches the supply-date cell. 14:30 on 2026-03-05 is
        // shown as 2026年3月5日. The picking-date cell below always shows today's date, never the
        // date box's.
        main.units().日期框1->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
        chooseCustomer(main.units(), 2);
        // The quantity 2345.6789 must appear in the quantity cell rounded to two places with the
        // unit appended: 2345.68kg.
        kvtest::calculated(main, QStringLiteral("F1"), QStringLiteral("2345.6789"));
        PickingListWindow *picking = openPicking(main);
        const DataSource *sheet = picking->pickingSheet();
        namespace cells = pickingcells;
        const struct { SheetCell cell; QString text; } expected[] = {
            {cells::customer, QStringLiteral("绿源家居用品厂")},
            {cells::formulaCode, QStringLiteral("F1")},
            {cells::supplyDate, QStringLiteral("2026年3月5日")},
            {cells::formulaName, QStringLiteral("内墙乳胶漆")},
            {cells::process, QStringLiteral("制备工艺：低速搅拌后高速分散")},
            {cells::specification, QStringLiteral("技术指标：粘度 800～1500 mPa·s")},
            {cells::quantity, QStringLiteral("2345.68kg")},
            {cells::pickingDate, dateText(QDate::currentDate())},
            {lineCell(cells::lines, 1, cells::nameColumn), QStringLiteral("原料1")},
            {lineCell(cells::lines, 2, cells::nameColumn), QStringLiteral("原料2")},
        };
        // Each expected cell is compared in turn, so the first mismatch names the cell that
        // differs.
        for (const auto &c : expected)
            QCOMPARE(cellText(*sheet, c.cell), c.text);
        // No message box may have appeared while the list opened and filled.
        QVERIFY(boxes.shown.isEmpty());
    }

    // Each line's amount is quantity × share / 100, not rounded to the places given at login.
    // 12.5% of 100 gives 12.5, and 33.333% of 100 gives 33.333. The quantity goes through single
    // precision: 2345.6789 becomes 2345.678955…, so 12.5% of it is 293.2098693848 rather than
    // 293.2098625. A zero quantity gives the text 0, not an empty cell.
    void amounts_data()
    {
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::newRow("12.5% of 100") << "12.5" << "100" << "12.5";
        QTest::newRow("not rounded to the places") << "33.333" << "100" << "33.333";
        QTest::newRow("single-precision quantity") << "12.5" << "2345.6789" << "293.2098693848";
        QTest::newRow("quantity 0") << "12.5" << "0" << "0";
    }
    // The formula has one material, so its amount sits on the first line. The name is checked as
    // well, so a line that moved would fail here rather than give a wrong amount.
    void amounts()
    {
        QFETCH(QString, share);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::login(2);
        kvtest::writeFormula(QStringLiteral("F1"), {{QStringLiteral("钛白粉"), share, QStringLiteral("TB-101")}});
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"), quantity);
        PickingListWindow *picking = openPicking(main);
        const DataSource *sheet = picking->pickingSheet();
        QCOMPARE(cellText(*sheet, lineCell(pickingcells::lines, 1, pickingcells::nameColumn)), QStringLiteral("钛白粉"));
        QCOMPARE(cellText(*sheet, lineCell(pickingcells::lines, 1, pickingcells::amountColumn)), amount);
    }

    // The code column is read from the main window's grid: the masked copy
    // while the library is locked, the real formula after "原料".
    void codeColumnFollowsMainGrid_data()
    {
        QTest::addColumn<bool>("realFormula");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("locked: masked copy") << false << QStringList{u"********"_s, u"********"_s, u"********"_s};
        QTest::newRow("unlocked, 原料 pressed") << true << QStringList{u"YL-001"_s, u"TB-101"_s, u"SW-001"_s};
    }
    // The locked row only calculates with 按钮10. The unlocked row raises the session to
    // Administrator and presses 按钮13 before 按钮12 opens the list. In both rows the first amount is
    // 40, so only the code column differs between them.
    void codeColumnFollowsMainGrid()
    {
        QFETCH(bool, realFormula);
        QFETCH(QStringList, codes);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::login();
        kvtest::addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-A"), kvtest::threeMaterials);
        kvtest::Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-A"));
        m.click(m.u().按钮10);
        if (realFormula) {
            session().rightsLevel = RightsLevel::Administrator;
            m.unlock();
            m.click(m.u().按钮13);
        }
        m.click(m.u().按钮12);
        auto *picking = loadedWindow<PickingListWindow>();
        QVERIFY(picking);
        const DataSource *sheet = picking->pickingSheet();
        // This window was opened by 按钮12 rather than by openPicking, so nothing has waited for it
        // yet. The first material's name is polled until the sheet has filled, and only then are
        // the codes compared line by line.
        QTRY_COMPARE(cellText(*sheet, lineCell(pickingcells::lines, 1, pickingcells::nameColumn)), QStringLiteral("丙烯酸乳液"));
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(cellText(*sheet, lineCell(pickingcells::lines, k, pickingcells::codeColumn)), codes[k - 1]);
        QCOMPARE(cellText(*sheet, lineCell(pickingcells::lines, 1, pickingcells::amountColumn)), QStringLiteral("40"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Worked numbers for 100 kg. One press: 100 − 12.5 = 87.5 and 200 − 87.5 = 112.5. Two presses:
    // 100 − 25 = 75 and 200 − 175 = 25. Stock may go below zero: 10 − 12.5 = −2.5 and 0 − 87.5 =
    // −87.5. When two records share one name, only the first is reduced. A name no material
    // carries, and an empty name, keep their quantities.
    void deduction_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QStringList>("after");
        // The formula lists 钛白粉 12.5 and 滑石粉 87.5 for 100 kg.
        QTest::newRow("one press")
            << QStringList{u"钛白粉"_s, u"滑石粉"_s} << QStringList{u"100"_s, u"200"_s} << 1 << QStringList{u"87.5"_s, u"112.5"_s};
        QTest::newRow("two presses subtract twice")
            << QStringList{u"钛白粉"_s, u"滑石粉"_s} << QStringList{u"100"_s, u"200"_s} << 2 << QStringList{u"75"_s, u"25"_s};
        QTest::newRow("two records of one name: the first only")
            << QStringList{u"钛白粉"_s, u"钛白粉"_s} << QStringList{u"100"_s, u"100"_s} << 1 << QStringList{u"87.5"_s, u"100"_s};
        QTest::newRow("may go negative")
            << QStringList{u"钛白粉"_s, u"滑石粉"_s} << QStringList{u"10"_s, u"0"_s} << 1 << QStringList{u"-2.5"_s, u"-87.5"_s};
        QTest::newRow("names without stock are skipped")
            << QStringList{u"重质碳酸钙"_s, u""_s} << QStringList{u"5"_s, u"7"_s} << 1 << QStringList{u"5"_s, u"7"_s};
    }
    // The stock records are built from the row's names and starting quantities in the same order,
    // so after[i] is the expected quantity of the i-th record written.
    void deduction()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, before);
        QFETCH(int, presses);
        QFETCH(QStringList, after);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), {{QStringLiteral("钛白粉"), QStringLiteral("12.5"), {}},
                                                    {QStringLiteral("滑石粉"), QStringLiteral("87.5"), {}}});
        QList<QPair<QString, QString>> stock;
        for (int i = 0; i < names.size(); ++i)
            stock.append({names[i], before[i]});
        writeStock(stock);
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        PickingListWindow *picking = openPicking(main);
        // Each press deducts the whole list again and shows one information box. The box texts
        // therefore hold "理论库存已减少！" once per press, all under the title "信息：".
        for (int i = 0; i < presses; ++i)
            click(picking, "按钮1");
        QCOMPARE(stockQuantities(), after);
        QCOMPARE(boxes.texts(), QStringList(presses, QStringLiteral("理论库存已减少！")));
        QCOMPARE(boxes.lastTitle(), QStringLiteral("信息："));
        // The main window's stock source shares the table and sees the change.
        QCOMPARE(main.units().数据源6->cell(1, 3), after[0]);
    }

    // A deduction the disk has no room for says the disk is full; the stock
    // stays as it was.
    void fullDiskSaid()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), {{QStringLiteral("钛白粉"), QStringLiteral("12.5"), {}},
                                                    {QStringLiteral("滑石粉"), QStringLiteral("87.5"), {}}});
        writeStock({{QStringLiteral("钛白粉"), QStringLiteral("1")}, {QStringLiteral("滑石粉"), QStringLiteral("2")}});
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        PickingListWindow *picking = openPicking(main);
        // The disk is filled only after the list has loaded. The list fills normally, and only the
        // deduction's write meets the full disk.
        kvtest::fillDisk(tables::stockTable());
        click(picking, "按钮1");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("理论库存没有减少：磁盘已满，库存未改变！")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        // Only the first two quantities, the ones written above, are compared. Both must still
        // read 1 and 2 after the refused deduction.
        QCOMPARE(stockQuantities().mid(0, 2), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }

    // A formula file held or damaged when the list opens is said, once, not
    // listed as a formula without materials; nothing is deducted from the
    // unread lines. Once the fault ends the list fills and deducts.
    void unreadableFormulaSaid_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("held") << int(kvtest::ReadFault::Held)
                              << QStringLiteral("配方文件正被其他程序使用，领料单不能显示，请稍后再打开！");
        QTest::newRow("damaged page") << int(kvtest::ReadFault::Damaged) << QStringLiteral("配方文件已损坏，领料单不能显示！");
    }
    // The formula has 200 materials, and the stock holds 100 of 原料1 so that a deduction would
    // show. The fault is started after the calculation and before the list opens, so the list's
    // own reading of the formula file is what fails.
    void unreadableFormulaSaid()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F1"), kvtest::materials(200));
        writeStock({{QStringLiteral("原料1"), QStringLiteral("100")}});
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        std::optional<kvtest::ReadFault> unreadable;
        // std::optional lets the fault be ended part-way through the test with reset(). emplace
        // starts it on the formula file's path with the row's kind, and ok() asserts that it took
        // effect before the list is opened.
        unreadable.emplace(kvtest::openTable(tables::formulaFile(QStringLiteral("F1")))->path(),
                           kvtest::ReadFault::Kind(fault));
        QVERIFY(unreadable->ok());
        PickingListWindow *picking = openPicking(main);
        // One box for the whole opening. The first material's cell stays empty rather than showing
        // a formula without materials.
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        QCOMPARE(cellText(*picking->pickingSheet(), lineCell(pickingcells::lines, 1, pickingcells::nameColumn)), QString());
        // Pressing 按钮1 while the file is still unreadable shows the same message again instead of
        // deducting, and the stock stays at 100.
        click(picking, "按钮1");
        QCOMPARE(boxes.texts(), (QStringList{message, message}));
        QCOMPARE(stockQuantities(), QStringList{QStringLiteral("100")});
        unreadable.reset();
        // With the fault ended, the same press refills the list and then deducts. The list shows
        // 原料1 and the stock is no longer 100.
        click(picking, "按钮1");
        QCOMPARE(boxes.lastText(), QStringLiteral("理论库存已减少！"));
        QCOMPARE(cellText(*picking->pickingSheet(), lineCell(pickingcells::lines, 1, pickingcells::nameColumn)),
                 QStringLiteral("原料1"));
        QVERIFY(stockQuantities() != QStringList{QStringLiteral("100")});
    }

    // 20 materials: the list grows before the footer, which moves down three
    // rows; the deduction covers every line.
    void longFormulaGrowsBeforeFooter()
    {
        // Each of the 20 materials starts with 100 in stock. At 200 kg every line's amount is 10
        // (20 × 10 = 200), so one deduction should leave 90 in each record.
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::login();
        kvtest::writeFormula(QStringLiteral("F20"), kvtest::materials(20));
        QList<QPair<QString, QString>> stock;
        for (int i = 1; i <= 20; ++i)
            stock.append({QStringLiteral("原料%1").arg(i), QStringLiteral("100")});
        writeStock(stock);
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F20"), QStringLiteral("200"));
        // Opened directly, and the footer's moved picking-date cell is polled below until the list
        // has filled.
        openPickingList(&main, main.units());
        auto *picking = loadedWindow<PickingListWindow>();
        const DataSource *sheet = picking->pickingSheet();
        // The footer stands three rows further down.
        auto grown = [](SheetCell cell) { return SheetCell{cell.row + 3, cell.column}; };
        QTRY_COMPARE(cellText(*sheet, grown(pickingcells::pickingDate)), dateText(QDate::currentDate()));
        // All 20 lines must be filled with their names in order and 10 each. A fixed-size list
        // that dropped lines would fail at the first missing name.
        for (int k = 1; k <= 20; ++k) {
            QCOMPARE(cellText(*sheet, lineCell(pickingcells::lines, k, pickingcells::nameColumn)), QStringLiteral("原料%1").arg(k));
            QCOMPARE(cellText(*sheet, lineCell(pickingcells::lines, k, pickingcells::amountColumn)), QStringLiteral("10"));
        }
        QVERIFY(cellText(*sheet, grown(pickingcells::process)).startsWith(QStringLiteral("制备工艺：")));
        QVERIFY(cellText(*sheet, grown(pickingcells::specification)).startsWith(QStringLiteral("技术指标：")));
        QCOMPARE(cellText(*sheet, grown(pickingcells::quantity)), QStringLiteral("200kg"));
        // One press takes 10 from every one of the 20 stock records, 100 → 90, so the deduction
        // covers the lines beyond the template's own rows.
        click(picking, "按钮1");
        QCOMPARE(stockQuantities(), QStringList(20, QStringLiteral("90")));
    }

    // The picking-list template is deleted from the data folder's lib directory before the main
    // window exists.
    void missingTemplateIsReported()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        kvtest::login();
        QVERIFY(QFile::remove(folder.lib() + QStringLiteral("/领料单模板.grd")));
        MainWindow main;
        main.show();
        kvtest::calculated(main, QStringLiteral("F1"));
        openPickingList(&main, main.units());
        auto *picking = loadedWindow<PickingListWindow>();
        QTRY_VERIFY(picking->isActiveWindow());
        // Shown and activated both fill; the message comes once.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("找不到表格模板!")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        // Without a template the picking sheet has no rows at all.
        QCOMPARE(picking->pickingSheet()->rows(), 0);
        // Nothing is deducted, and no deduction is reported.
        click(picking, "按钮1");
        // 按钮1 only repeats the template message. No "理论库存已减少！" box follows.
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("找不到表格模板!"), QStringLiteral("找不到表格模板!")}));
    }

    void printsOnePortraitPage_data()
    {
        QTest::addColumn<int>("materials");
        QTest::addColumn<bool>("widthFits");
        QTest::newRow("5 materials") << 5 << true;
        QTest::newRow("20 materials") << 20 << true;
        // Too long for one page at the paper's width: scaled down to stay one sheet.
        QTest::newRow("30 materials") << 30 << false;
    }
    // Prints through the sheet's settings, then reads the PDF's text back. The settings must keep
    // the whole sheet on one sheet of paper whatever the number of lines.
    void printsOnePortraitPage()
    {
        QFETCH(int, materials);
        QFETCH(bool, widthFits);
        kvtest::DataFolder folder(true);
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        kvtest::login();
        QVector<Material> list = kvtest::materials(materials);
        // The first material is renamed so that a known name can be looked for in the printed
        // text.
        list[0].name = QStringLiteral("丙烯酸乳液");
        kvtest::writeFormula(QStringLiteral("PF-900"), list);
        MainWindow main;
        main.show();
        chooseCustomer(main.units(), 0);
        kvtest::calculated(main, QStringLiteral("PF-900"), QStringLiteral("500"));
        PickingListWindow *picking = openPicking(main);
        // 按钮3 opens exactly one preview, whose job name is "领料单" followed by the formula code.
        click(picking, "按钮3");
        QCOMPARE(previews.count, 1);
        QCOMPARE(previews.jobName, QStringLiteral("领料单 PF-900"));
        const DataSource *sheet = picking->pickingSheet();
        const PrintSettings &print = sheet->printSettings();
        QCOMPARE(print.orientation, 0);
        QCOMPARE(print.leftMargin, 80);
        QCOMPARE(print.topMargin, 80);
        QCOMPARE(print.rightMargin, 80);
        QCOMPARE(print.bottomMargin, 80);
        // rowsPerPage equal to the sheet's row count puts every row on one page. When the width
        // fits, zoom stays at −1. Otherwise it must be a percentage from 20 to 99, which shrinks
        // the sheet to one page.
        QCOMPARE(print.rowsPerPage, sheet->rows());
        if (widthFits)
            QCOMPARE(print.zoom, -1);
        else
            QVERIFY(print.zoom >= 20 && print.zoom < 100);

        const QString pdf = folder.path() + QStringLiteral("/picking.pdf");
        // printToPdf returns the number of pages written, which must be 1 for every row count
        // here.
        QCOMPARE(printToPdf(*sheet, pdf), 1);
        const QString text = kvtest::pdfText(pdf);
        // pdfText gives a null string when pdftotext cannot be run. The test is then skipped
        // rather than failed, after the page count has already been checked.
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        const QStringList expected = {QStringLiteral("华东建材有限公司"), QStringLiteral("PF-900"), QStringLiteral("内墙乳胶漆"),
                                      QStringLiteral("500kg"), QStringLiteral("丙烯酸乳液"),
                                      QStringLiteral("原料%1").arg(materials), dateText(QDate::currentDate())};
        for (const QString &t : expected)
            QVERIFY2(text.contains(t), qPrintable(t));
    }
};

// QTEST_MAIN builds the program's main for this class. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPickingList)
#include "tst_pickinglist.moc"
