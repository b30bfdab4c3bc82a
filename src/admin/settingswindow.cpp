/*
 * Gives the settings window its name, a 580 by 382 size and a titled 系统设置 style.
 */
#include "admin/settingswindow.h"

namespace kv {

SettingsWindow::SettingsWindow(QWidget *owner)
    : Window(QStringLiteral("SettingsWindow"), QSize(580, 382), titledStyle(QStringLiteral("系统设置"), false, false), owner)
{
}

} // namespace kv
