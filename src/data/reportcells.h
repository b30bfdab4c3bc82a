#pragma once
// The formula reports: the cells their template builders lay out, the
// report code fills and the tests read.
#include "data/sheetlayout.h"

// 制备工艺报表.grd and 技术指标报表.grd (5 x 5, landscape).
namespace kv::textreportcells {
constexpr int rows = 5;
constexpr int columns = 5;
constexpr SheetCell title{1, 3};
constexpr SheetCell text{4, 1};   // merged over the row, wrapped
} // namespace kv::textreportcells

// 原料配方成本模板.grd (35 x 9) and 原料配方模板.grd (35 x 8), landscape:
// material row k in row 8 + k (rows 9 to 33), a spacer row, then the
// signature footer. A longer formula grows the sheet before the spacer.
namespace kv::materialreportcells {
constexpr int rows = 35;
constexpr int costColumns = 9;
constexpr int materialColumns = 8;
constexpr SheetCell title{1, 1};
constexpr SheetCell formulaCode{4, 2};
constexpr SheetCell loss{4, 5};       // loss + "%"
constexpr SheetCell quantity{5, 2};
constexpr SheetCell totalCost{5, 5};  // cost report only
constexpr SheetCell today{5, 8};
constexpr int headingRow = 8;
constexpr LineBand lines{9, 25, 34};
constexpr int signatureRow = 35;      // "制表：" and "审核：", written by hand
// The last line row, the spacer and the signatures print on one page.
constexpr int keptRows = 3;
// Columns of a material row of the cost report: name, price, share, amount,
// code, 规格, 产地, 供应商, 类型; the material report leaves out the price.
} // namespace kv::materialreportcells
