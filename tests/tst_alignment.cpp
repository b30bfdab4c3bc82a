// Figures read right-aligned: the number columns (price, share, amount) of the
// formula grid and of the printed sheets; and a figure too wide for its label
// shrinks inside it instead of losing digits or spilling over its neighbours.
#include "testsupport.h"
#include "workbenchfixture.h"
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

using namespace kv;
using namespace kvtest;

class TestAlignment : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { startWorkbenchSession(); }
    void formulaGridNumberColumns();
    void sheetNumberColumns_data();
    void sheetNumberColumns();
    void wideFigureShrinksInsideItsLabel_data();
    void wideFigureShrinksInsideItsLabel();
};

namespace {
bool rightAligned(const QVariant &alignment)
{
    return (alignment.toInt() & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
}
} // namespace

void TestAlignment::formulaGridNumberColumns()
{
    kvtest::DataFolder folder;
    addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"),
               {{QStringLiteral("钛白粉"), QStringLiteral("18.6"), QStringLiteral("60"), QStringLiteral("6"),
                 QStringLiteral("TB-101")}});
    Main m;
    m.choose(QStringLiteral("PF-1"));
    QAbstractItemModel *grid = m.u().表格1->model();
    QCOMPARE(grid->rowCount(), 1);
    QStringList right;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (rightAligned(grid->index(0, c).data(Qt::TextAlignmentRole)))
            right.append(grid->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(right, (QStringList{QStringLiteral("单价"), QStringLiteral("比例"), QStringLiteral("用量")}));
}

void TestAlignment::sheetNumberColumns_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("cost report: price, share, amount") << QStringLiteral("lib\\原料配方成本模板.grd") << 9 << QList<int>{2, 3, 4};
    QTest::newRow("material report: share, amount") << QStringLiteral("lib\\原料配方模板.grd") << 33 << QList<int>{2, 3};
    QTest::newRow("production order: amount, actual") << QStringLiteral("lib\\生产单模板.grd") << 7 << QList<int>{4, 5};
    QTest::newRow("production order: total") << QStringLiteral("lib\\生产单模板.grd") << 24 << QList<int>{4};
    QTest::newRow("picking list: amount, issued") << QStringLiteral("lib\\领料单模板.grd") << 22 << QList<int>{5, 6};
}

void TestAlignment::sheetNumberColumns()
{
    QFETCH(QString, sheet);
    QFETCH(int, row);
    QFETCH(QList<int>, columns);
    kvtest::DataFolder folder;
    DataSource source(new GenericProvider);
    QVERIFY(source.loadTemplate(sheet));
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
    QTest::newRow("too wide") << QStringLiteral("123456789012.34kg") << true;
}

void TestAlignment::wideFigureShrinksInsideItsLabel()
{
    QFETCH(QString, figure);
    QFETCH(bool, shrinks);
    kvtest::DataFolder folder;
    Main m;
    const QRect before = m.u().标签20->geometry();
    m.u().标签20->setText(figure);
    auto *label = qobject_cast<NumberLabel *>(m.u().标签20);
    QVERIFY(label);
    QCOMPARE(label->geometry(), before);
    const QFont shown = label->fittedFont();
    QCOMPARE(QFontInfo(shown).pixelSize() < QFontInfo(label->font()).pixelSize(), shrinks);
    QVERIFY(QFontMetrics(shown).horizontalAdvance(figure) < label->contentsRect().width());
    QVERIFY(!label->grab().isNull());
}

QTEST_MAIN(TestAlignment)
#include "tst_alignment.moc"
