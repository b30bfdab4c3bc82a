#include "production/gui/mainhandlers.h"
#include "data/session.h"
#include "formulas/formularows.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include "platform/gui/window.h"
#include "production/gui/pickinglistwindow.h"
#include "production/gui/productionorderwindow.h"
#include "ui/mainunits.h"
#include <QLabel>
#include <QPushButton>

namespace kv {

bool fillCalculationHandoff(const MainUnits &u)
{
    const CalculationResult &calculation = session().calculation;
    if (!calculation.done) {
        msg::info(QStringLiteral("还未进行计算！"), QStringLiteral("错误"));
        return false;
    }
    // The calculated formula's texts as its catalogue record holds them now,
    // with what was typed into the information panel stored first: the panel
    // shows whatever record the code list's walk left current. Without a
    // record (the formula was deleted since) the texts are empty.
    DataSource &catalogue = MainRoles(u).catalogue;
    bind::storeTyped(&catalogue);
    const int record = formulas::findCatalogRecord(catalogue, calculation.formulaCode);
    CalculationHandoff &h = session().handoff;
    h.specificationText = catalogue.cell(record, QStringLiteral("技术指标"));
    h.processText = catalogue.cell(record, QStringLiteral("制备工艺"));
    h.formulaName = catalogue.cell(record, QStringLiteral("配方名"));
    h.productionQuantity = calculation.quantity;
    h.formulaCode = calculation.formulaCode;
    h.orderDateText = spacedDateText(QDate::currentDate());
    return true;
}

void chooseCustomer(const MainUnits &u, int index)
{
    const MainRoles role(u);
    session().handoff.customerName = role.customerBox.itemText(index);
    session().handoff.supplyDate = role.supplyDateBox.dateTime();
}

void chooseSupplyDate(const MainUnits &u)
{
    session().handoff.supplyDate = MainRoles(u).supplyDateBox.dateTime();
}

void openProductionOrder(Window *opener, const MainUnits &u)
{
    if (!fillCalculationHandoff(u))
        return;
    openWindow<ProductionOrderWindow>()->setOpener(opener);
}

void openPickingList(Window *opener, const MainUnits &u)
{
    if (!fillCalculationHandoff(u))
        return;
    openWindow<PickingListWindow>(&MainRoles(u).formulaRows)->setOpener(opener);
}

void attachProductionHandlers(Window *window, MainUnits &units)
{
    MainUnits *u = &units;
    QObject::connect(u->按钮14, &QPushButton::clicked, window, [window, u] { openProductionOrder(window, *u); });
    QObject::connect(u->按钮12, &QPushButton::clicked, window, [window, u] { openPickingList(window, *u); });
    QObject::connect(u->组合框2, &ComboBox::itemChosen, window, [u](int index) { chooseCustomer(*u, index); });
    QObject::connect(u->日期框1, &DateBox::dateChosen, window, [u] { chooseSupplyDate(*u); });
}

} // namespace kv
