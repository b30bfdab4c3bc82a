#include "production/mainhandlers.h"
#include "app/mainwindow.h"

namespace kv {
void attachProductionHandlers(MainWindow *window)
{
    Q_UNUSED(window)
}
} // namespace kv
