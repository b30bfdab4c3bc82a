#pragma once
// The stock list: the sheet printed from "lib\库存表.grd" (cell map in
// data/stocklistcells.h), filled with every stock record under a title row.
namespace kv {
class DataSource;
}

namespace kv::admin {

// Fills a freshly loaded stock-list template: the title row inserted above
// it (merged over ten columns, 12 mm high, centred 8 mm characters), then one
// row per stock record with every column the sheet has, framed like the
// headings, and the list's print settings.
void fillStockList(DataSource &sheet, const DataSource &stock);

// The list's print settings, the same on every print whatever the template
// carries: the platform defaults with 1.5 mm left, top and right margins and
// the sheet shrunk to the paper width only when wider.
void setStockListPrintSettings(DataSource &sheet);

} // namespace kv::admin
