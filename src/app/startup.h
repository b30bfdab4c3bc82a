#pragma once
#include <QString>

namespace kv {
// Sets up the application, makes the program folder current, checks the data
// folder, runs the login and returns the exit code (1: no login, 0: normal end).
int runProgram(int argc, char *argv[]);

// Shows the login window modally; after a login, holds the main window
// modally until it closes. Returns 1 when the login window was closed without
// a login, 0 after the main window closed.
int startProgram();

// Empty when the data folder can be used; otherwise the message that tells
// the user which folder is missing and how to create it.
QString dataFolderProblem();
} // namespace kv
