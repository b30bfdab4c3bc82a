/*
 * Wires the main window's exit button to one sequence: confirm, back up, report, then close.
 */
#include "upkeep/exitbackuphandlers.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/window.h"
#include "ui/mainunits.h"
#include "upkeep/backuphandlers.h"
#include "upkeep/exitbackup.h"

namespace kv {

void exitWithBackup(Window *window)
{
    // Declining the question leaves the window open, and no backup is made.
    if (!msg::question(QStringLiteral("真的要退出吗？正常退出会自动备份数据库。"), QStringLiteral("提示")))
        return;
    // The backup runs under a wait cursor, and its result is reported before the window closes,
    // whether it succeeded or not.
    reportBackup(runWithWaitCursor([] { return exitBackup(); }));
    window->close();
}

void attachExitBackup(Window *window, MainUnits &units)
{
    QObject::connect(units.图形按钮2, &QAbstractButton::clicked, window, [window] { exitWithBackup(window); });
}

} // namespace kv
