#pragma once
// The report templates shipped in the data folder "lib" (grid templates, see
// platform/core/gridtemplate.h). Cells are (row, column) from 1; "label" cells hold
// fixed texts, the others are written by the windows that print the reports.
//
// Each sheet names its cells once, in a header shared by its builder, the
// code that fills it and the tests: ordercells.h (生产单模板.grd),
// pickingcells.h (领料单模板.grd), reportcells.h (制备工艺报表.grd,
// 技术指标报表.grd, 原料配方成本模板.grd, 原料配方模板.grd), statisticscells.h
// (统计表模板.grd), stocklistcells.h (库存表.grd). Each builder lives in a file of its own (ordertemplate.cpp, ...).
#include <QString>

namespace kv::templates {

// Writes the eight templates into `libFolder` (an existing folder), replacing
// files of the same names.
bool writeShippedTemplates(const QString &libFolder, QString *error = nullptr);

} // namespace kv::templates
