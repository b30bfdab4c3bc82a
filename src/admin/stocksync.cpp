#include "admin/stocksync.h"
#include "platform/core/recordstore.h"
#include <QFileInfo>

namespace kv::admin {

SyncOutcome syncStock(RecordTable *local, const QString &stockFolder, const std::function<bool(int)> &beforeCommit)
{
    if (!local)
        return SyncOutcome::WriteFailed;
    // The look aside gives up on a share that does not answer.
    switch (checkStockFolder(stockFolder)) {
    case StockFolderState::NotFound:
        return SyncOutcome::NotConnected;
    case StockFolderState::OwnDataFolder:
        return SyncOutcome::OwnDataFolder;
    case StockFolderState::NotStockTable:
        return SyncOutcome::NotStockTable;
    case StockFolderState::Unreadable:
        return SyncOutcome::SourceUnreadable;
    case StockFolderState::Found:
        break;
    }
    const QString external = stockDatabasePath(stockFolder);
    // Our own stock read into itself would only hide a wrong path.
    const QString own = local->path();
    if (QFileInfo(external).canonicalFilePath() == QFileInfo(own).canonicalFilePath())
        return SyncOutcome::OwnDataFolder;
    // A record database of another kind (a formula file, the customers)
    // does not carry the stock's fields; judged again on what is read, as
    // the file may have changed since the look.
    // Fields beyond the tenth stay blank in the new local records.
    switch (local->replaceRecordsFrom(external, syncedStockFields, stockSyncRecordLimit, isStockStructure,
                                      beforeCommit)) {
    case RecordTable::CopyOutcome::Done:
        return SyncOutcome::Done;
    case RecordTable::CopyOutcome::SourceRefused:
        return SyncOutcome::NotStockTable;
    case RecordTable::CopyOutcome::SourceUnreadable:
        return SyncOutcome::SourceUnreadable;
    case RecordTable::CopyOutcome::TooManyRecords:
        return SyncOutcome::TooManyRecords;
    case RecordTable::CopyOutcome::WriteFailed:
        break;
    }
    return SyncOutcome::WriteFailed;
}

} // namespace kv::admin
