#pragma once
// Cells of the cost report "lib\原料配方成本模板.grd" (9 columns, A4
// landscape): the header cells, then one line per material row from row 9
// (name, price, share, amount, code and four further columns), then the
// signature footer. The template holds `lineRows` lines; a longer formula
// grows the sheet before the footer. Shared by the template builder, the
// fill code and the tests.
namespace kv::costreport {
constexpr int columns = 9;
constexpr int titleRow = 1, titleColumn = 1;
constexpr int codeRow = 4, codeColumn = 2;
constexpr int lossRow = 4, lossColumn = 5;
constexpr int quantityRow = 5, quantityColumn = 2;
constexpr int costRow = 5, costColumn = 5;
constexpr int dateRow = 5, dateColumn = 8;
constexpr int headingRow = 8;
constexpr int firstLineRow = 9; // material row k sits in row 8 + k
constexpr int lineRows = 25;    // rows 9..33
constexpr int footerRow = 35;   // below one spacer row
constexpr int rows = 35;
} // namespace kv::costreport
