#pragma once
// The production-order sheet (生产单模板.grd, 32 x 8, A4 portrait, one page):
// the cells its template builder lays out, the order fills and the tests read.
#include "data/sheetlayout.h"

namespace kv::ordercells {

constexpr int rows = 32;
constexpr int columns = 8;

// Material line k sits in row 6 + k (rows 7 to 23); a longer formula grows
// the sheet before the total row 24, and every row from 24 on moves down.
constexpr int headingRow = 6;
constexpr LineBand lines{7, 17, 24};
constexpr int numberColumn = 1;  // the template numbers the lines
constexpr int nameColumn = 2;
constexpr int amountColumn = 4;
constexpr int actualAmountColumn = 5; // typed by hand on the printed sheet

// Header.
constexpr SheetCell serial{2, 2};         // "流水号：" + serial number
constexpr SheetCell orderNumber{2, 7};    // typed by the user
constexpr SheetCell customer{3, 3};
constexpr SheetCell contact{3, 7};        // typed by the user
// Hidden under the merged label (3,5)-(3,6); the query reprint writes the
// formula name there.
constexpr SheetCell reprintFormulaName{3, 6};
constexpr SheetCell formulaCode{4, 3};
constexpr SheetCell supplyDate{4, 7};
constexpr SheetCell formulaName{5, 3};
constexpr SheetCell quantity{5, 6};       // quantity + weight unit
constexpr SheetCell perBarrel{5, 8};      // kilograms per barrel, typed

// Footer (moves down when the sheet grows).
constexpr SheetCell total{24, 4};         // quantity + weight unit
constexpr SheetCell specification{27, 4};
constexpr SheetCell process{28, 4};
constexpr SheetCell operatorName{31, 3};
constexpr SheetCell checkedBy{31, 5};     // typed by the user
constexpr SheetCell orderDate{32, 3};     // year " 年 " month " 月 " day " 日 "

} // namespace kv::ordercells
