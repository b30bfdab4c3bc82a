#pragma once
// The stock synchronisation: the local StockTable replaced by the stock
// database of another installation (in the stock folder of SettingsRecord
// field 7). The external file is only read, read-only; the local table
// changes in one transaction, so a failure or a kill midway leaves the old
// stock whole.
#include "admin/stockpath.h"
#include <functional>

namespace kv {
class RecordTable;
}

namespace kv::admin {

constexpr int syncedStockFields = 10;

enum class SyncOutcome {
    Done,
    NotConnected, // not set, unreachable, not our record database, no stock fields, or our own file
    WriteFailed,  // the local table refused the write; it is unchanged
};

// `afterRow` is handed to the local replacement (tests force a fault there).
SyncOutcome syncStock(RecordTable *local, const QString &stockFolder,
                      const std::function<bool(int row)> &afterRow = {});

} // namespace kv::admin
