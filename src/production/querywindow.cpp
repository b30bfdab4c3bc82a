/*
 * Builds the 800×570 titled query window and places it at (50, 50).
 */
#include "production/querywindow.h"

namespace kv {

QueryWindow::QueryWindow(QWidget *owner)
    : Window(QStringLiteral("QueryWindow"), QSize(800, 570), titledStyle(QStringLiteral("查询"), false, true), owner)
{
    move(50, 50);
}

} // namespace kv
