// Every unit a person sees can be clicked: for each window of the program,
// every visible named unit is what lies on top at its centre. A unit may lie
// under an opaque unit drawn over it (a panel swapped with a grid), all but
// a thin rim: nobody sees it then, so nobody can click it by mistake. A unit clipped
// away by its parent is not seen either.
#include "admin/gui/masterdatawindow.h"
#include "admin/gui/inventorywindow.h"
#include "admin/gui/settingswindow.h"
#include "admin/gui/stockpathdialog.h"
#include "platform/gui/treeview.h"
#include "app/helpwindow.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "data/session.h"
#include "formulas/gui/addformulawindow.h"
#include "formulas/gui/saveformulaasdialog.h"
#include "production/gui/pickinglistwindow.h"
#include "production/gui/productionorderwindow.h"
#include "production/gui/querywindow.h"
#include "platform/gui/units.h"
#include "production/gui/statisticswindow.h"
#include "testsupport.h"
#include "upkeep/gui/backupwindow.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

using namespace kv;

using WindowFactory = std::function<Window *()>;
Q_DECLARE_METATYPE(WindowFactory)

namespace {

// The nearest ancestor of `w` (itself included) that has a layout name.
QWidget *namedUnit(QWidget *w)
{
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->parentWidget();
    return w;
}

// True when the unit's centre lies inside every ancestor up to its window,
// so it is drawn at all.
bool centreShown(QWidget *unit)
{
    const QPoint centre = unit->rect().center();
    for (QWidget *w = unit->parentWidget(); w; w = w->parentWidget()) {
        if (!w->rect().contains(unit->mapTo(w, centre)))
            return false;
        if (w->isWindow())
            break;
    }
    return true;
}

// A cover that paints every pixel of its rectangle.
bool paintsOpaque(const QWidget *cover)
{
    return qobject_cast<const QAbstractScrollArea *>(cover) || cover->autoFillBackground()
        || cover->testAttribute(Qt::WA_OpaquePaintEvent);
}

QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Empty when a person can click the unit, or cannot see it at all.
QString problemOf(QWidget *unit)
{
    if (!unit->isVisible() || !centreShown(unit))
        return {};
    const QString cover = kvtest::coveredBy(unit);
    if (cover.isEmpty())
        return {};
    QWidget *top = unit->window();
    QWidget *hit = top->childAt(unit->mapTo(top, unit->rect().center()));
    const QRect own = globalRect(unit);
    for (QWidget *c = hit; c && c != top; c = c->parentWidget()) {
        const QRect hidden = globalRect(c).intersected(own);
        if (paintsOpaque(c) && 10LL * hidden.width() * hidden.height() >= 9LL * own.width() * own.height())
            return {}; // hidden under an opaque unit, but for a thin rim
    }
    return cover;
}

} // namespace

class TestCovered : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void everyVisibleUnitLiesOnTop_data();
    void everyVisibleUnitLiesOnTop();
    void coveredUnitIsNotClicked();

private:
    std::unique_ptr<kvtest::DataFolder> m_folder;
};

void TestCovered::initTestCase()
{
    m_folder = std::make_unique<kvtest::DataFolder>(true);
    QVERIFY(m_folder->ok());
}

void TestCovered::cleanup()
{
    kvtest::deleteLoadedWindows();
    resetSession();
}

void TestCovered::everyVisibleUnitLiesOnTop_data()
{
    // One row per window of the program.
    QTest::addColumn<WindowFactory>("factory");
    QTest::newRow("LoginWindow") << WindowFactory([] { return new LoginWindow; });
    QTest::newRow("MainWindow") << WindowFactory([] { return new MainWindow; });
    QTest::newRow("MainWindow showing formula info") << WindowFactory([] {
        auto *w = new MainWindow;
        w->units().表格1->hide(); // as "信息" leaves it
        return w;
    });
    QTest::newRow("HelpWindow") << WindowFactory([] { return new HelpWindow; });
    QTest::newRow("ProductionOrderWindow") << WindowFactory([] { return new ProductionOrderWindow; });
    QTest::newRow("PickingListWindow") << WindowFactory([] { return new PickingListWindow; });
    QTest::newRow("QueryWindow") << WindowFactory([] { return new QueryWindow; });
    QTest::newRow("StatisticsWindow") << WindowFactory([] { return new StatisticsWindow; });
    QTest::newRow("SettingsWindow") << WindowFactory([] { return new SettingsWindow; });
    for (int page = 1; page <= 3; ++page)
        QTest::newRow(qPrintable(QStringLiteral("SettingsWindow page %1").arg(page))) << WindowFactory([page] {
            auto *w = new SettingsWindow;
            w->findChild<TreeView *>(QStringLiteral("树型框1"))->setCurrentIndex(page);
            w->selectSettingsPage();
            return w;
        });
    QTest::newRow("StockPathDialog") << WindowFactory([] { return new StockPathDialog; });
    QTest::newRow("CustomerWindow") << WindowFactory([] { return new CustomerWindow; });
    QTest::newRow("CategoryWindow") << WindowFactory([] { return new CategoryWindow; });
    QTest::newRow("InventoryWindow") << WindowFactory([] { return new InventoryWindow; });
    QTest::newRow("BackupWindow") << WindowFactory([] { return new BackupWindow; });
    QTest::newRow("AddFormulaWindow") << WindowFactory([] { return new AddFormulaWindow; });
    QTest::newRow("SaveFormulaAsDialog") << WindowFactory([] { return new SaveFormulaAsDialog; });
}

void TestCovered::everyVisibleUnitLiesOnTop()
{
    QFETCH(WindowFactory, factory);
    kvtest::MessageRecorder messages;
    session().rightsLevel = RightsLevel::Administrator;
    session().login = {QStringLiteral("kg"), 2, QStringLiteral("管理员")};
    Window *window = factory();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();

    QStringList problems;
    for (QWidget *unit : window->findChildren<QWidget *>()) {
        if (namedUnit(unit) != unit)
            continue; // Qt's own parts of a unit
        const QString problem = problemOf(unit);
        if (!problem.isEmpty())
            problems.append(problem);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The helper refuses a unit that a sibling created later lies over.
void TestCovered::coveredUnitIsNotClicked()
{
    QWidget window;
    window.resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("原料"), &window);
    button->setObjectName(QStringLiteral("按钮"));
    button->setGeometry(10, 10, 60, 20);
    auto *group = new QGroupBox(QStringLiteral("配方设计"), &window);
    group->setObjectName(QStringLiteral("分组框"));
    group->setGeometry(0, 0, 200, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });

    QTest::ignoreMessage(QtWarningMsg, "cannot click: 按钮 lies under 分组框 (QGroupBox)");
    QVERIFY(!kvtest::clickUnit(button));
    QCOMPARE(clicks, 0);
    button->raise();
    QVERIFY(kvtest::clickUnit(button));
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(TestCovered)
#include "tst_covered.moc"
