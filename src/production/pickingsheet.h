#pragma once
// The picking list: filling its sheet from the calculation hand-off, the
// formula and the main window's material grid, and subtracting the listed
// amounts from the theoretical stock. Widget-free.
//
// Template rows 6 to 22 hold 17 material lines; a longer formula grows the
// sheet before row 23, and the footer rows (texts in 23, quantity and date in
// 25) move down with it.
#include "data/session.h"
#include <QDate>

class QPagedPaintDevice;

namespace kv {
class DataSource;
class RecordTable;
}

namespace kv::production {

namespace pickingcells {
constexpr int firstLineRow = 6;   // material k sits in row 5 + k
constexpr int lineRows = 17;
constexpr int footerRow = 23;
constexpr int nameColumn = 1;
constexpr int codeColumn = 2;
constexpr int amountColumn = 5;
} // namespace pickingcells

class PickingLayout {
public:
    explicit PickingLayout(int lineCount = 0)
        : m_extra(qMax(0, lineCount - pickingcells::lineRows)) {}
    int extraRows() const { return m_extra; }
    int row(int templateRow) const { return templateRow >= pickingcells::footerRow ? templateRow + m_extra : templateRow; }
private:
    int m_extra;
};

// Fills a freshly loaded picking-list template. `mainMaterials` is the main
// window's material source: the code column is read from it row by row, so it
// shows the mask while the formula library is locked. Amounts are share ×
// quantity / 100, written unrounded.
PickingLayout fillPickingSheet(DataSource &sheet, const CalculationHandoff &handoff, const QString &weightUnit,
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
bool deductStock(const DataSource &sheet, int lineCount, RecordTable *stock);

} // namespace kv::production
