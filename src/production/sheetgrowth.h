#pragma once
// Growing a printed sheet between its body and its footer, so that a long
// list never runs into the footer rows.
namespace kv {
class DataSource;
}

namespace kv::production {

// Inserts `count` rows before `row` of a sheet over a generic provider. The
// rows from `row` on (texts and formats) move down; the new rows take the
// formats, height and one-row spans of the row above them, and continue its
// line numbering in column 1 when that column counts up by one.
void growBefore(DataSource &sheet, int row, int count);

} // namespace kv::production
