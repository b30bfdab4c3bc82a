/*
 * Writes a production order onto the order sheet and reads it back as line records. fillOrderSheet
 * grows the sheet to one line per formula row, fills the header cells from the hand-off and the
 * login settings, and gives each material an amount of quantity times share over 100. orderRecords
 * then turns every sheet line, with header cells read back from the sheet, into the fields of one
 * saved line. The SheetLayout the first returns is what the others need to find the same cells.
 */
#include "production/ordersheet.h"
#include "platform/core/convert.h"
#include "data/tables.h"
#include "platform/core/datasource.h"

namespace kv::production {

namespace {
const QString packagingSuffix() { return QStringLiteral("   公斤/桶"); }
} // namespace

SheetLayout fillOrderSheet(DataSource &sheet, const CalculationHandoff &handoff, const LoginSettings &login,
                           const QString &serialNumber)
{
    namespace cells = ordercells;
    const CalculatedRows &formula = handoff.rows;
    // The layout is sized by the formula's row count, and grow adds the sheet rows it needs before
    // any cell is put.
    const SheetLayout layout(cells::lines, int(formula.size()));
    layout.grow(sheet);

    const QString quantity = singleText(handoff.productionQuantity) + login.weightUnit;
    layout.put(sheet, cells::formulaCode, handoff.formulaCode);
    layout.put(sheet, cells::orderDate, handoff.orderDateText);
    // The total and quantity cells get the same text: the quantity followed directly by the
    // login's weight unit.
    layout.put(sheet, cells::total, quantity);
    layout.put(sheet, cells::quantity, quantity);
    layout.put(sheet, cells::supplyDate, dateText(handoff.supplyDate.date()));
    layout.put(sheet, cells::customer, handoff.customerName);
    layout.put(sheet, cells::formulaName, handoff.formulaName);
    layout.put(sheet, cells::specification, handoff.specificationText);
    layout.put(sheet, cells::process, handoff.processText);
    layout.put(sheet, cells::operatorName, login.operatorName);
    putOrderSerial(sheet, layout, serialNumber);

    const double q = handoff.productionQuantity;
    layout.fillLines(sheet, [&](int k) -> SheetLayout::LineTexts {
        // Sheet line k takes formula row k − 1. The share and the material name are read one place
        // before their field numbers, since those numbers count from 1.
        const QStringList &row = formula[k - 1];
        const double share = textToNumber(row.value(tables::formulafield::share - 1));
        // For example, a quantity of 500 and a share of 12.5 give 62.5, rounded to the login's
        // decimal places.
        const double amount = roundToPlaces(q * share / 100, login.decimalPlaces);
        return {{cells::nameColumn, row.value(tables::formulafield::materialName - 1)},
                {cells::amountColumn, numberText(amount)}};
    });
    return layout;
}

void putOrderSerial(DataSource &sheet, const SheetLayout &layout, const QString &serialNumber)
{
    // The serial is shown behind its label; orderJobName strips that label off again.
    layout.put(sheet, ordercells::serial, QStringLiteral("流水号：") + serialNumber);
}

QVector<FieldTexts> orderRecords(const DataSource &sheet, const SheetLayout &layout,
                                 const QString &serialNumber, float productionQuantity,
                                 const QString &weightUnit, const QDate &today)
{
    namespace cells = ordercells;
    auto at = [&](SheetCell cell) { return layout.text(sheet, cell); };
    QVector<FieldTexts> records;
    records.reserve(layout.lineCount());
    for (int i = 1; i <= layout.lineCount(); ++i) {
        // Every line repeats the order's header fields, read from the sheet as it now stands; only
        // the amount and material name differ per line. Each line carries the whole order's
        // quantity, and the totals take it from the last line.
        records.append({
            {tables::linefield::date, dateText(today)},
            {tables::linefield::serial, serialNumber},
            {tables::linefield::chosenCustomer, at(cells::customer)},
            {tables::linefield::productCode, at(cells::formulaCode)},
            {tables::linefield::quantity, singleText(productionQuantity)},
            {tables::linefield::unit, weightUnit},
            {tables::linefield::amount, layout.lineText(sheet, i, cells::amountColumn)},
            {tables::linefield::materialName, layout.lineText(sheet, i, cells::nameColumn)},
            {tables::linefield::orderNumber, at(cells::orderNumber)},
            {tables::linefield::customer, at(cells::customer)},
            {tables::linefield::packaging, at(cells::perBarrel) + packagingSuffix()},
            {tables::linefield::specification, at(cells::specification)},
            {tables::linefield::process, at(cells::process)},
            {tables::linefield::supplyDate, at(cells::supplyDate)},
            {tables::linefield::operatorName, at(cells::operatorName)},
            {tables::linefield::checkedBy, at(cells::checkedBy)},
            {tables::linefield::formulaName, at(cells::formulaName)},
            {tables::linefield::contact, at(cells::contact)},
        });
    }
    return records;
}

QString orderCustomer(const DataSource &sheet)
{
    // Reads the customer cell directly, without a layout, because that cell's position is fixed.
    return sheet.cell(ordercells::customer.row, ordercells::customer.column);
}

QString orderJobName(const DataSource &sheet)
{
    // Removes the label added by putOrderSerial and trims the rest before prefixing the job title.
    QString serial = sheet.cell(ordercells::serial.row, ordercells::serial.column);
    serial.remove(QStringLiteral("流水号："));
    return (QStringLiteral("生产单 ") + serial.trimmed()).trimmed();
}

} // namespace kv::production
