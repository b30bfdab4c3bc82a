#pragma once
// The production-order sheet: where its cells lie, filling it from the
// calculation hand-off and the formula, and reading back the records that a
// confirmed order stores. Widget-free, so it is tested without windows.
//
// Template rows 7 to 23 hold 17 material lines; a longer formula grows the
// sheet before the total row 24, and every row from 24 on (total, texts,
// operator, footer, order date) moves down with it. OrderLayout::row() maps a
// template row to where it stands after growing.
#include "data/session.h"
#include <QDate>
#include <QString>
#include <QVector>
#include <utility>

namespace kv {
class DataSource;
}

namespace kv::production {

namespace ordercells {
constexpr int firstLineRow = 7;   // material line k sits in row 6 + k
constexpr int lineRows = 17;      // rows 7..23 before the total row
constexpr int totalRow = 24;      // the first footer row
constexpr int nameColumn = 2;
constexpr int amountColumn = 4;
} // namespace ordercells

class OrderLayout {
public:
    explicit OrderLayout(int lineCount = 0)
        : m_extra(qMax(0, lineCount - ordercells::lineRows)) {}
    int extraRows() const { return m_extra; }
    // Where a template row stands once the sheet has grown.
    int row(int templateRow) const { return templateRow >= ordercells::totalRow ? templateRow + m_extra : templateRow; }
private:
    int m_extra;
};

// Fills a freshly loaded production-order template: grows it when the formula
// has more than 17 rows, writes the header and footer cells and one line per
// formula row (its name and quantity × share / 100 rounded to the decimal
// places; the calculation's loss is not applied).
OrderLayout fillOrderSheet(DataSource &sheet, const CalculationHandoff &handoff, const LoginSettings &login,
                           const QString &serialNumber, const DataSource &formula);

// One stored record: (field, text) pairs in the order they are written.
using FieldTexts = QVector<std::pair<int, QString>>;

// The ProductionLineTable records of the order the sheet shows, one per
// material line, with the cells as they stand now (hand-typed ones included).
// Field 6 carries the weight unit of the quantity in field 5.
QVector<FieldTexts> orderRecords(const DataSource &sheet, const OrderLayout &layout, int lineCount,
                                 const QString &serialNumber, float productionQuantity,
                                 const QString &weightUnit, const QDate &today);

// The customer cell (3,3), which a confirmed order hands back to the hand-off.
QString orderCustomer(const DataSource &sheet);

} // namespace kv::production
