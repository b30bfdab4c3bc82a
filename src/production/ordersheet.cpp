#include "production/ordersheet.h"
#include "platform/convert.h"
#include "platform/datasource.h"

namespace kv::production {

namespace {
const QString packagingSuffix() { return QStringLiteral("   公斤/桶"); }
} // namespace

SheetLayout fillOrderSheet(DataSource &sheet, const CalculationHandoff &handoff, const LoginSettings &login,
                           const QString &serialNumber, const DataSource &formula)
{
    namespace cells = ordercells;
    const SheetLayout layout(cells::lines, formula.rows());
    layout.grow(sheet);

    const QString quantity = singleText(handoff.productionQuantity) + login.weightUnit;
    layout.put(sheet, cells::formulaCode, handoff.formulaCode);
    layout.put(sheet, cells::orderDate, handoff.orderDateText);
    layout.put(sheet, cells::total, quantity);
    layout.put(sheet, cells::quantity, quantity);
    layout.put(sheet, cells::supplyDate, dateText(handoff.supplyDate.date()));
    layout.put(sheet, cells::customer, handoff.customerName);
    layout.put(sheet, cells::formulaName, handoff.formulaName);
    layout.put(sheet, cells::specification, handoff.specificationText);
    layout.put(sheet, cells::process, handoff.processText);
    layout.put(sheet, cells::operatorName, login.operatorName);
    layout.put(sheet, cells::serial, QStringLiteral("流水号：") + serialNumber);

    const double q = handoff.productionQuantity;
    layout.fillLines(sheet, [&](int k) -> SheetLayout::LineTexts {
        const double share = textToNumber(formula.cell(k, 3));
        const double amount = roundToPlaces(q * share / 100, login.decimalPlaces);
        return {{cells::nameColumn, formula.cell(k, 1)}, {cells::amountColumn, numberText(amount)}};
    });
    return layout;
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
        records.append({
            {1, dateText(today)},
            {2, serialNumber},
            {3, at(cells::customer)},
            {4, at(cells::formulaCode)},
            {5, singleText(productionQuantity)},
            {6, weightUnit},
            {7, layout.lineText(sheet, i, cells::amountColumn)},
            {9, layout.lineText(sheet, i, cells::nameColumn)},
            {11, at(cells::orderNumber)},
            {12, at(cells::customer)},
            {13, at(cells::perBarrel) + packagingSuffix()},
            {17, at(cells::specification)},
            {18, at(cells::process)},
            {19, at(cells::supplyDate)},
            {21, at(cells::operatorName)},
            {22, at(cells::checkedBy)},
            {25, at(cells::formulaName)},
            {16, at(cells::contact)},
        });
    }
    return records;
}

QString orderCustomer(const DataSource &sheet)
{
    return sheet.cell(ordercells::customer.row, ordercells::customer.column);
}

QString orderJobName(const DataSource &sheet)
{
    QString serial = sheet.cell(ordercells::serial.row, ordercells::serial.column);
    serial.remove(QStringLiteral("流水号："));
    return (QStringLiteral("生产单 ") + serial.trimmed()).trimmed();
}

} // namespace kv::production
