/*
 * Connects the main window's production-order and picking-list buttons, customer box and
 * supply-date box to handlers that fill the session's calculation hand-off. Both buttons first
 * require a finished calculation and then open their window. The customer and supply date go into
 * the hand-off as soon as they are chosen, so a window opened later reads them from there.
 */
#include "production/mainhandlers.h"
#include "data/session.h"
#include "platform/convert.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/window.h"
#include "production/pickinglistwindow.h"
#include "production/productionorderwindow.h"
#include "ui/mainunits.h"
#include <QLabel>
#include <QPushButton>

namespace kv {

// When no calculation is done, returns false after a message and leaves the hand-off untouched.
// Otherwise it copies the formula texts, quantity, code and today's spaced date into the hand-off.
bool fillCalculationHandoff(const MainUnits &u)
{
    const CalculationResult &calculation = session().calculation;
    if (!calculation.done) {
        msg::info(QStringLiteral("还未进行计算！"), QStringLiteral("错误"));
        return false;
    }
    // The formula's texts as the main window shows them now (they may have
    // been edited since the formula was chosen).
    const TextBox *specification = u.编辑框4, *process = u.编辑框3;
    const EditBox *formulaName = u.编辑框8;
    CalculationHandoff &h = session().handoff;
    h.specificationText = specification->toPlainText();
    h.processText = process->toPlainText();
    h.formulaName = formulaName->text();
    h.productionQuantity = calculation.quantity;
    h.formulaCode = calculation.formulaCode;
    h.orderDateText = spacedDateText(QDate::currentDate());
    return true;
}

void chooseCustomer(const MainUnits &u, int index)
{
    session().handoff.customerName = u.组合框2->itemText(index);
    // Choosing a customer also takes the date box's current value, so the hand-off holds a supply
    // date even if the date was never picked.
    session().handoff.supplyDate = u.日期框1->dateTime();
}

void chooseSupplyDate(const MainUnits &u)
{
    session().handoff.supplyDate = u.日期框1->dateTime();
}

void openProductionOrder(Window *opener, const MainUnits &u)
{
    if (!fillCalculationHandoff(u))
        return;
    // The window opens only after the hand-off is filled, and records the main window as its
    // opener.
    openWindow<ProductionOrderWindow>()->setOpener(opener);
}

void openPickingList(Window *opener, const MainUnits &u)
{
    if (!fillCalculationHandoff(u))
        return;
    openWindow<PickingListWindow>(u.数据源3)->setOpener(opener);
}

void attachProductionHandlers(Window *window, MainUnits &units)
{
    // The lambdas keep this pointer to the units, so the units must outlive the window's
    // connections.
    MainUnits *u = &units;
    QObject::connect(u->按钮14, &QPushButton::clicked, window, [window, u] { openProductionOrder(window, *u); });
    QObject::connect(u->按钮12, &QPushButton::clicked, window, [window, u] { openPickingList(window, *u); });
    QObject::connect(u->组合框2, &ComboBox::itemChosen, window, [u](int index) { chooseCustomer(*u, index); });
    QObject::connect(u->日期框1, &DateBox::dateChosen, window, [u] { chooseSupplyDate(*u); });
}

} // namespace kv
