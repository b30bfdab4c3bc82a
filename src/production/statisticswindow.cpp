/*
 * Builds the 800×570 statistics window titled "统计" with the shared titled style.
 */
#include "production/statisticswindow.h"

namespace kv {

StatisticsWindow::StatisticsWindow(QWidget *owner)
    : Window(QStringLiteral("StatisticsWindow"), QSize(800, 570), titledStyle(QStringLiteral("统计"), false, true), owner)
{
}

} // namespace kv
