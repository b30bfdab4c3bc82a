#include "upkeep/exitbackup.h"
#include "app/mainwindow.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/recordstore.h"
#include "platform/units.h"
#include <QDir>
#include <QFile>

namespace kv {

QStringList backupDataFolder()
{
    QStringList failed;
    const QDir lib(paths::resolve(QStringLiteral("lib")));
    const QString backup = paths::resolve(QStringLiteral("backup"));
    if (!QDir(backup).exists()) {
        failed.append(lib.entryList(QDir::Files));
        return failed;
    }
    for (const QString &name : lib.entryList(QDir::Files)) {
        const QString target = backup + QLatin1Char('/') + name;
        // Copy to a temporary name first, so an interrupted copy never
        // leaves a damaged file in place of the previous good one.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!QFile::copy(lib.filePath(name), partial)) {
            failed.append(name);
            continue;
        }
        QFile::remove(target);
        if (!QFile::rename(partial, target))
            failed.append(name);
    }
    return failed;
}

void exitWithBackup(MainWindow *window)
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

void attachExitBackup(MainWindow *window)
{
    QObject::connect(window->units().图形按钮2, &QAbstractButton::clicked, window, [window] { exitWithBackup(window); });
}

} // namespace kv
