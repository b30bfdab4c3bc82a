#pragma once
// The production-order sheet: where its cells lie, filling it from the
// calculation hand-off and the formula, and reading back the records that a
// confirmed order stores. Widget-free, so it is tested without windows.
//
// The cells are named in data/ordercells.h; a formula longer than the
// template's 17 lines grows the sheet before its total row, and the layout
// returned by fillOrderSheet() says where every cell stands then.
#include "data/ordercells.h"
#include "data/session.h"
#include <QDate>
#include <QString>
#include <QVector>
#include <utility>

namespace kv {
class DataSource;
}

namespace kv::production {

// Fills a freshly loaded production-order template: grows it when the formula
// has more than 17 rows, writes the header and footer cells and one line per
// row of the calculated formula (its name and quantity × share / 100 rounded
// to the decimal places; the calculation's loss is not applied).
SheetLayout fillOrderSheet(DataSource &sheet, const CalculationHandoff &handoff, const LoginSettings &login,
                           const QString &serialNumber);

// Writes the serial number into its cell of a filled sheet.
void putOrderSerial(DataSource &sheet, const SheetLayout &layout, const QString &serialNumber);

// One stored record: (field, text) pairs in the order they are written.
using FieldTexts = QVector<std::pair<int, QString>>;

// The ProductionLineTable records of the order the sheet shows, one per
// material line of the layout, with the cells as they stand now (hand-typed
// ones included). Field 6 carries the weight unit of the quantity in field 5.
QVector<FieldTexts> orderRecords(const DataSource &sheet, const SheetLayout &layout,
                                 const QString &serialNumber, float productionQuantity,
                                 const QString &weightUnit, const QDate &today);

// The customer cell, which a confirmed order hands back to the hand-off.
QString orderCustomer(const DataSource &sheet);

// The print job's name of the order the sheet shows: "生产单 " and its serial number.
QString orderJobName(const DataSource &sheet);

} // namespace kv::production
