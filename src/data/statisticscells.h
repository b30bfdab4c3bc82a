#pragma once
// Where the statistics sheet ("lib\统计表模板.grd") holds what the statistics
// window writes, shared by the template builder, the fill code and the tests.
// Rows and columns count from 1.
namespace kv::statisticscells {

struct Cell {
    int row;
    int column;
};

constexpr Cell today{2, 2};    // the day the sheet is made
constexpr Cell kind{2, 4};     // the statistic kind, then its title
constexpr Cell firstDay{3, 2};
constexpr Cell lastDay{3, 5};

// Figure rows 5 to 7: a name and its figure twice per row.
constexpr int firstFigureRow = 5;
constexpr int figureRows = 3;
constexpr int leftName = 1, leftFigure = 2, rightName = 4, rightFigure = 5;

constexpr int rows = 8;
constexpr int columns = 5;

} // namespace kv::statisticscells
