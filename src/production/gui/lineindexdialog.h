#pragma once
// The production lines' indexes made under a progress dialog. A table of
// years of orders saved before the indexes existed (or restored from such a
// copy) takes seconds to index: that happens once per file, at start-up,
// with the dialog saying what the program does, and again only where a file
// without them turns up later (the first query or totals after a restore).
#include <QString>

class QWidget;

namespace kv {
class RecordTable;
}

namespace kv::production {

// For an open table: makes the missing indexes, with the dialog over
// `parent` while they are made. Nothing shows when they are there.
bool ensureLineIndexesShown(RecordTable *lines, QWidget *parent);

// At start-up, for the order-line table at `path`: opened only when its
// indexes are missing (a look at its schema decides).
void prepareLineIndexes(const QString &path);

} // namespace kv::production
