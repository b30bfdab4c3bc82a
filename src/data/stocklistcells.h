#pragma once
// Cell map of the stock list, "lib\库存表.grd": shared by the template
// builder, the code that fills the sheet and the tests.
//
// The template holds the heading rows only. Printing inserts the title row
// above them and appends one row per stock item below, so after filling:
//   row 1            the title, merged over columns 1..10
//   rows 2..1+H      the template's heading rows (H = headingRows)
//   rows 2+H..       the stock items, column c = stock field c
namespace kv::stocklistcells {

constexpr int columns = 10;          // one per stock field
constexpr int headingRows = 2;       // a note line, then the field names
constexpr int noteRow = 1;           // template row: "仓库实存以仓库账目为准"
constexpr int namesRow = 2;          // template row: the field names

constexpr int titleRow = 1;          // inserted by the print
constexpr int titleColumns = 10;
constexpr int titleHeight = 120;     // 12 mm
constexpr int titleFontSize = 80;    // 8 mm characters
constexpr int firstItemRow = titleRow + headingRows + 1;

constexpr int quantityColumn = 3;    // right-aligned numbers
constexpr int priceColumn = 5;

} // namespace kv::stocklistcells
