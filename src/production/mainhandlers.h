#pragma once
// The main window's production handlers: the calculation hand-off, the
// customer and supply-date choices, and the production-order and
// picking-list buttons.
namespace kv {
class MainWindow;

// Wires the handlers below to the main window's units.
void attachProductionHandlers(MainWindow *window);

// Fills the calculation hand-off from the main window's result labels and
// formula boxes; refuses ("还未进行计算！") while no calculation stands.
bool fillCalculationHandoff(MainWindow *window);
void chooseCustomer(MainWindow *window, int index);
void chooseSupplyDate(MainWindow *window);
void openProductionOrder(MainWindow *window);
void openPickingList(MainWindow *window);
} // namespace kv
