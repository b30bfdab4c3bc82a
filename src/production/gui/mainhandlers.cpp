/*
 * Copies the session's finished calculation into the session's hand-off, records the customer and
 * supply-date choices there, and opens the production-order or picking-list window. Both windows
 * read that shared hand-off, so each open refreshes it first.
 */
#include "production/gui/mainhandlers.h"
#include "data/session.h"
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

bool fillCalculationHandoff(const MainUnits &)
{
    const CalculationResult &calculation = session().calculation;
    if (!calculation.done) {
        msg::info(QStringLiteral("还未进行计算！"), QStringLiteral("错误"));
        return false;
    }
    // Everything of the formula comes with the calculation: a formula
    // edited, unlocked or deleted since changes no document of it.
    CalculationHandoff &h = session().handoff;
    h.calculationNumber = calculation.number;
    h.specificationText = calculation.specificationText;
    h.processText = calculation.processText;
    h.formulaName = calculation.formulaName;
    h.rows = calculation.rows;
    h.productionQuantity = calculation.quantity;
    h.formulaCode = calculation.formulaCode;
    // Stamped with today at each open, so an order opened on a later day carries a new order date.
    h.orderDateText = spacedDateText(QDate::currentDate());
    return true;
}

void chooseCustomer(const MainUnits &u, int index)
{
    const MainRoles role(u);
    // The supply date is read again with the customer, so both hand-off fields stand even if no
    // date was ever chosen.
    session().handoff.customerName = role.customerBox.itemText(index);
    session().handoff.supplyDate = role.supplyDateBox.dateTime();
}

void chooseSupplyDate(const MainUnits &u)
{
    session().handoff.supplyDate = MainRoles(u).supplyDateBox.dateTime();
}

void openProductionOrder(Window *opener, const MainUnits &u)
{
    // No window opens while no calculation stands.
    if (!fillCalculationHandoff(u))
        return;
    openWindow<ProductionOrderWindow>()->setOpener(opener);
}

void openPickingList(Window *opener, const MainUnits &u)
{
    if (!fillCalculationHandoff(u))
        return;
    // The picking list also gets the main window's formula-rows source.
    openWindow<PickingListWindow>(&MainRoles(u).formulaRows)->setOpener(opener);
}

void attachProductionHandlers(Window *window, MainUnits &units)
{
    // Each lambda keeps this pointer, so the units must outlive the window these connections are
    // bound to.
    MainUnits *u = &units;
    QObject::connect(u->按钮14, &QPushButton::clicked, window, [window, u] { openProductionOrder(window, *u); });
    QObject::connect(u->按钮12, &QPushButton::clicked, window, [window, u] { openPickingList(window, *u); });
    QObject::connect(u->组合框2, &ComboBox::itemChosen, window, [u](int index) { chooseCustomer(*u, index); });
    QObject::connect(u->日期框1, &DateBox::dateChosen, window, [u] { chooseSupplyDate(*u); });
}

} // namespace kv
