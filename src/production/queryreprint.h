#pragma once
// The reprint of a saved production order on the production-order sheet,
// from the order's lines in ProductionLineTable. Widget-free.
//
// Differences from the order as first printed: the formula name also stands
// in (3,6); (24,4) keeps the template's content; (32,3) shows the saving day
// as stored; (5,8) only the number that starts the packaging text ("0" for
// none); (5,6) the quantity with the unit stored with the lines.
#include "data/ordercells.h"
#include <QStringList>
#include <QVector>

namespace kv {
class DataSource;
class RecordTable;
}

namespace kv::production {

// The ProductionLineTable fields a reprint reads, in the order that
// fillOrderFromLines() expects each line's texts.
QVector<int> reprintFields();

// Writes the lines (texts of reprintFields(), in record order) into a freshly
// loaded production-order template. A line writes its material into row
// 6 + n and the header and footer cells, so the last line's values stand. An
// order of more than 17 lines grows the sheet before its footer. The weight
// unit is the one stored with the line, or `loginUnit` where none was.
SheetLayout fillOrderFromLines(DataSource &sheet, const QVector<QStringList> &lines, const QString &loginUnit);

// The lines of the order with that serial number, read for a reprint.
QVector<QStringList> reprintLines(RecordTable *lines, const QString &serial);

} // namespace kv::production
