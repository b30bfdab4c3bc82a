#include "production/statisticswindow.h"

namespace kv {

namespace {
Window::Style windowStyle()
{
    Window::Style style;
    style.title = QStringLiteral("统计");
    style.closeBoxHides = true;
    style.escCloses = false;
    return style;
}
} // namespace

StatisticsWindow::StatisticsWindow(QWidget *owner)
    : Window(QStringLiteral("StatisticsWindow"), QSize(800, 570), windowStyle(), owner)
{
    setWindowTitle(QStringLiteral("统计"));
}

} // namespace kv
