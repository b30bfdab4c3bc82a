#pragma once
// The main window's exit button: ask, back up the data folder, report, close.
namespace kv {
class Window;
struct MainUnits;
void attachExitBackup(Window *window, MainUnits &units);
void exitWithBackup(Window *window);
} // namespace kv
