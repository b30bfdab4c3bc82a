#include "production/querywindow.h"

namespace kv {

namespace {
Window::Style windowStyle()
{
    Window::Style style;
    style.title = QStringLiteral("查询");
    style.closeBoxHides = true;
    style.escCloses = false;
    return style;
}
} // namespace

QueryWindow::QueryWindow(QWidget *owner)
    : Window(QStringLiteral("QueryWindow"), QSize(800, 570), windowStyle(), owner)
{
    setWindowTitle(QStringLiteral("查询"));
    move(50, 50);
}

} // namespace kv
