#include "production/queryreprint.h"
#include "platform/convert.h"
#include "platform/datasource.h"
#include "production/orderqueries.h"
#include "production/sheetgrowth.h"

namespace kv::production {

namespace {

// Positions in reprintFields().
enum Text { Day, Serial, ProductCode, Quantity, Unit, Amount, Material, OrderNumber, Customer, Packaging,
            Contact, Specification, Process, Supply, Operator, CheckedBy, FormulaName, TextCount };

} // namespace

QVector<int> reprintFields()
{
    using namespace linefield;
    return {date,       serial,   productCode, quantity,     unit,    amount,         materialName,
            orderNumber, customer, packaging,  contact,      specification, process, supplyDate,
            operatorName, checkedBy, formulaName};
}

OrderLayout fillOrderFromLines(DataSource &sheet, const QVector<QStringList> &lines, const QString &loginUnit)
{
    const OrderLayout layout(int(lines.size()));
    growBefore(sheet, ordercells::totalRow, layout.extraRows());
    auto put = [&](int row, int column, const QString &text) { sheet.setCell(layout.row(row), column, text); };
    for (int n = 1; n <= lines.size(); ++n) {
        const QStringList &line = lines[n - 1];
        auto text = [&](Text t) { return t < line.size() ? line[t] : QString(); };
        const int row = ordercells::firstLineRow - 1 + n;
        sheet.setCell(row, ordercells::nameColumn, text(Material));
        sheet.setCell(row, ordercells::amountColumn, text(Amount));
        const QString unit = text(Unit).isEmpty() ? loginUnit : text(Unit);
        put(2, 2, QStringLiteral("流水号：") + text(Serial));
        put(2, 7, text(OrderNumber));
        put(3, 3, text(Customer));
        put(3, 6, text(FormulaName));
        put(3, 7, text(Contact));
        put(4, 3, text(ProductCode));
        put(4, 7, text(Supply));
        put(5, 3, text(FormulaName));
        put(5, 6, text(Quantity) + unit);
        put(5, 8, numberText(textToNumber(text(Packaging))));
        put(27, 4, text(Specification));
        put(28, 4, text(Process));
        put(31, 3, text(Operator));
        put(31, 5, text(CheckedBy));
        put(32, 3, text(Day));
    }
    return layout;
}

QVector<QStringList> reprintLines(RecordTable *lines, const QString &serial)
{
    return orderLines(lines, serial, reprintFields());
}

} // namespace kv::production
