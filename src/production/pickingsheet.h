#pragma once
// The picking list: filling its sheet from the calculation hand-off, the
// formula and the main window's material grid, and subtracting the listed
// amounts from the theoretical stock. Widget-free.
//
// The cells are named in data/pickingcells.h; a formula longer than the
// template's 17 lines grows the sheet before its footer, which moves down.
#include "data/pickingcells.h"
#include "data/session.h"
#include <QDate>

class QPagedPaintDevice;

namespace kv {
class DataSource;
class RecordTable;
}

namespace kv::production {

// Fills a freshly loaded picking-list template. `mainMaterials` is the main
// window's material source: the code column is read from it row by row, so it
// shows the mask while the formula library is locked. Amounts are share ×
// quantity / 100, written unrounded.
SheetLayout fillPickingSheet(DataSource &sheet, const CalculationHandoff &handoff, const QString &weightUnit,
                               const DataSource &formula, const DataSource *mainMaterials, const QDate &today);

// The picking list's print settings: portrait, 8 mm margins, every row on one
// page, fitted to the paper width. A list grown too long for one page at that
// width is scaled down until it fits, since it must stay a single sheet.
// `device` is the paper it will be printed on.
void setPickingPrintSettings(DataSource &sheet, QPagedPaintDevice *device);

// Subtracts the amount of each of the first `lineCount` lines from the first
// stock record carrying the line's name (others of that name stay; the stock
// may go negative; names without a stock record are skipped). All records
// change in one transaction; false, with nothing changed, when a write fails.
// The print job's name of the picking list: "领料单 " and the formula code.
QString pickingJobName(const DataSource &sheet);

bool deductStock(const DataSource &sheet, int lineCount, RecordTable *stock);

} // namespace kv::production
