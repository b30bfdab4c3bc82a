#pragma once
// Storing a confirmed production order: its line records in the
// ProductionLineTable and the advanced counter in the SettingsRecord, two
// different files, saved together or not at all.
//
// Each file commits on its own, so the two commits are ordered and the lines
// serve as the record of the whole change: the lines commit first, then the
// counter. A counter commit that fails removes the lines again. Should the
// program stop between the two commits, the order is complete and the
// counter one behind; counterForNextOrder() sees the saved number and
// advances the counter then, so no number is ever given twice and no order
// is ever stored in part.
#include "production/ordersheet.h"

namespace kv {
class RecordTable;
}

namespace kv::production {

// Appends the records and writes `newCounter` into record 1, field 3 of the
// settings. Returns false, with every change taken back, when any write
// fails; `error` then says what failed (for the log, not the user).
bool saveOrder(RecordTable *lines, RecordTable *settings, const QVector<FieldTexts> &records,
               const QString &newCounter, QString *error = nullptr);

// The counter the next order is built from: the stored one, unless the last
// saved line already carries the number it gives (a save stopped between its
// commits), when the counter is advanced and stored first.
QString counterForNextOrder(RecordTable *lines, RecordTable *settings, const QDate &date);

// For tests: saves fail after `records` line records were written, as a disk
// error would; -1 turns it off. With `stopBetweenCommits` the save instead
// ends after the lines' commit as if the program had died there.
void simulateSaveFaultForTests(int records, bool stopBetweenCommits = false);

} // namespace kv::production
