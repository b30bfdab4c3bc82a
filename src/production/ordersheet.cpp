#include "production/ordersheet.h"
#include "platform/convert.h"
#include "platform/datasource.h"
#include "production/sheetgrowth.h"

namespace kv::production {

namespace {
const QString packagingSuffix() { return QStringLiteral("   公斤/桶"); }
} // namespace

OrderLayout fillOrderSheet(DataSource &sheet, const CalculationHandoff &handoff, const LoginSettings &login,
                           const QString &serialNumber, const DataSource &formula)
{
    const int n = formula.rows();
    const OrderLayout layout(n);
    growBefore(sheet, ordercells::totalRow, layout.extraRows());
    auto put = [&](int row, int column, const QString &text) { sheet.setCell(layout.row(row), column, text); };

    const QString quantity = singleText(handoff.productionQuantity) + login.weightUnit;
    put(4, 3, handoff.formulaCode);
    put(32, 3, handoff.orderDateText);
    put(24, 4, quantity);
    put(5, 6, quantity);
    put(4, 7, dateText(handoff.supplyDate.date()));
    put(3, 3, handoff.customerName);
    put(5, 3, handoff.formulaName);
    put(27, 4, handoff.specificationText);
    put(28, 4, handoff.processText);
    put(31, 3, login.operatorName);
    put(2, 2, QStringLiteral("流水号：") + serialNumber);

    const double q = handoff.productionQuantity;
    for (int k = 1; k <= n; ++k) {
        const int row = ordercells::firstLineRow - 1 + k;
        sheet.setCell(row, ordercells::nameColumn, formula.cell(k, 1));
        const double share = textToNumber(formula.cell(k, 3));
        const double amount = roundToPlaces(q * share / 100, login.decimalPlaces);
        sheet.setCell(row, ordercells::amountColumn, numberText(amount));
    }
    return layout;
}

QVector<FieldTexts> orderRecords(const DataSource &sheet, const OrderLayout &layout, int lineCount,
                                 const QString &serialNumber, float productionQuantity,
                                 const QString &weightUnit, const QDate &today)
{
    auto at = [&](int row, int column) { return sheet.cell(layout.row(row), column); };
    QVector<FieldTexts> records;
    records.reserve(lineCount);
    for (int i = 1; i <= lineCount; ++i) {
        const int row = ordercells::firstLineRow - 1 + i;
        records.append({
            {1, dateText(today)},
            {2, serialNumber},
            {3, at(3, 3)},
            {4, at(4, 3)},
            {5, singleText(productionQuantity)},
            {6, weightUnit},
            {7, sheet.cell(row, ordercells::amountColumn)},
            {9, sheet.cell(row, ordercells::nameColumn)},
            {11, at(2, 7)},
            {12, at(3, 3)},
            {13, at(5, 8) + packagingSuffix()},
            {17, at(27, 4)},
            {18, at(28, 4)},
            {19, at(4, 7)},
            {21, at(31, 3)},
            {22, at(31, 5)},
            {25, at(5, 3)},
            {16, at(3, 7)},
        });
    }
    return records;
}

QString orderCustomer(const DataSource &sheet)
{
    return sheet.cell(3, 3);
}

} // namespace kv::production
