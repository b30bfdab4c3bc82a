#pragma once
// The stock synchronisation: the local StockTable replaced by the stock
// database of another installation (in the stock folder of SettingsRecord
// field 7). The external file is only read, read-only; the local table
// changes in one transaction, so a failure or a kill midway leaves the old
// stock whole.
#include "admin/stockpath.h"
#include "data/tables.h"
#include <functional>

namespace kv {
class RecordTable;
}

namespace kv::admin {

constexpr int syncedStockFields = tables::stockfield::count;
// A works keeps thousands of stock items; a file with more is not a stock
// table to take over, and is refused before it is read.
constexpr int stockSyncRecordLimit = 100000;

enum class SyncOutcome {
    Done,
    NotConnected,     // not set, unreachable, or not our record database
    OwnDataFolder,    // the folder is this installation's own data folder
    NotStockTable,    // the file there is a record database of another kind
    SourceUnreadable, // the external file was found but could not be read through
    TooManyRecords,   // more than stockSyncRecordLimit items
    WriteFailed,      // the local table refused the write; it is unchanged
};

// `beforeCommit` is told the number of items written and abandons the
// replacement by returning false (tests force a fault there).
SyncOutcome syncStock(RecordTable *local, const QString &stockFolder,
                      const std::function<bool(int items)> &beforeCommit = {});

} // namespace kv::admin
