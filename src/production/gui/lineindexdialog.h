#pragma once
// The production lines' indexes made under a progress dialog. A table of
// years of orders saved before the indexes existed (or restored from such a
// copy) takes seconds to index: that happens once per file, at start-up,
// with the dialog saying what the program does, and again only where a file
// without them turns up later (the first query or totals after a restore).
#include "platform/core/recordstore.h"
#include <QString>
#include <functional>

class QWidget;

namespace kv::production {

// For an open table: makes the missing indexes, with the dialog over
// `parent` while they are made (nothing shows when they are there), then
// runs `work` (the query or totals that wanted them) inside a read hold of
// the table, under the same dialog, so that the first pass over a freshly
// indexed table, slow on a cold file, never leaves the window unpainted.
// `work` is handed a tick to call as it goes; an empty one when nothing was
// built. Returns the fault that kept the hold from being taken, for the
// caller to say once the dialog has closed; `work` has not run then.
RecordTable::WriteFault withLineIndexesShown(RecordTable *lines, QWidget *parent,
                                             const std::function<void(const std::function<void()> &tick)> &work);

// At start-up, for the order-line table at `path`: opened only when its
// indexes are missing (a look at its schema decides).
void prepareLineIndexes(const QString &path);

} // namespace kv::production
