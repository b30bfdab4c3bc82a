#pragma once
// The record tables of the data folder: the names the windows use for them
// and the structures the data-folder builder ships. Bound column names are
// the field names that the windows' boxes name; the others are ours.
//
// Field maps (1-based; see each table's structure in tables.cpp):
//   UserTable            1 用户名  2 密码 (hashed, 128 bytes)  3 权限 (logical)
//   SettingsRecord       1 流水号前缀  2 使用日期  3 流水号  4 重量单位  5 操作员
//                        6 (unused)  7 库存路径  8 小数位数
//   CategoryTable        1 配方类别
//   FormulaCatalog       1 类别  2 配方代号  3 技术指标  4 制备工艺  5 配方说明  6 配方名
//   FormulaFile          1 原料名称  2 单价  3 比例  4 用量  5 原料编号  6-9 further
//                        material columns  10 备注
//   StockTable           1 原料名称  2 规格  3 库存数量  4 原料编号  5 单价  6-8 further
//                        material columns  9 备注  10 further material column
//   CustomerTable        1 客户名称
//   ProductionLineTable  25 fields; see productionLineFields(). Field 6 (单位) holds
//                        the weight unit of the quantity in field 5, so a line reads
//                        whole without the settings of the day it was saved.
//   QueryResultTable     1 日期  2 流水号  3 产品代号  4 生产量  5 客户  6 包装
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include <QString>
#include <QVector>

namespace kv::tables {

// Names as the windows write them (resolved by kv::paths).
inline const QString userTable() { return QStringLiteral("Lib\\用户设置.edb"); }
inline const QString settingsRecord() { return QStringLiteral("lib\\设置"); }
inline const QString categoryTable() { return QStringLiteral("Lib\\配方类别.edb"); }
inline const QString formulaCatalog() { return QStringLiteral("lib\\配方类别库.edb"); }
inline const QString formulaTemplateDatabase() { return QStringLiteral("lib\\化工小配方库"); }
inline const QString maskedFormulaCopy() { return QStringLiteral("lib\\temp0000"); }
inline const QString stockTable() { return QStringLiteral("lib\\库存库"); }
inline const QString customerTable() { return QStringLiteral("lib\\客户库"); }
inline const QString productionLineTable() { return QStringLiteral("lib\\生产单库"); }
inline const QString queryResultTable() { return QStringLiteral("lib\\查询库"); }
// The administrator: the user of UserTable record 1.
inline const QString administratorName() { return QStringLiteral("管理员"); }
// "lib\" + code: a formula's own file; empty for a code that is unsafe or
// names a program table (see foldernames::formulaFileName, the one place).
QString formulaFile(const QString &code);

// Field numbers of each table (1-based), the one place they are named.
namespace userfield {
constexpr int name = 1, passwordHash = 2, rights = 3;
} // namespace userfield
namespace settingsfield {
constexpr int serialPrefix = 1, date = 2, counter = 3, weightUnit = 4, operatorName = 5, stockFolder = 7,
              decimalPlaces = 8;
} // namespace settingsfield
namespace categoryfield {
constexpr int name = 1;
} // namespace categoryfield
namespace catalogfield {
constexpr int category = 1, code = 2, specification = 3, process = 4, notes = 5, name = 6;
} // namespace catalogfield
namespace formulafield {
constexpr int materialName = 1, price = 2, share = 3, amount = 4, materialCode = 5, grade = 6, origin = 7,
              supplier = 8, kind = 9, remark = 10;
constexpr int count = 10;
} // namespace formulafield
namespace stockfield {
constexpr int materialName = 1, model = 2, quantity = 3, materialCode = 4, price = 5, grade = 6, origin = 7,
              supplier = 8, remark = 9, kind = 10;
constexpr int count = 10;
} // namespace stockfield
namespace customerfield {
constexpr int name = 1;
} // namespace customerfield
// Field 3 (客户) is the customer chosen in the calculation; field 12
// (客户名称) the one typed on the order sheet, which the query reads.
namespace linefield {
constexpr int date = 1, serial = 2, chosenCustomer = 3, productCode = 4, quantity = 5, unit = 6, amount = 7,
              materialName = 9, orderNumber = 11, customer = 12, packaging = 13, contact = 16,
              specification = 17, process = 18, supplyDate = 19, operatorName = 21, checkedBy = 22,
              formulaName = 25;
constexpr int count = 25;
} // namespace linefield
namespace queryresultfield {
constexpr int date = 1, serial = 2, productCode = 3, quantity = 4, customer = 5, packaging = 6;
} // namespace queryresultfield

QVector<FieldDef> userFields();
QVector<FieldDef> settingsFields();
QVector<FieldDef> categoryFields();
QVector<FieldDef> catalogFields();
QVector<FieldDef> formulaFields();
QVector<FieldDef> stockFields();
QVector<FieldDef> customerFields();
QVector<FieldDef> productionLineFields();
QVector<FieldDef> queryResultFields();

// The report templates shipped in lib (the file names say what each prints).
inline const QString processReportTemplate() { return QStringLiteral("lib\\制备工艺报表.grd"); }
inline const QString specificationReportTemplate() { return QStringLiteral("lib\\技术指标报表.grd"); }
inline const QString costFormulaTemplate() { return QStringLiteral("lib\\原料配方成本模板.grd"); }
inline const QString formulaTemplate() { return QStringLiteral("lib\\原料配方模板.grd"); }
inline const QString orderTemplate() { return QStringLiteral("lib\\生产单模板.grd"); }
inline const QString pickingTemplate() { return QStringLiteral("lib\\领料单模板.grd"); }
inline const QString statisticsTemplate() { return QStringLiteral("lib\\统计表模板.grd"); }
inline const QString stockReportTemplate() { return QStringLiteral("lib\\库存表.grd"); }
// All eight of them.
QStringList reportTemplateNames();

} // namespace kv::tables
