#pragma once
// Row rules of the customer, category and stock grids, apart from the
// windows. The grids edit their tables in place; these only add, insert and
// remove rows.
namespace kv {
class DataSource;
}

namespace kv::admin {

// True when the customer table ends in a blank row after a named one: a
// second blank row is refused then ("已有新记录！").
bool customerRowPending(const DataSource &customers);

// Removes the last row; an empty table stays as it is.
void removeLastRow(DataSource &source);

// Inserts a blank row at `at` by appending one and moving rows at..end down
// one, every column; one transaction. False, with the rows unchanged, when
// a write fails; `at` outside 1..rows does nothing (true).
bool insertBlankRow(DataSource &source, int at);

} // namespace kv::admin
