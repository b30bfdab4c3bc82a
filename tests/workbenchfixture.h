#pragma once
// Shared by the workbench tests: formulas, catalogue records and stock items
// written into a test data folder, and the main window shown and active
// with the steps a user takes in it.
#include "data/foldernames.h"
#include "app/mainwindow.h"
#include "data/session.h"
#include "data/tables.h"
#include "formulas/gui/workbenchhandlers.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "platform/gui/units.h"
#include "testsupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace kvtest {

using namespace kv;
using Rows = QList<QStringList>;

// A user with rights logged in, with two decimal places and "kg".
inline void startWorkbenchSession()
{
    kv::resetSession();
    kv::session().rightsLevel = kv::RightsLevel::WithRights;
    kv::session().login.decimalPlaces = 2;
    kv::session().login.weightUnit = QStringLiteral("kg");
}

inline void addCatalogRecord(const QString &category, const QString &code, const QString &name = {})
{
    DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
    catalog.appendRows(1);
    const int r = catalog.rows();
    const QStringList fields{category, code, name + QStringLiteral(" 指标"), name + QStringLiteral(" 工艺"),
                             name + QStringLiteral(" 说明"), name};
    for (int c = 1; c <= fields.size(); ++c)
        catalog.setCell(r, c, fields[c - 1]);
}

inline void writeFormulaFile(const QString &code, const Rows &rows)
{
    QVERIFY(RecordTable::create(foldernames::formulaFilePath(code), tables::formulaFields()));
    DataSource file(new DatabaseProvider(tables::formulaFile(code)));
    file.appendRows(int(rows.size()));
    for (int r = 1; r <= rows.size(); ++r)
        for (int c = 1; c <= rows[r - 1].size(); ++c)
            file.setCell(r, c, rows[r - 1][c - 1]);
}

inline void addFormula(const QString &category, const QString &code, const Rows &rows, const QString &name = {})
{
    addCatalogRecord(category, code, name.isEmpty() ? code + QStringLiteral(" 名称") : name);
    writeFormulaFile(code, rows);
}

inline void addStock(const QString &name, const QString &quantity, const QString &code, const QString &price)
{
    DataSource stock(new DatabaseProvider(tables::stockTable()));
    stock.appendRows(1);
    const int r = stock.rows();
    const QStringList fields{name, {}, quantity, code, price, QStringLiteral("规格"), QStringLiteral("产地"),
                             QStringLiteral("供应商"), {}, QStringLiteral("类型")};
    for (int c = 1; c <= fields.size(); ++c)
        stock.setCell(r, c, fields[c - 1]);
}

// Every row of a source, its first `columns` cells each.
inline Rows rowsOf(const DataSource &source, int columns = 10)
{
    Rows rows;
    for (int r = 1; r <= source.rows(); ++r) {
        QStringList row;
        for (int c = 1; c <= columns; ++c)
            row.append(source.cell(r, c));
        rows.append(row);
    }
    return rows;
}

inline QStringList columnOf(const DataSource &source, int c)
{
    QStringList texts;
    for (int r = 1; r <= source.rows(); ++r)
        texts.append(source.cell(r, c));
    return texts;
}

// Rows named by the given names with one column filled.
inline Rows namedRows(const QStringList &names, int column, const QStringList &values)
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

    void click(QAbstractButton *button) { QVERIFY(kvtest::clickUnit(button)); }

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

inline const Rows threeMaterials{
    {u"丙烯酸乳液"_s, u"12.5"_s, u"40"_s, u"4"_s, u"YL-001"_s, u"固含50%"_s, u"江苏"_s, u"苏南化工"_s, u"乳液"_s, u"甲"_s},
    {u"钛白粉"_s, u"18.6"_s, u"25"_s, u"2.5"_s, u"TB-101"_s, u"金红石型"_s, u"四川"_s, u"攀西钛业"_s, u"颜料"_s, u"乙"_s},
    {u"去离子水"_s, u"0.02"_s, u"35"_s, u"3.5"_s, u"SW-001"_s, u""_s, u"本厂"_s, u"本厂"_s, u"溶剂"_s, u""_s},
};

} // namespace kvtest
