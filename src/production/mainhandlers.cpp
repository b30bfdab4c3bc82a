#include "production/mainhandlers.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "platform/convert.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "production/pickinglistwindow.h"
#include "production/productionorderwindow.h"
#include <QLabel>
#include <QPushButton>

namespace kv {

bool fillCalculationHandoff(MainWindow *window)
{
    MainUnits &u = window->units();
    if (u.标签13->text() == QStringLiteral("无")) {
        msg::info(QStringLiteral("还未进行计算！"), QStringLiteral("错误"));
        return false;
    }
    CalculationHandoff &h = session().handoff;
    h.specificationText = u.编辑框4->toPlainText();
    h.processText = u.编辑框3->toPlainText();
    h.formulaName = u.编辑框8->text();
    h.productionQuantity = float(textToNumber(u.标签18->text()));
    h.formulaCode = u.标签13->text();
    h.orderDateText = spacedDateText(QDate::currentDate());
    return true;
}

void chooseCustomer(MainWindow *window, int index)
{
    MainUnits &u = window->units();
    session().handoff.customerName = u.组合框2->itemText(index);
    session().handoff.supplyDate = u.日期框1->dateTime();
}

void chooseSupplyDate(MainWindow *window)
{
    session().handoff.supplyDate = window->units().日期框1->dateTime();
}

void openProductionOrder(MainWindow *window)
{
    if (!fillCalculationHandoff(window))
        return;
    openWindow<ProductionOrderWindow>()->setOpener(window);
}

void openPickingList(MainWindow *window)
{
    if (!fillCalculationHandoff(window))
        return;
    openWindow<PickingListWindow>(window->units().数据源3)->setOpener(window);
}

void attachProductionHandlers(MainWindow *window)
{
    MainUnits &u = window->units();
    QObject::connect(u.按钮14, &QPushButton::clicked, window, [window] { openProductionOrder(window); });
    QObject::connect(u.按钮12, &QPushButton::clicked, window, [window] { openPickingList(window); });
    QObject::connect(u.组合框2, &ComboBox::itemChosen, window, [window](int index) { chooseCustomer(window, index); });
    QObject::connect(u.日期框1, &DateBox::dateChosen, window, [window] { chooseSupplyDate(window); });
}

} // namespace kv
