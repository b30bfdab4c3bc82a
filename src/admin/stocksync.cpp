#include "admin/stocksync.h"
#include "platform/recordreader.h"
#include "platform/recordstore.h"
#include <QFileInfo>

namespace kv::admin {

namespace {

bool samePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

} // namespace

SyncOutcome syncStock(RecordTable *local, const QString &stockFolder, const std::function<bool(int)> &afterRow)
{
    if (!local)
        return SyncOutcome::WriteFailed;
    // The look aside gives up on a share that does not answer.
    if (!stockDatabaseFound(stockFolder))
        return SyncOutcome::NotConnected;
    const QString external = stockDatabasePath(stockFolder);
    // Our own stock read into itself would only hide a wrong path.
    if (samePath(external, local->path()))
        return SyncOutcome::NotConnected;
    RecordSnapshot snapshot;
    if (!readRecordsReadOnly(external, syncedStockFields, &snapshot))
        return SyncOutcome::NotConnected;
    // A record database of another kind (a formula file, the customers)
    // does not carry the stock's fields.
    const QString nameField = local->fieldCount() >= 1 ? local->fields().first().name : QString();
    if (snapshot.fields.size() < syncedStockFields || snapshot.fields.first().name != nameField)
        return SyncOutcome::NotConnected;
    // Fields beyond the tenth stay blank in the new local records.
    return local->replaceRecords(snapshot.rows, afterRow) ? SyncOutcome::Done : SyncOutcome::WriteFailed;
}

} // namespace kv::admin
