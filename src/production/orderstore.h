#pragma once
// Storing a confirmed production order: its line records in the
// ProductionLineTable and the advanced counter in the SettingsRecord, two
// different files, saved together or not at all.
#include "production/ordersheet.h"

namespace kv {
class RecordTable;
}

namespace kv::production {

// Appends the records and writes `newCounter` into record 1, field 3 of the
// settings. Returns false, with every change taken back, when any write
// fails; `error` then says what failed (for the log, not the user).
//
// Both tables are written inside their own transactions and committed only
// when every write has succeeded. The counter is committed first: should the
// program die between the two commits, the order number is skipped, never
// reused. A failed commit of the lines after that is undone by restoring the
// counter as it was.
bool saveOrder(RecordTable *lines, RecordTable *settings, const QVector<FieldTexts> &records,
               const QString &newCounter, QString *error = nullptr);

// For tests: make the next saves fail after `records` line records were
// written, as a disk error or a crash in the middle would; -1 turns it off.
void interruptSavesAfterForTests(int records);

} // namespace kv::production
