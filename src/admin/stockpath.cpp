#include "admin/stockpath.h"
#include "platform/paths.h"
#include "platform/recordstore.h"
#include <QFileInfo>
#include <chrono>
#include <future>
#include <thread>

namespace kv::admin {

QString stockFolderFromParts(const QString &computer, const QString &drive, const QString &path)
{
    if (!computer.isEmpty())
        return QStringLiteral("\\\\") + computer + QLatin1Char('\\') + drive + QLatin1Char('\\') + path
               + QStringLiteral("\\lib");
    return drive + QStringLiteral(":\\") + path + QStringLiteral("\\lib");
}

QString stockDatabaseName(const QString &stockFolder)
{
    return stockFolder + QStringLiteral("\\库存库.edb");
}

QString stockDatabasePath(const QString &stockFolder)
{
    if (stockFolder.isEmpty())
        return {};
    return paths::resolve(stockDatabaseName(stockFolder));
}

bool stockDatabaseFound(const QString &stockFolder, int timeoutMs, const FileProbe &probe)
{
    if (stockFolder.isEmpty())
        return false;
    // The name is resolved aside too: matching its case lists folders on
    // the share, which may hang as well.
    const FileProbe look = probe ? probe : [](const QString &path) {
        return QFileInfo(path).isFile() && RecordTable::isRecordDatabase(path);
    };
    auto task = std::make_shared<std::packaged_task<bool()>>([stockFolder, look] {
        const QString path = stockDatabasePath(stockFolder);
        return !path.isEmpty() && look(path);
    });
    std::future<bool> found = task->get_future();
    // A look that hangs is left to finish on its own; it holds only its copies.
    std::thread([task] { (*task)(); }).detach();
    if (found.wait_for(std::chrono::milliseconds(qMax(0, timeoutMs))) != std::future_status::ready)
        return false;
    return found.get();
}

} // namespace kv::admin
