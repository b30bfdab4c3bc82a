#pragma once
// The main window's formula reports: the "打印报表" button and the four option
// boxes of the group "配方打印、成本核算". The reports themselves are built by
// formulas/formulareports.h.
namespace kv {
class Window;
struct MainUnits;

// Wires the handlers below to the main window's units.
void attachFormulaReports(Window *window, MainUnits &units);

// Chooses, loads, fills and previews one report of the calculated formula;
// refuses ("还未进行计算！") while no calculation stands.
void printFormulaReport(Window *window, MainUnits &u);

// Keep the option boxes consistent after the user's click on one of them.
void chooseMaterialOption(MainUnits &u);
void chooseSpecificationOption(MainUnits &u);
void chooseProcessOption(MainUnits &u);
void choosePriceOption(MainUnits &u);
} // namespace kv
