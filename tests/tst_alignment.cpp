// Figures read right-aligned: the figure columns of every grid of the windows
// and of the printed sheets; and a figure too wide for its label
// shrinks inside it instead of losing digits or spilling over its neighbours.
#include "admin/gui/masterdatawindow.h"
#include "admin/gui/inventorywindow.h"
#include "admin/gui/settingswindow.h"
#include "data/stocklistcells.h"
#include "platform/gui/sheetprinter.h"
#include "production/gui/querywindow.h"
#include "testsupport.h"
#include "workbenchfixture.h"
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

using namespace kv;
using namespace kvtest;
using namespace Qt::StringLiterals;

class TestAlignment : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init before every case and before each data row.
    void init() { startWorkbenchSession(); }
    void gridFigureColumns_data();
    void gridFigureColumns();
    void sheetNumberColumns_data();
    void sheetNumberColumns();
    void wideFigureShrinksInsideItsLabel_data();
    void wideFigureShrinksInsideItsLabel();
};

namespace {
// Only the horizontal bits are compared. AlignRight|AlignVCenter (0x82) masks to 0x02 and counts
// as right. An unset role gives toInt() == 0, which counts as not right.
bool rightAligned(const QVariant &alignment)
{
    return (alignment.toInt() & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
}
} // namespace

void TestAlignment::gridFigureColumns_data()
{
    // Every grid over a table, and the stock list as printed: the headings
    // of the columns that read right-aligned (all others read left).
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("figures");
    // Headings are listed in column order, because the check compares ordered lists.
    QTest::newRow("formula materials") << u"MainWindow"_s << u"表格1"_s << QStringList{u"单价"_s, u"比例"_s, u"用量"_s};
    QTest::newRow("query results") << u"QueryWindow"_s << u"表格1"_s << QStringList{u"生产量"_s};
    QTest::newRow("stock") << u"InventoryWindow"_s << u"表格1"_s << QStringList{u"库存数量"_s, u"单价"_s};
    QTest::newRow("stock list sheet") << u"InventoryWindow"_s << u"表格2"_s << QStringList{u"库存数量"_s, u"单价"_s};
    // An empty list means that no column of that grid may be right-aligned.
    QTest::newRow("users") << u"SettingsWindow"_s << u"表格1"_s << QStringList{};
    QTest::newRow("customers") << u"CustomerWindow"_s << u"表格1"_s << QStringList{};
    QTest::newRow("categories") << u"CategoryWindow"_s << u"表格1"_s << QStringList{};
}

void TestAlignment::gridFigureColumns()
{
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(QStringList, figures);
    kvtest::DataFolder folder(true);
    // This formula is the one Main picks below by its code PF-1, so the formula grid has a record
    // row to read.
    addFormula(u"我的配方"_s, u"PF-1"_s, {{u"钛白粉"_s, u"18.6"_s, u"60"_s, u"6"_s, u"TB-101"_s}});
    std::unique_ptr<Main> main;
    std::unique_ptr<Window> w;
    if (window == u"MainWindow"_s) {
        main = std::make_unique<Main>();
        main->choose(u"PF-1"_s);
    } else if (window == u"QueryWindow"_s) {
        w = std::make_unique<QueryWindow>();
    } else if (window == u"InventoryWindow"_s) {
        w = std::make_unique<InventoryWindow>();
    } else if (window == u"SettingsWindow"_s) {
        w = std::make_unique<SettingsWindow>();
    } else if (window == u"CustomerWindow"_s) {
        w = std::make_unique<CustomerWindow>();
    } else {
        w = std::make_unique<CategoryWindow>();
    }
    // Main keeps its window in a member while the other windows are widgets themselves; both paths
    // give the top widget in which the grid is found by object name.
    QWidget *shown = main ? static_cast<QWidget *>(main->window.get()) : w.get();
    auto *g = shown->findChild<Grid *>(grid);
    QVERIFY(g);
    DataSource *source = g->source();
    // The row whose cells are read: a record, or the first item of the list.
    int row = 1;
    // The sheet grid is read after printStockList runs with a preview responder that does nothing.
    // The responder is then cleared so that later cases are not affected, and the cells are read
    // at the sheet's first item row.
    if (grid == u"表格2"_s) {
        setPreviewResponder([](const DataSource &) {});
        static_cast<InventoryWindow *>(w.get())->printStockList();
        setPreviewResponder({});
        row = stocklistcells::firstItemRow;
    }
    // Rows are appended up to row so that an empty table still has a cell to read. With 0 rows and
    // row 1, one row is added.
    if (source->rows() < row)
        source->appendRows(row - source->rows());
    QStringList right;
    // Columns here are 1-based and the model is 0-based, hence c - 1 for both the cell and its
    // heading.
    for (int c = 1; c <= source->columns(); ++c)
        if (rightAligned(source->index(row - 1, c - 1).data(Qt::TextAlignmentRole)))
            right.append(source->headerData(c - 1, Qt::Horizontal, Qt::DisplayRole).toString());
    QCOMPARE(right, figures);
}

void TestAlignment::sheetNumberColumns_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("columns");
    // Row and column numbers in these rows are 1-based, as in the check below.
    QTest::newRow("cost report: price, share, amount") << QStringLiteral("lib\\原料配方成本模板.grd") << 9 << QList<int>{2, 3, 4};
    QTest::newRow("material report: share, amount") << QStringLiteral("lib\\原料配方模板.grd") << 33 << QList<int>{2, 3};
    QTest::newRow("production order: amount, actual") << QStringLiteral("lib\\生产单模板.grd") << 7 << QList<int>{4, 5};
    QTest::newRow("production order: total") << QStringLiteral("lib\\生产单模板.grd") << 24 << QList<int>{4};
    QTest::newRow("statistics: totals") << QStringLiteral("lib\\统计表模板.grd") << 5 << QList<int>{2, 5};
    QTest::newRow("picking list: amount, issued") << QStringLiteral("lib\\领料单模板.grd") << 22 << QList<int>{5, 6};
}

void TestAlignment::sheetNumberColumns()
{
    QFETCH(QString, sheet);
    QFETCH(int, row);
    QFETCH(QList<int>, columns);
    // The template paths are relative and are resolved against the current directory that
    // DataFolder sets to its copy.
    kvtest::DataFolder folder;
    DataSource source(new GenericProvider);
    QVERIFY(source.loadTemplate(sheet));
    // Every column is checked, not only the listed ones, so a column that is right-aligned by
    // mistake fails with its number.
    for (int c = 1; c <= source.columns(); ++c) {
        const bool right = rightAligned(source.index(row - 1, c - 1).data(Qt::TextAlignmentRole));
        QVERIFY2(right == columns.contains(c), qPrintable(QStringLiteral("column %1").arg(c)));
    }
}

void TestAlignment::wideFigureShrinksInsideItsLabel_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("fits") << QStringLiteral("100kg") << false;
    // The first figure fits the label and the second does not.
    QTest::newRow("too wide") << QStringLiteral("123456789012.34kg") << true;
}

void TestAlignment::wideFigureShrinksInsideItsLabel()
{
    QFETCH(QString, figure);
    QFETCH(bool, shrinks);
    kvtest::DataFolder folder;
    Main m;
    // The geometry is taken before setText so the check can show that even the wide figure leaves
    // the label's size and place unchanged.
    const QRect before = m.u().标签20->geometry();
    m.u().标签20->setText(figure);
    auto *label = qobject_cast<NumberLabel *>(m.u().标签20);
    QVERIFY(label);
    QCOMPARE(label->geometry(), before);
    const QFont shown = label->fittedFont();
    // A fitted pixel size smaller than the label's own font means the figure shrank. In either
    // case the fitted text must be narrower than the contents area.
    QCOMPARE(QFontInfo(shown).pixelSize() < QFontInfo(label->font()).pixelSize(), shrinks);
    QVERIFY(QFontMetrics(shown).horizontalAdvance(figure) < label->contentsRect().width());
    // grab renders the label off screen, so its painting with the fitted font runs at least once.
    QVERIFY(!label->grab().isNull());
}

QTEST_MAIN(TestAlignment)
#include "tst_alignment.moc"
