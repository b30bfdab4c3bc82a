#pragma once
// Storing a confirmed production order: its line records in the
// ProductionLineTable and the advanced counter in the SettingsRecord, two
// different files committed in one transaction (the settings file attached to
// the lines' connection), so the program stopping at any point leaves either
// the whole order and the advanced counter or neither.
#include "production/ordersheet.h"
#include <functional>

namespace kv {
class RecordTable;
}

namespace kv::production {

// The steps of an order save, in the order they run.
enum class SaveStep { Begin, Line, Counter, Commit };
// A fault seam: called before each step (`index` is the 0-based line for
// SaveStep::Line, else 0); returning false makes that step fail as a disk
// error would. Tests pass one; the program passes none.
using SaveFault = std::function<bool(SaveStep step, int index)>;

// Appends the records and writes `newCounter` into record 1, field 3 of the
// settings, in one commit. Refused when the order's serial number (field 2)
// is already recorded. Returns false, with nothing written, when any step
// fails; `error` then says what failed (for the log, not the user).
bool saveOrder(RecordTable *lines, RecordTable *settings, const QVector<FieldTexts> &records,
               const QString &newCounter, QString *error = nullptr, const SaveFault &fault = {});

// The counter the next order is built from: the stored one, moved on to the
// first whose serial number for `date` is not yet recorded in the lines (a
// lowered counter, a restored settings file); a moved counter is stored.
QString counterForNextOrder(RecordTable *lines, RecordTable *settings, const QDate &date);

// Removes every line of the order `serial` in one transaction. The empty
// serial number is no order (it would match every line saved without one)
// and removes nothing, as does a serial number no line carries. False, with
// every record as it was, when the write fails or the lines cannot be read.
bool deleteOrder(RecordTable *lines, const QString &serial);

} // namespace kv::production
