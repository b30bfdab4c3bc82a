#pragma once
// The stock synchronisation: the local StockTable replaced by the stock
// database of another installation (in the stock folder of SettingsRecord
// field 7). The external file is only read, read-only and aside, with a
// bound; the local table changes in one transaction, so a failure or a kill
// midway leaves the old stock whole.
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
    NoAnswer,         // the external file stopped answering while it was read
    WriteFailed,      // the local table refused the write; it is unchanged
};

// How long the synchronisation waits for the external file to be read.
constexpr int stockReadTimeoutMs = 30000;

// The waits of a synchronisation. The external file is read aside, so a
// share that stops answering after the folder check freezes nothing: the
// caller's `tick` runs every few hundredths of a second meanwhile (to keep
// its window painted), and the read is given up after `boundMs`.
struct SyncWaits {
    int boundMs = stockReadTimeoutMs;
    std::function<void()> tick;
    // Runs aside before the read (tests stand in for a share that hangs).
    std::function<void()> beforeRead;
};

// `beforeCommit` is told the number of items written and abandons the
// replacement by returning false (tests force a fault there).
SyncOutcome syncStock(RecordTable *local, const QString &stockFolder,
                      const std::function<bool(int items)> &beforeCommit = {}, const SyncWaits &waits = {});

} // namespace kv::admin
