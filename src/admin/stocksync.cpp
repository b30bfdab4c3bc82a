#include "admin/stocksync.h"
#include "platform/core/recordreader.h"
#include "platform/core/recordstore.h"
#include "platform/core/aside.h"
#include <QFileInfo>

namespace kv::admin {

SyncOutcome syncStock(RecordTable *local, const QString &stockFolder, const std::function<bool(int)> &beforeCommit,
                      const SyncWaits &waits)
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
    // Read aside: a share that stops answering now holds only the reader's
    // own copies, and is left to finish on its own. A record database of
    // another kind (a formula file, the customers) does not carry the
    // stock's fields; it is judged again on what is read, as the file may
    // have changed since the look.
    struct Read {
        SyncOutcome outcome = SyncOutcome::Done;
        QVector<QStringList> rows;
    };
    const std::function<Read()> readExternal = [external, before = waits.beforeRead] {
        if (before)
            before();
        Read read;
        QVector<FieldDef> fields;
        if (!readStructureReadOnly(external, &fields)) {
            read.outcome = SyncOutcome::SourceUnreadable;
            return read;
        }
        if (!isStockStructure(fields)) {
            read.outcome = SyncOutcome::NotStockTable;
            return read;
        }
        RecordSnapshot snapshot;
        bool tooMany = false;
        if (!readRecordsReadOnly(external, syncedStockFields, &snapshot, nullptr, stockSyncRecordLimit, &tooMany)) {
            read.outcome = tooMany ? SyncOutcome::TooManyRecords : SyncOutcome::SourceUnreadable;
            return read;
        }
        read.rows = std::move(snapshot.rows);
        return read;
    };
    const std::optional<Read> answer = askAside(readExternal, waits.boundMs, waits.tick);
    if (!answer)
        return SyncOutcome::NoAnswer;
    const Read &read = *answer;
    if (read.outcome != SyncOutcome::Done)
        return read.outcome;
    // Fields beyond the tenth stay blank in the new local records.
    const qsizetype items = read.rows.size();
    const auto last = [&](int row) { return row < items || !beforeCommit || beforeCommit(row); };
    return local->replaceRecords(read.rows, last) ? SyncOutcome::Done : SyncOutcome::WriteFailed;
}

} // namespace kv::admin
