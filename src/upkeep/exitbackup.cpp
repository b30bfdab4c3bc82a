#include "upkeep/exitbackup.h"
#include "platform/paths.h"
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

} // namespace kv
