#include "upkeep/exitbackuphandlers.h"
#include "platform/messagebox.h"
#include "platform/recordstore.h"
#include "platform/units.h"
#include "platform/window.h"
#include "ui/mainunits.h"
#include "upkeep/exitbackup.h"

namespace kv {

void exitWithBackup(Window *window)
{
    if (!msg::question(QStringLiteral("真的要退出吗？正常退出会自动备份数据库。"), QStringLiteral("提示")))
        return;
    db::closeAll();
    const QStringList failed = backupDataFolder();
    if (failed.isEmpty())
        msg::info(QStringLiteral("数据库已安全备份！"));
    else
        msg::info(QStringLiteral("数据库备份失败，以下文件未能复制到 backup 文件夹：\n") + failed.join(QLatin1Char('\n')));
    window->close();
}

void attachExitBackup(Window *window, MainUnits &units)
{
    QObject::connect(units.图形按钮2, &QAbstractButton::clicked, window, [window] { exitWithBackup(window); });
}

} // namespace kv
