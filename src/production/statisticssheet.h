#pragma once
// The statistics sheet: its header (the days, today, the kind) and the
// figures of one totals run, written into the loaded statistics template.
// Widget-free, so it is tested without windows.
#include "production/orderqueries.h"
#include <QDate>
#include <QString>

namespace kv {
class DataSource;
}

namespace kv::production {

// The kind texts of the statistics window's combo box, in its order.
QString allProductsKind();  // "全部产品总量"
QString oneProductKind();   // "单独产品总量（产品编号）"
QString oneMaterialKind();  // "单独原料总量（原料编号）"

// The kind a combo text names; false for any other text.
bool kindOfText(const QString &text, TotalsKind *kind);

// A count: decimal, then "  次".
QString countText(int count);
// A single-precision total (six significant digits) followed by the unit.
QString weightText(float total, const QString &unit);

// (3,2) first day, (3,5) last day, (2,2) today, then (2,4) the kind text.
void fillStatisticsHeader(DataSource &sheet, const QDate &first, const QDate &last, const QDate &today,
                          const QString &kindText);

// The result cells of a run of `kind` over `item` (the title in (2,4), the
// figure names and figures of rows 5 to 7; all products leaves row 7).
void writeTotals(DataSource &sheet, TotalsKind kind, const QString &item, const Totals &totals,
                 const QString &unit);

} // namespace kv::production
