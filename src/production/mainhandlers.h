#pragma once
namespace kv {
class MainWindow;
// Wires the main window's production handlers (hand-off, customer and
// supply date, production order and picking list buttons).
void attachProductionHandlers(MainWindow *window);
} // namespace kv
