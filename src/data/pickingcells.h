#pragma once
// The picking-list sheet (领料单模板.grd, 25 x 8, portrait, the whole list on
// one page): the cells its template builder lays out, the picking list fills
// and the tests read.
#include "data/sheetlayout.h"

namespace kv::pickingcells {

constexpr int rows = 25;
constexpr int columns = 8;

// Material k sits in row 5 + k (rows 6 to 22); a longer formula grows the
// sheet before row 23, and the footer rows move down with it.
constexpr int headingRow = 5;
constexpr LineBand lines{6, 17, 23};
constexpr int nameColumn = 1;
constexpr int codeColumn = 2;
constexpr int amountColumn = 5;
constexpr int issuedColumn = 6;   // typed by hand on the printed sheet

// Header.
constexpr SheetCell customer{3, 2};
constexpr SheetCell formulaCode{3, 6};
constexpr SheetCell supplyDate{3, 8};
constexpr SheetCell formulaName{4, 6};

// Footer (moves down when the sheet grows).
constexpr SheetCell process{23, 1};        // "制备工艺：" + text
constexpr SheetCell specification{23, 5};  // "技术指标：" + text
constexpr SheetCell quantity{25, 6};       // quantity + weight unit
constexpr SheetCell pickingDate{25, 8};    // today

} // namespace kv::pickingcells
