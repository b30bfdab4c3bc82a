#include "app/startup.h"
#include <QApplication>

namespace kv {
int runProgram(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return 1;
}
} // namespace kv
