// Editing the material grid and the three calculation buttons, driven
// through the main window's widgets: rounding as typed, row operations,
// stock materials, conversion, balancing and the production calculation.
#include "testsupport.h"
#include "workbenchfixture.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

using namespace kv;
using namespace kvtest;

namespace {

// Unlocks the library and types the production quantity and the loss, each
// box cleared first, as an operator does before a calculation.
void enterQuantityAndLoss(Main &m, const QString &quantity, const QString &loss)
{
    // The grid is unlocked and 按钮13 is clicked before anything is typed. Each box is cleared first
    // because keyClicks appends to the text already in it.
    m.unlock();
    m.click(m.u().按钮13);
    m.u().编辑框10->clear();
    QTest::keyClicks(m.u().编辑框10, quantity);
    m.u().编辑框7->clear();
    QTest::keyClicks(m.u().编辑框7, loss);
}

} // namespace

// init runs before every test function and every data row, so each run starts from a fresh
// workbench session, including the decimal places that productionCalculation changes.
class TestFormulaGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { startWorkbenchSession(); }

    // Column 2 (price) rounds to two places, so 12.345 becomes 12.35. Column 3 drops trailing
    // zeros, so 2.50 becomes 2.5. Column 4 turns text into "0". Column 1 keeps what was typed. The
    // cursor moves one column right after each edit, except in column 10, where it stays.
    void roundingAsTyped_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("cursorColumn");
        QTest::newRow("price 12.345") << 2 << "12.345" << "12.35" << 3;
        QTest::newRow("share 2.50") << 3 << "2.50" << "2.5" << 4;
        QTest::newRow("amount text") << 4 << "x" << "0" << 5;
        QTest::newRow("name as typed") << 1 << "1.234" << "1.234" << 2;
        QTest::newRow("last column") << 10 << "9.999" << "9.999" << 10;
    }
    void roundingAsTyped()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, cursorColumn);
        kvtest::DataFolder folder;
        // The formula is added before Main is constructed, so the window finds it when it starts.
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-1"));
        m.unlock();
        m.click(m.u().按钮13);
        // After unlocking and clicking 按钮13, the grid is bound to the formula's own file under
        // lib, which is why the edit can reach that file.
        QCOMPARE(m.gridFile(), QStringLiteral("lib\\PF-1"));
        m.typeIntoCell(2, column, typed);
        QCOMPARE(m.u().数据源3->cell(2, column), stored);
        QCOMPARE(m.u().表格1->cursorRow(), 2);
        QCOMPARE(m.u().表格1->cursorColumn(), cursorColumn);
        QCOMPARE(m.bench()->lastEditRow(), 2);
        QCOMPARE(m.bench()->lastEditColumn(), column);
        // Straight into the formula's own file.
        DataSource real(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-1"))));
        QCOMPARE(real.cell(2, column), stored);
    }

    // Buttons are looked up by object name. A cursorAfter of -1 means the cursor is not checked.
    // Inserting on row 3 puts a blank row at 3 and moves rows 3 to 5 down one place. Moving up on
    // row 1 or down on the last row changes nothing. Moving row 4 up swaps it with row 3, and the
    // cursor follows it to row 3.
    void rowOperations_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("cursorRow");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("cursorAfter");
        const QStringList five{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
        QTest::newRow("insert on row 3 of five") << "按钮18" << 3 << QStringList{u"1"_s, u"2"_s, u""_s, u"3"_s, u"4"_s, u"5"_s} << 3;
        QTest::newRow("move up on row 1") << "按钮16" << 1 << five << 1;
        QTest::newRow("move up on row 4") << "按钮16" << 4 << QStringList{u"1"_s, u"2"_s, u"4"_s, u"3"_s, u"5"_s} << 3;
        QTest::newRow("move down on the last row") << "按钮17" << 5 << five << 5;
        QTest::newRow("move down on row 2") << "按钮17" << 2 << QStringList{u"1"_s, u"3"_s, u"2"_s, u"4"_s, u"5"_s} << 3;
        QTest::newRow("delete row 2") << "按钮5" << 2 << QStringList{u"1"_s, u"3"_s, u"4"_s, u"5"_s} << -1;
        QTest::newRow("add") << "按钮3" << 2 << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u""_s} << -1;
    }
    void rowOperations()
    {
        QFETCH(QString, button);
        QFETCH(int, cursorRow);
        QFETCH(QStringList, names);
        QFETCH(int, cursorAfter);
        kvtest::DataFolder folder;
        Rows five;
        // Row r carries "M r" in column 5 and "x r" in column 10, so the later loop proves that
        // whole rows move together, not only column 1.
        for (int r = 1; r <= 5; ++r)
            five.append(QStringList{QString::number(r), QString::number(r * 10), {}, {}, QStringLiteral("M%1").arg(r),
                                    {}, {}, {}, {}, QStringLiteral("x%1").arg(r)});
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), five);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        m.unlock();
        m.u().表格1->setCursor(cursorRow, 2);
        kvtest::MessageRecorder boxes;
        m.click(m.window->findChild<QPushButton *>(button));
        // MessageRecorder collects the texts of message boxes that are shown, so an empty list
        // means no box appeared.
        QCOMPARE(boxes.texts(), QStringList{});
        DataSource real(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-1"))));
        QCOMPARE(columnOf(real, 1), names);
        for (int r = 1; r <= real.rows(); ++r) {
            const QString name = real.cell(r, 1);
            // A blank row left by insert or add must also have empty columns 5 and 10.
            QCOMPARE(real.cell(r, 5), name.isEmpty() ? QString() : QStringLiteral("M") + name);
            QCOMPARE(real.cell(r, 10), name.isEmpty() ? QString() : QStringLiteral("x") + name);
        }
        if (cursorAfter > 0)
            QCOMPARE(m.u().表格1->cursorRow(), cursorAfter);
    }

    // The same stock record is taken in two ways: as entry 1 of 组合框1, or as item 1 of 列表框1 after
    // 按钮8 shows 画板6.
    void takeStockMaterial_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::newRow("combo box") << false;
        QTest::newRow("stock panel") << true;
    }
    void takeStockMaterial()
    {
        QFETCH(bool, fromList);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        addStock(QStringLiteral("钛白粉"), QStringLiteral("500"), QStringLiteral("TB-101"), QStringLiteral("18.6"));
        addStock(QStringLiteral("滑石粉"), QStringLiteral("120"), QStringLiteral("HS-202"), QStringLiteral("1.2"));
        Main m;
        m.choose(QStringLiteral("PF-1"));
        m.unlock();
        // The cursor on row 3 is the row the stock material replaces.
        m.u().表格1->setCursor(3, 1);
        kvtest::MessageRecorder boxes;
        if (fromList) {
            m.click(m.u().按钮8);
            QVERIFY(m.u().画板6->isVisible());
            ListBox *list = m.u().列表框1;
            QVERIFY(kvtest::clickUnit(list->viewport(), list->visualItemRect(list->item(1)).center()));
        } else {
            m.pick(m.u().组合框1, 1);
        }
        QCOMPARE(boxes.texts(), QStringList{});
        // Index 2 of the zero-based row list is grid row 3. The name 滑石粉, the price 1.2 and the
        // code HS-202 come from the stock record added above.
        const QStringList row = rowsOf(*m.u().数据源3).value(2);
        QCOMPARE(row, (QStringList{u"滑石粉"_s, u"1.2"_s, u"35"_s, u"3.5"_s, u"HS-202"_s, u"规格"_s, u"产地"_s, u"供应商"_s, u"类型"_s, u""_s}));
        // The stock box follows the cursor: it shows a prefixed level on the row just taken, a
        // plain level on row 2, and the no-record text on row 1.
        QCOMPARE(m.u().编辑框6->text(), QStringLiteral("库存：120kg"));
        // The stock level follows the cursor.
        m.u().表格1->setCursor(2, 1);
        QCOMPARE(m.u().编辑框6->text(), QStringLiteral("500kg"));
        m.u().表格1->setCursor(1, 1);
        QCOMPARE(m.u().编辑框6->text(), QStringLiteral("库存无记录！"));
    }

    // 按钮6 turns the parts in column 4 into percentage shares in column 3. For example, 1 and 2
    // give 1/3×100 = 33.3333 and 66.6667. A part of 1.234 is first rounded to 1.23, so the shares
    // are 1.23/2.23 = 55.157 and 44.843. With the unrounded value the first share would be 55.237.
    void conversion_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("roundedParts");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<bool>("windowActive");
        QTest::newRow("30/20/50") << QStringList{u"30"_s, u"20"_s, u"50"_s} << QStringList{u"30"_s, u"20"_s, u"50"_s} << QStringList{u"30"_s, u"20"_s, u"50"_s} << true;
        QTest::newRow("1/2") << QStringList{u"1"_s, u"2"_s} << QStringList{u"1"_s, u"2"_s} << QStringList{u"33.3333"_s, u"66.6667"_s} << true;
        QTest::newRow("1.234 with two places") << QStringList{u"1.234"_s, u"1"_s} << QStringList{u"1.23"_s, u"1"_s} << QStringList{u"55.157"_s, u"44.843"_s} << true;
        // No focus-in reaches a window in the background; the rounding
        // still runs first.
        QTest::newRow("1.234, window in the background") << QStringList{u"1.234"_s, u"1"_s} << QStringList{u"1.23"_s, u"1"_s} << QStringList{u"55.157"_s, u"44.843"_s} << false;
    }
    void conversion()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, roundedParts);
        QFETCH(QStringList, shares);
        QFETCH(bool, windowActive);
        kvtest::DataFolder folder;
        QStringList names;
        for (int i = 0; i < parts.size(); ++i)
            names.append(QStringLiteral("原料%1").arg(i + 1));
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), namedRows(names, 4, parts));
        Main m;
        m.choose(QStringLiteral("PF-1"));
        // Another window is activated to push the main window into the background. QTRY_VERIFY
        // waits because window activation is asynchronous.
        QWidget other;
        if (!windowActive) {
            other.show();
            other.activateWindow();
            QTRY_VERIFY(QApplication::activeWindow() == &other);
        }
        kvtest::MessageRecorder boxes;
        m.click(m.u().按钮6);
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(columnOf(*m.u().数据源3, 4), roundedParts);
        QCOMPARE(columnOf(*m.u().数据源3, 3), shares);
        // The focus pass also turned the masked prices into "0".
        QCOMPARE(m.u().数据源3->cell(1, 2), QStringLiteral("0"));
        // A conversion is not a calculation, so 标签13 still shows "无". 按钮10 sets it to the code.
        QCOMPARE(m.u().标签13->text(), QStringLiteral("无"));
    }

    // 按钮2 scales the shares of named rows so they total 100 and leaves unnamed rows as they are.
    // For example, 30 and 30 become 30/60×100 = 50 each while the unnamed 40 stays 40. Three
    // shares of 1 become 33.33 each, summing to 99.99 with no remainder given to any row.
    void balancing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QStringList>("balanced");
        QTest::newRow("30/30 beside an unnamed 40") << QStringList{u"a"_s, u"b"_s, u""_s} << QStringList{u"30"_s, u"30"_s, u"40"_s}
                                                    << QStringList{u"50"_s, u"50"_s, u"40"_s};
        QTest::newRow("three shares of 1") << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"1"_s, u"1"_s, u"1"_s}
                                           << QStringList{u"33.33"_s, u"33.33"_s, u"33.33"_s};
    }
    void balancing()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, shares);
        QFETCH(QStringList, balanced);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), namedRows(names, 3, shares));
        Main m;
        m.choose(QStringLiteral("PF-1"));
        kvtest::MessageRecorder boxes;
        m.click(m.u().按钮2);
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(columnOf(*m.u().数据源3, 3), balanced);
    }

    // 按钮10 accepts share sums from 99.9 to 100.1 inclusive. The two rejected sums lie outside
    // those bounds only around the sixth decimal place.
    void shareSumWindow_data()
    {
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly 99.9") << QStringList{u"60"_s, u"39.9"_s} << true;
        QTest::newRow("exactly 100.1") << QStringList{u"100.1"_s} << true;
        QTest::newRow("99.8999939") << QStringList{u"99.8999939"_s} << false;
        QTest::newRow("100.100006") << QStringList{u"100.100006"_s} << false;
    }
    void shareSumWindow()
    {
        QFETCH(QStringList, shares);
        QFETCH(bool, accepted);
        kvtest::DataFolder folder;
        QStringList names;
        for (int i = 0; i < shares.size(); ++i)
            names.append(QStringLiteral("原料%1").arg(i + 1));
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), namedRows(names, 3, shares));
        Main m;
        m.choose(QStringLiteral("PF-1"));
        const Rows before = rowsOf(*m.u().数据源3);
        kvtest::MessageRecorder boxes;
        m.click(m.u().按钮10);
        if (accepted) {
            QCOMPARE(boxes.texts(), QStringList{});
            QCOMPARE(m.u().标签13->text(), QStringLiteral("PF-1"));
        } else {
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("配方的配比明显有误！请再核对比重的值。如果重量的份数是正确的，也可以用换算比重来自动调整比重。")});
            QCOMPARE(m.u().标签13->text(), QStringLiteral("无"));
            // After the refusal the grid is unchanged and the focus is back on 按钮10.
            QCOMPARE(rowsOf(*m.u().数据源3), before);
            QCOMPARE(QApplication::focusWidget(), m.u().按钮10);
        }
    }

    // With 2 places, a quantity of 100 and a loss of 2, the amount is 100×100%×1.02 = 102 and the
    // cost is 102×3 = 306 元. With 0 places, the shares 33.4/33.3/33.3 round to 33 each, so the
    // amounts total 99kg, not 100. Empty prices give 0 元.
    void productionCalculation_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("100 with loss 2") << 2 << Rows{{u"原料"_s, u"3"_s, u"100"_s}} << "100" << "2" << QStringList{u"100"_s}
                                         << QStringList{u"102"_s} << QStringList{u"PF-1"_s, u"100kg"_s, u"102kg"_s, u"1  条"_s, u"306  元"_s};
        QTest::newRow("no decimal places") << 0 << Rows{{u"a"_s, u""_s, u"33.4"_s}, {u"b"_s, u""_s, u"33.3"_s}, {u"c"_s, u""_s, u"33.3"_s}} << "100" << "0"
                                           << QStringList{u"33"_s, u"33"_s, u"33"_s} << QStringList{u"33"_s, u"33"_s, u"33"_s}
                                           << QStringList{u"PF-1"_s, u"100kg"_s, u"99kg"_s, u"3  条"_s, u"0  元"_s};
    }
    void productionCalculation()
    {
        QFETCH(int, places);
        QFETCH(Rows, rows);
        QFETCH(QString, quantity);
        QFETCH(QString, loss);
        QFETCH(QStringList, shares);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, labels);
        // The decimal places are set in the session before Main is constructed.
        session().login.decimalPlaces = places;
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), rows);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        // The real prices count: the formula's own file is calculated.
        enterQuantityAndLoss(m, quantity, loss);
        kvtest::MessageRecorder boxes;
        m.click(m.u().按钮10);
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(columnOf(*m.u().数据源3, 3), shares);
        QCOMPARE(columnOf(*m.u().数据源3, 4), amounts);
        const QStringList shown{m.u().标签13->text(), m.u().标签18->text(), m.u().标签21->text(),
                                m.u().标签19->text(), m.u().标签20->text()};
        QCOMPARE(shown, labels);
    }

    // A figure beyond single precision (the quantity or loss typed as a long
    // run of digits, a price whose cost overflows, parts or shares whose sum
    // does) refuses the button with a message: the formula file, the
    // calculation and its labels keep what they had, and nothing shows or
    // stores a value that is not finite.
    void figuresBeyondSinglePrecisionRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("loss");
        // This is 1 followed by 39 zeros, about 1e39, which is above the largest single-precision
        // value of about 3.4e38.
        const QString huge = u"1"_s + QString(39, u'0');
        const Rows one{{u"原料"_s, u"3"_s, u"100"_s, u"0"_s}};
        QTest::newRow("quantity") << u"按钮10"_s << one << huge << u"0"_s;
        QTest::newRow("loss") << u"按钮10"_s << one << u"100"_s << huge;
        // A price of 1e38 on an amount of 100 pushes the cost beyond single precision.
        QTest::newRow("cost") << u"按钮10"_s << Rows{{u"原料"_s, u"1e+038"_s, u"100"_s, u"0"_s}} << u"100"_s << u"0"_s;
        // Each part of 3e38 fits on its own, but their sum of 6e38 does not.
        QTest::newRow("parts") << u"按钮6"_s << Rows{{u"a"_s, u"0"_s, u"0"_s, u"3e+038"_s}, {u"b"_s, u"0"_s, u"0"_s, u"3e+038"_s}}
                               << u"100"_s << u"0"_s;
        QTest::newRow("shares") << u"按钮2"_s << Rows{{u"a"_s, u"0"_s, u"3e+038"_s, u"0"_s}, {u"b"_s, u"0"_s, u"3e+038"_s, u"0"_s}}
                                << u"100"_s << u"0"_s;
        // A figure stored as a number that is not finite counts as such, not as 0.
        QTest::newRow("price stored as inf") << u"按钮10"_s << Rows{{u"原料"_s, u"inf"_s, u"100"_s, u"0"_s}}
                                             << u"100"_s << u"0"_s;
        QTest::newRow("share stored as -inf") << u"按钮10"_s << Rows{{u"原料"_s, u"3"_s, u"-inf"_s, u"0"_s}}
                                              << u"100"_s << u"0"_s;
        QTest::newRow("part stored as nan") << u"按钮6"_s << Rows{{u"a"_s, u"0"_s, u"0"_s, u"nan"_s}, {u"b"_s, u"0"_s, u"0"_s, u"1"_s}}
                                            << u"100"_s << u"0"_s;
    }

    // A price, share or amount that cannot be kept as typed (its value or
    // its rounded value is not finite, or it is longer than the field) is
    // refused where it is typed or pasted, with a message: the cell and the
    // file keep what they had.
    void figureThatCannotBeKeptRefused_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("message");
        const QString tooLarge = u"数值超出范围，不能保存！"_s;
        QTest::newRow("price 3e308") << 2 << u"3e308"_s << false << tooLarge;
        // Forty digits exceed the 20-character field, which gives a different message from the
        // range message.
        QTest::newRow("price of 40 digits") << 2 << u"1234567890123456789012345678901234567890"_s << false
                                            << u"数值过长，最多20个字符，不能保存！"_s;
        QTest::newRow("share typed as inf") << 3 << u"inf"_s << false << tooLarge;
        QTest::newRow("amount typed as nan") << 4 << u"nan"_s << false << tooLarge;
        QTest::newRow("price 3e308 pasted") << 2 << u"3e308"_s << true << tooLarge;
    }
    void figureThatCannotBeKeptRefused()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-1"));
        m.unlock();
        m.click(m.u().按钮13);
        QCOMPARE(m.gridFile(), QStringLiteral("lib\\PF-1"));
        const Rows before = rowsOf(*m.u().数据源3);
        kvtest::MessageRecorder boxes;
        // A paste goes through the grid itself: it takes focus, the cursor is set on the cell, the
        // clipboard is filled and Ctrl+V is sent. The same refusal is expected as for typing.
        if (pasted) {
            Grid *grid = m.u().表格1;
            grid->setFocus(Qt::MouseFocusReason);
            grid->setCursor(2, column);
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        } else {
            m.typeIntoCell(2, column, typed);
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        QCOMPARE(rowsOf(*m.u().数据源3), before);
        // Both the grid's copy and the formula's own file must still hold the rows from before the
        // edit.
        QCOMPARE(rowsOf(DataSource(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-1"))))), before);
    }
    void figuresBeyondSinglePrecisionRefused()
    {
        QFETCH(QString, button);
        QFETCH(Rows, rows);
        QFETCH(QString, quantity);
        QFETCH(QString, loss);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), rows);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        // This also unlocks the grid, so the real prices take part in the cost.
        enterQuantityAndLoss(m, quantity, loss);
        const auto labels = [&m] {
            QStringList texts;
            for (QLabel *label : {m.u().标签13, m.u().标签18, m.u().标签19, m.u().标签20, m.u().标签21})
                texts.append(label->text());
            return texts;
        };
        const QStringList labelsBefore = labels();
        const Rows before = rowsOf(*m.u().数据源3);
        kvtest::MessageRecorder boxes;
        m.click(m.window->findChild<QPushButton *>(button));
        QCOMPARE(boxes.texts(), QStringList{u"数值过大，无法计算！请检查生产量、经验损耗和原料的单价、比重、份量。"_s});
        QCOMPARE(rowsOf(DataSource(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-1"))))), before);
        // A refused calculation leaves no finished calculation in the session.
        QVERIFY(!session().calculation.done);
        QCOMPARE(labels(), labelsBefore);
    }
};

QTEST_MAIN(TestFormulaGrid)
#include "tst_formulagrid.moc"
