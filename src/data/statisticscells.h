#pragma once
// The statistics sheet (统计表模板.grd, 8 x 5, landscape): the cells its
// template builder lays out, the statistics fill and the tests read.
#include "data/sheetlayout.h"

namespace kv::statisticscells {
constexpr int rows = 8;
constexpr int columns = 5;
constexpr SheetCell today{2, 2};
constexpr SheetCell kind{2, 4};        // kind / title text
constexpr SheetCell firstDay{3, 2};
constexpr SheetCell lastDay{3, 5};
// Figures in rows 5 to 7: names in columns 1 and 4, figures in 2 and 5.
constexpr int firstFigureRow = 5;
constexpr int figureRows = 3;
constexpr int leftNameColumn = 1;
constexpr int leftFigureColumn = 2;
constexpr int rightNameColumn = 4;
constexpr int rightFigureColumn = 5;
} // namespace kv::statisticscells
