#pragma once
// The main window's formula reports: the "打印报表" button and the four option
// boxes of the group "配方打印、成本核算". The reports themselves are built by
// formulas/formulareports.h.
namespace kv {
class MainWindow;

// Wires the handlers below to the main window's units.
void attachFormulaReports(MainWindow *window);

// Chooses, loads, fills and previews one report of the calculated formula;
// refuses ("还未进行计算！") while no calculation stands.
void printFormulaReport(MainWindow *window);

// Keep the option boxes consistent after the user's click on one of them.
void chooseMaterialOption(MainWindow *window);
void chooseSpecificationOption(MainWindow *window);
void chooseProcessOption(MainWindow *window);
void choosePriceOption(MainWindow *window);
} // namespace kv
