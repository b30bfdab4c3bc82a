#pragma once
// Cells of the two text reports, "lib\制备工艺报表.grd" and "lib\技术指标报表.grd"
// (one layout, 5 rows by 5 columns, A4 landscape): the title and the text,
// which the template merges over the whole row. Shared by the template
// builder, the fill code and the tests.
namespace kv::textreport {
constexpr int rows = 5;
constexpr int columns = 5;
constexpr int titleRow = 1, titleColumn = 3;
constexpr int textRow = 4, textColumn = 1;
} // namespace kv::textreport
