#pragma once
// A wait on tables another program holds, with a sign of life: before a write
// that would otherwise wait on the lock at each of its steps, frozen, the
// handler waits here once, under a progress dialog that paints and can be
// cancelled, for a bounded time.
#include "platform/core/recordstore.h"
#include <QString>
#include <QVector>

class QWidget;

namespace kv {

// How long a write waits for tables another program holds.
constexpr int heldTableWaitMs = 30000;

// None at once when every table can be written now. While one is held, shows
// a progress dialog (modal, with 取消) that names the held table and tries
// again every tenth of a second, for at most `boundMs`: None once all are
// free; Locked (with `held` set to the table) when the time passed or the
// user cancelled. Other faults are left to the write itself to meet.
RecordTable::WriteFault waitWhileHeld(const QVector<RecordTable *> &tables, QWidget *owner,
                                      RecordTable **held = nullptr, int boundMs = heldTableWaitMs);

// The name a message gives a table: its file name without ".edb".
QString tableName(const RecordTable *table);

} // namespace kv
