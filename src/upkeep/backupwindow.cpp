#include "upkeep/backupwindow.h"

namespace kv {

namespace {
Window::Style windowStyle()
{
    Window::Style style;
    style.title = QStringLiteral("数据备份与恢复");
    style.closeBoxHides = true;
    style.escCloses = true;
    return style;
}
} // namespace

BackupWindow::BackupWindow(QWidget *owner)
    : Window(QStringLiteral("BackupWindow"), QSize(580, 382), windowStyle(), owner)
{
    setWindowTitle(QStringLiteral("数据备份与恢复"));
}

} // namespace kv
