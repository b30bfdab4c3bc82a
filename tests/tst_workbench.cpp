// The formula workbench driven through the real main window: choosing a
// formula, the lock and its guards, the masked copy, deleting, grid editing
// and the three calculation buttons.
#include "app/mainwindow.h"
#include "app/session.h"
#include "data/tables.h"
#include "formulas/addformulawindow.h"
#include "formulas/saveformulaasdialog.h"
#include "formulas/workbench.h"
#include "platform/datasource.h"
#include "platform/paths.h"
#include "platform/recordstore.h"
#include "platform/units.h"
#include "testsupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kv;

namespace {

using Rows = QList<QStringList>;

void addCatalogRecord(const QString &category, const QString &code, const QString &name = {})
{
    DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
    catalog.appendRows(1);
    const int r = catalog.rows();
    const QStringList fields{category, code, name + QStringLiteral(" 指标"), name + QStringLiteral(" 工艺"),
                             name + QStringLiteral(" 说明"), name};
    for (int c = 1; c <= fields.size(); ++c)
        catalog.setCell(r, c, fields[c - 1]);
}

void writeFormulaFile(const QString &code, const Rows &rows)
{
    QVERIFY(RecordTable::create(paths::formulaFilePath(code), tables::formulaFields()));
    DataSource file(new DatabaseProvider(tables::formulaFile(code)));
    file.appendRows(int(rows.size()));
    for (int r = 1; r <= rows.size(); ++r)
        for (int c = 1; c <= rows[r - 1].size(); ++c)
            file.setCell(r, c, rows[r - 1][c - 1]);
}

void addFormula(const QString &category, const QString &code, const Rows &rows, const QString &name = {})
{
    addCatalogRecord(category, code, name.isEmpty() ? code + QStringLiteral(" 名称") : name);
    writeFormulaFile(code, rows);
}

void addStock(const QString &name, const QString &quantity, const QString &code, const QString &price)
{
    DataSource stock(new DatabaseProvider(tables::stockTable()));
    stock.appendRows(1);
    const int r = stock.rows();
    const QStringList fields{name, {}, quantity, code, price, QStringLiteral("规格"), QStringLiteral("产地"),
                             QStringLiteral("供应商"), {}, QStringLiteral("类型")};
    for (int c = 1; c <= fields.size(); ++c)
        stock.setCell(r, c, fields[c - 1]);
}

Rows rowsOf(const DataSource &source)
{
    Rows rows;
    for (int r = 1; r <= source.rows(); ++r) {
        QStringList row;
        for (int c = 1; c <= 10; ++c)
            row.append(source.cell(r, c));
        rows.append(row);
    }
    return rows;
}

QStringList columnOf(const DataSource &source, int c)
{
    QStringList texts;
    for (int r = 1; r <= source.rows(); ++r)
        texts.append(source.cell(r, c));
    return texts;
}

// Rows named by the given names with one column filled.
Rows namedRows(const QStringList &names, int column, const QStringList &values)
{
    Rows rows;
    for (int i = 0; i < names.size(); ++i) {
        QStringList row(10);
        row[0] = names[i];
        row[column - 1] = values.value(i);
        rows.append(row);
    }
    return rows;
}

// The main window, shown and active, with the units the tests drive.
class Main {
public:
    Main()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        window->activateWindow();
        active = QTest::qWaitForWindowActive(window.get());
    }
    MainUnits &u() { return window->units(); }
    FormulaWorkbench *bench() { return window->findChild<FormulaWorkbench *>(QStringLiteral("formulaWorkbench")); }
    QString gridFile() { return u().数据源3->databaseProvider()->fileName(); }

    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Opens a combo box's list and picks an item as the user does.
    void pick(ComboBox *box, int index)
    {
        box->setFocus(Qt::MouseFocusReason);
        box->showPopup();
        QAbstractItemView *view = box->view();
        view->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        settle();
    }

    // The offscreen platform reports the popup's activation late; the main
    // window is made active again, as it is on a desktop once a list closes.
    void settle()
    {
        QCoreApplication::processEvents();
        window->activateWindow();
        active = QTest::qWaitFor([this] { return QApplication::activeWindow() == window.get(); });
    }

    // The code list as it drops down, then the choice of `code`.
    void choose(const QString &code)
    {
        ComboBox *codes = u().配方组合框;
        codes->setFocus(Qt::MouseFocusReason);
        codes->showPopup();
        const int index = codes->findText(code);
        QVERIFY2(index >= 0, qPrintable(code));
        QAbstractItemView *view = codes->view();
        view->setCurrentIndex(codes->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        settle();
        QCOMPARE(codes->currentText(), code);
    }

    void unlock()
    {
        if (u().选择框1->isChecked())
            click(u().选择框1);
        QVERIFY(!u().选择框1->isChecked());
    }

    // Types into the cell under the cursor and presses Enter.
    void typeIntoCell(int row, int column, const QString &text)
    {
        Grid *grid = u().表格1;
        grid->setFocus(Qt::MouseFocusReason);
        grid->setCursor(row, column);
        QTest::keyClick(grid, text.at(0).toLatin1());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the edit from a queued call.
        QTRY_VERIFY(QApplication::focusWidget() == grid);
    }

    std::unique_ptr<MainWindow> window;
    bool active = false;
};

const Rows threeMaterials{
    {"丙烯酸乳液", "12.5", "40", "4", "YL-001", "固含50%", "江苏", "苏南化工", "乳液", "甲"},
    {"钛白粉", "18.6", "25", "2.5", "TB-101", "金红石型", "四川", "攀西钛业", "颜料", "乙"},
    {"去离子水", "0.02", "35", "3.5", "SW-001", "", "本厂", "本厂", "溶剂", ""},
};

} // namespace

class TestWorkbench : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        resetSession();
        session().rightsLevel = 2;
        session().login.decimalPlaces = 2;
        session().login.weightUnit = QStringLiteral("kg");
    }
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<AddFormulaWindow *>(w) || qobject_cast<SaveFormulaAsDialog *>(w))
                delete w;
    }

    void lockGuards_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("message");
        const struct { const char *unit, *message; } guards[] = {
            {"按钮4", "配方库被锁定！"}, {"按钮13", "配方库被锁定！"}, {"按钮7", "配方库被锁定！"},
            {"按钮15", "配方库被锁定！"}, {"按钮19", "配方库被锁定！"}, {"按钮3", "配方库被锁定！"},
            {"按钮5", "配方库被锁定！"}, {"按钮18", "配方库被锁定！"}, {"按钮16", "配方库被锁定"},
            {"按钮17", "配方库被锁定！"}, {"组合框1", "没有更改配方的权限！"}, {"列表框1", "配方库被锁定！"},
        };
        for (int level : {0, 2})
            for (const auto &g : guards)
                QTest::addRow("level %d %s", level, g.unit) << level << QString::fromUtf8(g.unit) << QString::fromUtf8(g.message);
    }
    void lockGuards()
    {
        QFETCH(int, level);
        QFETCH(QString, unit);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        addStock(QStringLiteral("钛白粉"), QStringLiteral("500"), QStringLiteral("TB-101"), QStringLiteral("18.6"));
        session().rightsLevel = level;
        Main m;
        m.choose(QStringLiteral("PF-1"));
        m.u().表格1->setCursor(2, 1);
        const Rows before = rowsOf(*m.u().数据源3);
        const QString file = m.gridFile();

        kvtest::MessageRecorder boxes;
        if (unit == QStringLiteral("组合框1")) {
            m.pick(m.u().组合框1, 0);
        } else if (unit == QStringLiteral("列表框1")) {
            m.click(m.u().按钮8);
            ListBox *list = m.u().列表框1;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        } else {
            m.click(m.window->findChild<QPushButton *>(unit));
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("信息："));
        QVERIFY(m.u().选择框1->isChecked());
        QCOMPARE(m.gridFile(), file);
        QCOMPARE(rowsOf(*m.u().数据源3), before);
        QVERIFY(m.u().表格1->isVisible());
        QCOMPARE(m.u().数据源2->rows(), 1);
        QVERIFY(QFile::exists(paths::formulaFilePath(QStringLiteral("PF-1"))));
        QVERIFY(!loadedWindow<AddFormulaWindow>());
    }

    void unlockNeedsRights_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no rights") << 0 << QStringList{QStringLiteral("没有解除锁定的权限！")};
        QTest::newRow("administrator") << 1 << QStringList{};
        QTest::newRow("user with rights") << 2 << QStringList{};
    }
    void unlockNeedsRights()
    {
        QFETCH(int, level);
        QFETCH(QStringList, messages);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        session().rightsLevel = level;
        Main m;
        m.choose(QStringLiteral("PF-1"));
        kvtest::MessageRecorder boxes;
        m.click(m.u().选择框1);
        QCOMPARE(boxes.texts(), messages);
        const bool unlocked = messages.isEmpty();
        QCOMPARE(m.u().选择框1->isChecked(), !unlocked);
        QCOMPARE(m.u().数据源3->isReadOnly(), !unlocked);
        QCOMPARE(m.gridFile(), unlocked ? QStringLiteral("lib\\PF-1") : QStringLiteral("lib\\temp0000"));
        if (unlocked)
            QCOMPARE(rowsOf(*m.u().数据源3), threeMaterials);
    }

    void maskedCopyAfterChoice()
    {
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials, QStringLiteral("内墙乳胶漆"));
        Main m;
        m.u().标签13->setText(QStringLiteral("PF-0"));
        m.u().编辑框10->setText(QStringLiteral("250"));
        m.choose(QStringLiteral("PF-1"));
        QCOMPARE(m.gridFile(), QStringLiteral("lib\\temp0000"));
        QVERIFY(m.u().数据源3->isReadOnly());
        const DataSource &copy = *m.u().数据源3;
        QCOMPARE(copy.rows(), 3);
        for (int r = 1; r <= 3; ++r) {
            const QStringList &real = threeMaterials[r - 1];
            for (int c : {1, 3, 4, 6, 7, 8, 9})
                QCOMPARE(copy.cell(r, c), real[c - 1]);
            QCOMPARE(copy.cell(r, 2), QStringLiteral("********"));
            QCOMPARE(copy.cell(r, 5), QStringLiteral("********"));
            QCOMPARE(copy.cell(r, 10), QStringLiteral("*********"));
        }
        // The formula's own file is untouched.
        DataSource real(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-1"))));
        QCOMPARE(rowsOf(real), threeMaterials);
        // The choice resets the calculation and hands on the catalogue texts.
        QCOMPARE(m.u().标签13->text(), QStringLiteral("无"));
        QCOMPARE(m.u().编辑框10->text(), QStringLiteral("100"));
        QCOMPARE(m.u().编辑框8->text(), QStringLiteral("内墙乳胶漆"));
        const CalculationHandoff &handoff = session().handoff;
        QCOMPARE(handoff.formulaName, QStringLiteral("内墙乳胶漆"));
        QCOMPARE(handoff.specificationText, QStringLiteral("内墙乳胶漆 指标"));
        QCOMPARE(handoff.processText, QStringLiteral("内墙乳胶漆 工艺"));
        QCOMPARE(handoff.supplyDate, QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(QApplication::focusWidget(), m.u().按钮13);
    }

    void maskedCopyAfterLocking_data()
    {
        QTest::addColumn<bool>("chooseWhileUnlocked");
        QTest::addColumn<bool>("withCode");
        QTest::newRow("from the real file") << false << true;
        QTest::newRow("from the copy itself") << true << true;
        QTest::newRow("from no file") << false << false;
    }
    void maskedCopyAfterLocking()
    {
        QFETCH(bool, chooseWhileUnlocked);
        QFETCH(bool, withCode);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        if (withCode && !chooseWhileUnlocked)
            m.choose(QStringLiteral("PF-1"));
        m.unlock();
        if (chooseWhileUnlocked) {
            m.choose(QStringLiteral("PF-1"));
            QCOMPARE(m.gridFile(), QStringLiteral("lib\\temp0000"));
            QVERIFY(!m.u().数据源3->isReadOnly());
        }
        m.click(m.u().选择框1);
        QVERIFY(m.u().选择框1->isChecked());
        QCOMPARE(m.gridFile(), QStringLiteral("lib\\temp0000"));
        QVERIFY(m.u().数据源3->isReadOnly());
        const DataSource &copy = *m.u().数据源3;
        QCOMPARE(copy.rows(), withCode ? 3 : 0);
        for (int r = 1; r <= copy.rows(); ++r) {
            const QStringList &real = threeMaterials[r - 1];
            for (int c : {1, 3, 4, 6, 7, 8, 9})
                QCOMPARE(copy.cell(r, c), real[c - 1]);
            QCOMPARE(copy.cell(r, 2), QStringLiteral("0"));
            QCOMPARE(copy.cell(r, 5), QStringLiteral("********"));
            QCOMPARE(copy.cell(r, 10), QStringLiteral("*********"));
        }
    }

    // Reverse catalogue order; the first record of a repeated code wins.
    void codeListOrderAndDuplicates_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("涂料") << QStringLiteral("涂料") << QStringList{"A", "C", "A"};
        QTest::newRow("胶粘剂") << QStringLiteral("胶粘剂") << QStringList{"B"};
        QTest::newRow("typed, in no record") << QStringLiteral("涂") << QStringList{};
    }
    void codeListOrderAndDuplicates()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, codes);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("涂料"), QStringLiteral("A"), threeMaterials, QStringLiteral("first A"));
        addFormula(QStringLiteral("胶粘剂"), QStringLiteral("B"), {threeMaterials[0]});
        addFormula(QStringLiteral("涂料"), QStringLiteral("C"), {threeMaterials[1]});
        addCatalogRecord(QStringLiteral("涂料"), QStringLiteral("A"), QStringLiteral("second A"));
        Main m;
        m.u().类别组合框->setEditText(category);
        ComboBox *list = m.u().配方组合框;
        list->setEditText(QStringLiteral("typed"));
        list->showPopup();
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemText(i));
        QCOMPARE(shown, codes);
        QCOMPARE(list->currentText(), QString());
        list->hidePopup();
        if (category != QStringLiteral("涂料"))
            return;
        m.choose(QStringLiteral("A"));
        QCOMPARE(m.u().数据源2->currentRecord(), 1);
        QCOMPARE(m.u().编辑框8->text(), QStringLiteral("first A"));
        QCOMPARE(session().handoff.formulaName, QStringLiteral("first A"));
        QCOMPARE(m.u().数据源3->rows(), 3);
    }

    void codeListNeedsCategory()
    {
        kvtest::DataFolder folder;
        DataSource(new DatabaseProvider(tables::categoryTable())).deleteRows(1, 1);
        Main m;
        QCOMPARE(m.bench()->category(), QString());
        kvtest::MessageRecorder boxes;
        m.u().配方组合框->showPopup();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选择配方类别！")});
        QCOMPARE(m.u().配方组合框->count(), 0);
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("codesAfter");
        QTest::addColumn<bool>("filesGone");
        QTest::newRow("confirmed") << true << "A" << QStringList{"B", "A"} << true;
        QTest::newRow("cancelled") << false << "A" << QStringList{"A", "B", "A"} << false;
        QTest::newRow("code without record") << true << "C" << QStringList{"A", "B", "A"} << true;
    }
    void deleting()
    {
        QFETCH(bool, answer);
        QFETCH(QString, code);
        QFETCH(QStringList, codesAfter);
        QFETCH(bool, filesGone);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("A"), threeMaterials);
        addFormula(QStringLiteral("我的配方"), QStringLiteral("B"), threeMaterials);
        addCatalogRecord(QStringLiteral("我的配方"), QStringLiteral("A"));
        writeFormulaFile(QStringLiteral("C"), threeMaterials);
        const QString edb = paths::formulaFilePath(code);
        const QString edt = paths::companionOf(edb);
        QVERIFY(QFile::exists(edb) && QFile::exists(edt));
        Main m;
        m.unlock();
        if (code == QLatin1String("C"))
            m.u().配方组合框->setEditText(code);
        else
            m.choose(code);
        const QString fileBefore = m.gridFile();
        kvtest::MessageRecorder boxes(answer);
        m.click(m.u().按钮15);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("删除配方是不可恢复！还要继续吗？")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("警告"));
        QVERIFY(boxes.shown.last().withCancel);
        QCOMPARE(columnOf(*m.u().数据源2, 2), codesAfter);
        QCOMPARE(QFile::exists(edb), !filesGone);
        QCOMPARE(QFile::exists(edt), !filesGone);
        QVERIFY(QFile::exists(paths::formulaFilePath(QStringLiteral("B"))));
        QVERIFY(QFile::exists(folder.lib() + QStringLiteral("/temp0000.edb")));
        const bool recordRemoved = answer && code == QLatin1String("A");
        QCOMPARE(m.bench()->code(), recordRemoved ? QString() : code);
        QCOMPARE(m.gridFile(), answer ? QString() : fileBefore);
    }

    // A code that names no formula file inside the data folder deletes no file.
    void deletingUnsafeCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("target");
        QTest::newRow("parent folder") << QStringLiteral("..\\outside") << QStringLiteral("outside");
        QTest::newRow("slash") << QStringLiteral("../outside") << QStringLiteral("outside");
        QTest::newRow("through lib") << QStringLiteral("..\\lib\\设置") << QStringLiteral("lib/设置");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("lib/..");
    }
    void deletingUnsafeCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, target);
        kvtest::DataFolder folder;
        QFile outside(folder.path() + QStringLiteral("/outside.edb"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        QVERIFY(QFile::copy(outside.fileName(), folder.path() + QStringLiteral("/outside.edt")));
        QVERIFY(QFile::copy(outside.fileName(), folder.path() + QStringLiteral("/lib/...edb")));
        addCatalogRecord(QStringLiteral("我的配方"), code);
        Main m;
        m.unlock();
        m.u().配方组合框->setEditText(code);
        kvtest::MessageRecorder boxes(true);
        m.click(m.u().按钮15);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(QFile::exists(folder.path() + QLatin1Char('/') + target + QStringLiteral(".edb")));
        QVERIFY(QFile::exists(folder.path() + QStringLiteral("/outside.edt")));
        QVERIFY(QFile::exists(folder.lib() + QStringLiteral("/设置.edt")));
        // The catalogue record of the code is still removed.
        QCOMPARE(m.u().数据源2->rows(), 0);
    }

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
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-1"));
        m.unlock();
        m.click(m.u().按钮13);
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

    void rowOperations_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("cursorRow");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("cursorAfter");
        const QStringList five{"1", "2", "3", "4", "5"};
        QTest::newRow("insert on row 3 of five") << "按钮18" << 3 << QStringList{"1", "2", "", "3", "4", "5"} << 3;
        QTest::newRow("move up on row 1") << "按钮16" << 1 << five << 1;
        QTest::newRow("move up on row 4") << "按钮16" << 4 << QStringList{"1", "2", "4", "3", "5"} << 3;
        QTest::newRow("move down on the last row") << "按钮17" << 5 << five << 5;
        QTest::newRow("move down on row 2") << "按钮17" << 2 << QStringList{"1", "3", "2", "4", "5"} << 3;
        QTest::newRow("delete row 2") << "按钮5" << 2 << QStringList{"1", "3", "4", "5"} << -1;
        QTest::newRow("add") << "按钮3" << 2 << QStringList{"1", "2", "3", "4", "5", ""} << -1;
    }
    void rowOperations()
    {
        QFETCH(QString, button);
        QFETCH(int, cursorRow);
        QFETCH(QStringList, names);
        QFETCH(int, cursorAfter);
        kvtest::DataFolder folder;
        Rows five;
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
        QCOMPARE(boxes.texts(), QStringList{});
        DataSource real(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-1"))));
        QCOMPARE(columnOf(real, 1), names);
        for (int r = 1; r <= real.rows(); ++r) {
            const QString name = real.cell(r, 1);
            QCOMPARE(real.cell(r, 5), name.isEmpty() ? QString() : QStringLiteral("M") + name);
            QCOMPARE(real.cell(r, 10), name.isEmpty() ? QString() : QStringLiteral("x") + name);
        }
        if (cursorAfter > 0)
            QCOMPARE(m.u().表格1->cursorRow(), cursorAfter);
    }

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
        m.u().表格1->setCursor(3, 1);
        kvtest::MessageRecorder boxes;
        if (fromList) {
            m.click(m.u().按钮8);
            QVERIFY(m.u().画板6->isVisible());
            ListBox *list = m.u().列表框1;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        } else {
            m.pick(m.u().组合框1, 1);
        }
        QCOMPARE(boxes.texts(), QStringList{});
        const QStringList row = rowsOf(*m.u().数据源3).value(2);
        QCOMPARE(row, (QStringList{"滑石粉", "1.2", "35", "3.5", "HS-202", "规格", "产地", "供应商", "类型", ""}));
        QCOMPARE(m.u().编辑框6->text(), QStringLiteral("库存：120kg"));
        // The stock level follows the cursor.
        m.u().表格1->setCursor(2, 1);
        QCOMPARE(m.u().编辑框6->text(), QStringLiteral("500kg"));
        m.u().表格1->setCursor(1, 1);
        QCOMPARE(m.u().编辑框6->text(), QStringLiteral("库存无记录！"));
    }

    void conversion_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("roundedParts");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<bool>("windowActive");
        QTest::newRow("30/20/50") << QStringList{"30", "20", "50"} << QStringList{"30", "20", "50"} << QStringList{"30", "20", "50"} << true;
        QTest::newRow("1/2") << QStringList{"1", "2"} << QStringList{"1", "2"} << QStringList{"33.3333", "66.6667"} << true;
        QTest::newRow("1.234 with two places") << QStringList{"1.234", "1"} << QStringList{"1.23", "1"} << QStringList{"55.157", "44.843"} << true;
        // No focus-in reaches a window in the background; the rounding
        // still runs first.
        QTest::newRow("1.234, window in the background") << QStringList{"1.234", "1"} << QStringList{"1.23", "1"} << QStringList{"55.157", "44.843"} << false;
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
        QCOMPARE(m.u().标签13->text(), QStringLiteral("无"));
    }

    void balancing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QStringList>("balanced");
        QTest::newRow("30/30 beside an unnamed 40") << QStringList{"a", "b", ""} << QStringList{"30", "30", "40"}
                                                    << QStringList{"50", "50", "40"};
        QTest::newRow("three shares of 1") << QStringList{"a", "b", "c"} << QStringList{"1", "1", "1"}
                                           << QStringList{"33.33", "33.33", "33.33"};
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

    void shareSumWindow_data()
    {
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly 99.9") << QStringList{"60", "39.9"} << true;
        QTest::newRow("exactly 100.1") << QStringList{"100.1"} << true;
        QTest::newRow("99.8999939") << QStringList{"99.8999939"} << false;
        QTest::newRow("100.100006") << QStringList{"100.100006"} << false;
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
            QCOMPARE(rowsOf(*m.u().数据源3), before);
            QCOMPARE(QApplication::focusWidget(), m.u().按钮10);
        }
    }

    void productionCalculation_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("100 with loss 2") << 2 << Rows{{"原料", "3", "100"}} << "100" << "2" << QStringList{"100"}
                                         << QStringList{"102"} << QStringList{"PF-1", "100kg", "102kg", "1  条", "306  元"};
        QTest::newRow("no decimal places") << 0 << Rows{{"a", "", "33.4"}, {"b", "", "33.3"}, {"c", "", "33.3"}} << "100" << "0"
                                           << QStringList{"33", "33", "33"} << QStringList{"33", "33", "33"}
                                           << QStringList{"PF-1", "100kg", "99kg", "3  条", "0  元"};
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
        session().login.decimalPlaces = places;
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), rows);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        // The real prices count: the formula's own file is calculated.
        m.unlock();
        m.click(m.u().按钮13);
        m.u().编辑框10->clear();
        QTest::keyClicks(m.u().编辑框10, quantity);
        m.u().编辑框7->clear();
        QTest::keyClicks(m.u().编辑框7, loss);
        kvtest::MessageRecorder boxes;
        m.click(m.u().按钮10);
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(columnOf(*m.u().数据源3, 3), shares);
        QCOMPARE(columnOf(*m.u().数据源3, 4), amounts);
        const QStringList shown{m.u().标签13->text(), m.u().标签18->text(), m.u().标签21->text(),
                                m.u().标签19->text(), m.u().标签20->text()};
        QCOMPARE(shown, labels);
    }
};

QTEST_MAIN(TestWorkbench)
#include "tst_workbench.moc"
