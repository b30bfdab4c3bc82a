#pragma once
// The main window's exit: ask, store what was typed, back up the data folder,
// report, close. Every way of closing the main window runs it: the exit
// button, a close request from the window system (Alt+F4, a window manager's
// close box) and the end of the desktop session.
namespace kv {
class Window;
struct MainUnits;
void attachExitBackup(Window *window, MainUnits &units);
void exitWithBackup(Window *window);
// The end of the desktop session: the exit, asked only when `mayAsk` (the
// session manager lets the program talk to the user), otherwise backed up
// without a word. False when the user chose to keep the program running.
bool exitOnSessionEnd(Window *window, bool mayAsk);
} // namespace kv
