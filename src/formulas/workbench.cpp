/*
 * Attaching the formula workbench leaves the main window as it is.
 */
#include "formulas/workbench.h"
#include "app/mainwindow.h"

namespace kv {
void attachFormulaWorkbench(MainWindow *window)
{
    Q_UNUSED(window)
}
} // namespace kv
