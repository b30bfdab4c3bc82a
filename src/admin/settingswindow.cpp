#include "admin/settingswindow.h"

namespace kv {

namespace {
Window::Style windowStyle()
{
    Window::Style style;
    style.title = QStringLiteral("系统设置");
    style.closeBoxHides = false;
    style.escCloses = false;
    return style;
}
} // namespace

SettingsWindow::SettingsWindow(QWidget *owner)
    : Window(QStringLiteral("SettingsWindow"), QSize(580, 382), windowStyle(), owner)
{
    setWindowTitle(QStringLiteral("系统设置"));
}

} // namespace kv
