/*
 * Builds the 580×382 backup-and-restore window with the titled style.
 */
#include "upkeep/backupwindow.h"

namespace kv {

BackupWindow::BackupWindow(QWidget *owner)
    : Window(QStringLiteral("BackupWindow"), QSize(580, 382), titledStyle(QStringLiteral("数据备份与恢复"), true, true), owner)
{
}

} // namespace kv
