#pragma once
// The report templates shipped in the data folder "lib" (grid templates, see
// platform/gridtemplate.h). Cells are (row, column) from 1; "label" cells hold
// fixed texts, the others are written by the windows that print the reports.
//
// 生产单模板.grd, production order (32 x 8, A4 portrait, one page):
//   (2,2) "流水号：" + serial   (2,7) order number, typed by the user
//   (3,3) customer   (3,7) contact, typed (the merged label (3,5)-(3,6) hides
//   (3,6), which the query reprint fills with the formula name)
//   (4,3) formula code   (4,7) supply date   (5,3) formula name
//   (5,6) quantity + unit   (5,8) kilograms per barrel, typed
//   (6+k,2) material name, (6+k,4) amount for k = 1..17 (rows 7-23; (6+k,1)
//   numbers the line)   (24,4) total quantity   (27,4) technical
//   specification   (28,4) preparation process   (31,3) operator
//   (31,5) checked by, typed   (32,3) order date
// 领料单模板.grd, picking list (25 x 8, portrait, whole list on one page):
//   (3,2) customer   (3,6) formula code   (3,8) supply date   (4,6) formula name
//   (5+k,1) material name, (5+k,2) material code, (5+k,5) amount for
//   k = 1..17 (rows 6-22)   (23,1) "制备工艺：" + text   (23,5) "技术指标：" + text
//   (25,6) quantity + unit   (25,8) today
// 制备工艺报表.grd and 技术指标报表.grd, text reports (5 x 5, landscape):
//   (1,3) title   (4,1) the text (merged over the row, wrapped)
// 原料配方成本模板.grd, cost report (33 x 9, landscape):
//   (1,1) title   (4,2) formula code   (4,5) loss "%"   (5,2) quantity
//   (5,5) total cost   (5,8) today   (8+k,1..9) material row k (rows 9-33):
//   name, price, share, amount, code, 规格, 产地, 供应商, 类型
// 原料配方模板.grd, material report (33 x 8, landscape):
//   (1,1) title   (4,2) formula code   (4,5) loss "%"   (5,2) quantity
//   (5,8) today   (8+k,1..8) material row k (rows 9-33): name, share, amount,
//   code, 规格, 产地, 供应商, 类型
// 统计表模板.grd, statistics (8 x 5, landscape):
//   (2,2) today   (2,4) kind / title text   (3,2) first day   (3,5) last day
//   (5..7, 1) and (5..7, 4) figure names, (5..7, 2) and (5..7, 5) figures
// 库存表.grd, stock list: see stocklistcells.h.
#include <QString>

namespace kv::templates {

// Writes the eight templates into `libFolder` (an existing folder), replacing
// files of the same names.
bool writeShippedTemplates(const QString &libFolder, QString *error = nullptr);

} // namespace kv::templates
