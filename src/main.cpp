/*
 * Passes the arguments to runProgram; its result is the exit code.
 */
#include "app/startup.h"

int main(int argc, char *argv[])
{
    return kv::runProgram(argc, argv);
}
