#pragma once
// The main window's production handlers: the calculation hand-off, the
// customer and supply-date choices, and the production-order and
// picking-list buttons.
namespace kv {
class Window;
struct MainUnits;

// Wires the handlers below to the main window's units.
void attachProductionHandlers(Window *window, MainUnits &units);

// The one writer of the hand-off's formula part: the session's calculation
// result and the calculated formula's catalogue record; refuses ("还未进行计算！")
// while no calculation stands.
bool fillCalculationHandoff(const MainUnits &u);
void chooseCustomer(const MainUnits &u, int index);
void chooseSupplyDate(const MainUnits &u);
// The opener is the window the order or picking list returns to.
void openProductionOrder(Window *opener, const MainUnits &u);
void openPickingList(Window *opener, const MainUnits &u);
} // namespace kv
