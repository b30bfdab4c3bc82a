#pragma once
namespace kv {
class MainWindow;
// Wires the formula workbench handlers (catalogue, lock, grid editing,
// calculations, reports) to the main window's units.
void attachFormulaWorkbench(MainWindow *window);
} // namespace kv
