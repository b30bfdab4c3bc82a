/*
 * Rebuilds a saved production order on the order-sheet template from its stored line texts.
 * reprintLines reads each line's fields in the order reprintFields gives. The local Text enum
 * indexes those same positions, so the enum and the field list must change together.
 * fillOrderFromLines then writes one material line per stored line and repeats the header and
 * footer from each one.
 */
#include "production/queryreprint.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "production/orderqueries.h"

namespace kv::production {

namespace {

// Positions in reprintFields().
enum Text { Day, Serial, ProductCode, Quantity, Unit, Amount, Material, OrderNumber, Customer, Packaging,
            // TextCount is 17, the length of the reprintFields() list.
            Contact, Specification, Process, Supply, Operator, CheckedBy, FormulaName, TextCount };

} // namespace

QVector<int> reprintFields()
{
    using namespace linefield;
    return {date,       serial,   productCode, quantity,     unit,    amount,         materialName,
            orderNumber, customer, packaging,  contact,      specification, process, supplyDate,
            operatorName, checkedBy, formulaName};
}

SheetLayout fillOrderFromLines(DataSource &sheet, const QVector<QStringList> &lines, const QString &loginUnit)
{
    namespace cells = ordercells;
    const SheetLayout layout(cells::lines, int(lines.size()));
    layout.grow(sheet);
    // Each line writes the header and footer again, so the last one's stand.
    layout.fillLines(sheet, [&](int n) -> SheetLayout::LineTexts {
        const QStringList &line = lines[n - 1];
        // A short line gives empty texts for the missing positions instead of reading past its
        // end.
        auto text = [&](Text t) { return t < line.size() ? line[t] : QString(); };
        // Lines saved without a unit fall back to the login's unit.
        const QString unit = text(Unit).isEmpty() ? loginUnit : text(Unit);
        layout.put(sheet, cells::serial, QStringLiteral("流水号：") + text(Serial));
        layout.put(sheet, cells::orderNumber, text(OrderNumber));
        layout.put(sheet, cells::customer, text(Customer));
        layout.put(sheet, cells::reprintFormulaName, text(FormulaName));
        layout.put(sheet, cells::contact, text(Contact));
        layout.put(sheet, cells::formulaCode, text(ProductCode));
        layout.put(sheet, cells::supplyDate, text(Supply));
        layout.put(sheet, cells::formulaName, text(FormulaName));
        layout.put(sheet, cells::quantity, text(Quantity) + unit);
        // Passing the packaging text through textToNumber and back keeps only its leading number,
        // or 0 when there is none.
        layout.put(sheet, cells::perBarrel, numberText(textToNumber(text(Packaging))));
        layout.put(sheet, cells::specification, text(Specification));
        layout.put(sheet, cells::process, text(Process));
        layout.put(sheet, cells::operatorName, text(Operator));
        layout.put(sheet, cells::checkedBy, text(CheckedBy));
        layout.put(sheet, cells::orderDate, text(Day));
        return {{cells::nameColumn, text(Material)}, {cells::amountColumn, text(Amount)}};
    });
    return layout;
}

QVector<QStringList> reprintLines(RecordTable *lines, const QString &serial)
{
    // The lookup itself is done by orderLines; this function only supplies the fixed field order.
    return orderLines(lines, serial, reprintFields());
}

} // namespace kv::production
