#pragma once

namespace kv {
// Sets up the application, makes the program folder current, checks the data
// folder, runs the login and returns the exit code (1: no login, 0: normal end).
int runProgram(int argc, char *argv[]);
} // namespace kv
