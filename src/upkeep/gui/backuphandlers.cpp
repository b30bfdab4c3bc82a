/*
 * Helpers for the GUI side of a backup: one runs a folder copy under a wait cursor, two turn a
 * copy's Result into message text, and one commits open grid editors and stores every data source.
 */
#include "upkeep/gui/backuphandlers.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include "platform/core/waitcursor.h"
#include <QApplication>
#include <QWidget>

namespace kv {

foldercopy::Result runWithWaitCursor(const std::function<foldercopy::Result()> &copy)
{
    // The cursor stays busy for the whole copy, because busy lives until copy() has returned.
    const WaitCursor busy;
    return copy();
}

QString skippedNote(const foldercopy::Result &result)
{
    if (result.skipped.isEmpty())
        return {};
    return QStringLiteral("\n\n以下项目不是普通文件，没有复制：\n") + result.skipped.join(QLatin1Char('\n'));
}

// Reports only the first problem found, checked in order (no swap, damaged tables, unreadable
// files), and returns true only when none applies.
bool reportBackup(const foldercopy::Result &result)
{
    if (!result.ok) {
        msg::info(QStringLiteral("数据库备份失败，原来的备份保持不变：\n") + result.error);
        return false;
    }
    if (!result.damaged.isEmpty()) {
        msg::info(QStringLiteral("以下数据表已损坏，没有备份（backup 文件夹中保留着它们上次完好的备份）：\n")
                  + result.damaged.join(QLatin1Char('\n')));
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

bool writePendingEdits()
{
    bool stored = true;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Every grid's commit is attempted even after one fails, since stored stands right of &&;
        // storing data sources never changes the result.
        for (Grid *grid : top->findChildren<Grid *>())
            stored = grid->commitOpenEditor() && stored;
        for (DataSource *source : top->findChildren<DataSource *>())
            bind::storeTyped(source);
    }
    return stored;
}

} // namespace kv
