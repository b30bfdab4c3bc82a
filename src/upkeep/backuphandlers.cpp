/*
 * Helpers for backups: they run a folder copy under a wait cursor, report the result in a message
 * box, and store the typed edits pending in every data source.
 */
#include "upkeep/backuphandlers.h"
#include "platform/datasource.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/waitcursor.h"
#include <QApplication>
#include <QWidget>

namespace kv {

foldercopy::Result runWithWaitCursor(const std::function<foldercopy::Result()> &copy)
{
    const WaitCursor busy;
    return copy();
}

bool reportBackup(const foldercopy::Result &result)
{
    // When the copy fails outright, the old backup stays. When some files fail, the message lists
    // each one. Only a full success returns true.
    if (!result.ok) {
        msg::info(QStringLiteral("数据库备份失败，原来的备份保持不变：\n") + result.error);
        return false;
    }
    if (!result.failed.isEmpty()) {
        msg::info(QStringLiteral("数据库备份未全部完成，以下文件未能复制到 backup 文件夹（保留了它们上次的备份）：\n")
                  + result.failed.join(QLatin1Char('\n')));
        return false;
    }
    msg::info(QStringLiteral("数据库已安全备份！"));
    return true;
}

void writePendingEdits()
{
    // This walks the DataSource descendants of every top-level widget, so the typed text of each
    // open window is stored.
    for (QWidget *top : QApplication::topLevelWidgets())
        for (DataSource *source : top->findChildren<DataSource *>())
            bind::storeTyped(source);
}

} // namespace kv
