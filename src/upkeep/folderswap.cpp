// The swap that puts a finished copy in place of its target, and its
// recovery at the next start after a kill.
#include "data/foldernames.h"
#include "platform/core/paths.h"
#include "upkeep/foldercopy.h"
#include "upkeep/foldercopy_p.h"
#include <QDir>
#include <QFileInfo>

namespace kv::foldercopy {

// Moves the sub-folders and other files that the old folder held and the
// copy does not carry into the new folder.
void keepOldExtras(const QString &target, const QString &old)
{
    const NameSet present(
        QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted));
    const QFileInfoList entries =
        QDir(old).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        const QString name = e.fileName();
        if (foldernames::isTransientName(name) || (!e.isDir() && foldernames::isCopiedName(name))
            || present.contains(name))
            continue;
        renamePath(e.absoluteFilePath(), target + QLatin1Char('/') + name);
    }
    syncDirectory(target);
}

namespace {

// After a swap: the old folder's extras move into the new one; then the old
// one goes.
bool finishOld(const QString &target, const QString &old)
{
    keepOldExtras(target, old);
    return removeOld(old);
}

} // namespace

bool recoverSwap(const QString &linkedTarget)
{
    const QString target = paths::followLinks(linkedTarget);
    const QString staging = foldernames::swapStagingOf(target);
    const QString ready = foldernames::swapReadyOf(target);
    const QString old = foldernames::swapOldOf(target);
    bool ok = true;
    // An unfinished staging folder is thrown away: the target is intact.
    if (exists(staging))
        ok = removeTree(staging) && ok;
    // A complete copy waiting to be swapped in is swapped in.
    if (isOwnDirectory(ready)) {
        if (isOwnDirectory(old) && isDirectory(target))
            ok = finishOld(target, old) && ok;
        if (isDirectory(target) && !renamePath(target, old))
            return false;
        if (!renamePath(ready, target))
            return false;
        syncDirectory(parentOf(target));
    }
    if (isOwnDirectory(old)) {
        if (isDirectory(target))
            ok = finishOld(target, old) && ok;
        else if (renamePath(old, target))
            syncDirectory(parentOf(target));
        else
            ok = false;
    }
    return ok;
}

void recoverDataFolderSwaps()
{
    recoverSwap(paths::resolve(foldernames::dataFolderName()));
    recoverSwap(paths::resolve(foldernames::backupFolderName()));
}

} // namespace kv::foldercopy
