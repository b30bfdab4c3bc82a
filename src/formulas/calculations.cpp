/*
 * Implements the formula calculations over a DataSource of formula rows, along with their message
 * texts. Each calculation that writes first computes every new figure into a list and checks that
 * all of them are finite. Only then does it write them, inside one Transaction on the rows' table
 * that is committed after the last row. Conversion counts and writes every row, while balancing
 * and the production run use only the named rows.
 */
#include "formulas/calculations.h"
#include "data/session.h"
#include "formulas/formularows.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/core/recordstore.h"
#include <cmath>

namespace kv::formulas {

namespace {
// This tolerance is the zero test in convertPartsToShares and the margin at both edges of the
// share window.
constexpr double tolerance = 0.0000001;

// A stored figure that names no finite number counts as not finite, so the
// guards refuse it as they refuse a result that leaves the range.
double value(const DataSource &rows, int row, int column)
{
    return figureValue(rows.cell(row, column));
}
} // namespace

QString zeroPartsMessage()
{
    return QStringLiteral("要换算比重，请将原料表中填入相应的份量值，可以忽略单位的限制！");
}

QString shareSumMessage()
{
    return QStringLiteral("配方的配比明显有误！请再核对比重的值。如果重量的份数是正确的，也可以用换算比重来自动调整比重。");
}

QString noFormulaMessage()
{
    return QStringLiteral("还没有选择配方");
}

QString formulaOpenMessage(RecordTable::OpenFailure failure)
{
    switch (failure) {
    case RecordTable::OpenFailure::Damaged:
        return QStringLiteral("配方文件已损坏，不能打开！");
    case RecordTable::OpenFailure::Locked:
        return QStringLiteral("配方文件正被其他程序使用，请稍后再选！");
    case RecordTable::OpenFailure::None:
    case RecordTable::OpenFailure::Missing:
        break;
    }
    return {};
}

QString outOfRangeMessage()
{
    return QStringLiteral("数值过大，无法计算！请检查生产量、经验损耗和原料的单价、比重、份量。");
}

bool isNamedRow(const DataSource &rows, int row)
{
    return !rows.cell(row, MaterialName).isEmpty();
}

float columnSum(const DataSource &rows, int column, bool namedOnly)
{
    float sum = 0;
    const int count = rows.rows();
    // Each step adds in double and narrows back to float, so the sum keeps single-precision
    // rounding at every row.
    for (int r = 1; r <= count; ++r)
        if (!namedOnly || isNamedRow(rows, r))
            sum = float(double(sum) + value(rows, r, column));
    return sum;
}

ConvertResult convertPartsToShares(DataSource &rows)
{
    const float sum = columnSum(rows, Amount, false);
    const int count = rows.rows();
    // The sum is taken before this check, and with no rows it is simply 0.
    if (count == 0)
        return ConvertResult::NoRows;
    if (!std::isfinite(sum))
        return ConvertResult::OutOfRange;
    if (std::fabs(double(sum)) <= tolerance)
        return ConvertResult::ZeroParts;
    QList<float> shares;
    for (int r = 1; r <= count; ++r) {
        // For example, parts 1 and 3 sum to 4 and give shares 25 and 75.
        shares.append(float(value(rows, r, Amount) / double(sum) * 100.0));
        if (!std::isfinite(shares.last()))
            return ConvertResult::OutOfRange;
    }
    Transaction transaction(rows.table());
    for (int r = 1; r <= count; ++r)
        rows.setCell(r, Share, singleText(shares[r - 1]));
    transaction.commit();
    return ConvertResult::Converted;
}

bool balanceShares(DataSource &rows, int places)
{
    const float sum = columnSum(rows, Share, true);
    if (!std::isfinite(sum))
        return false;
    // The quotients have no finite value then; the shares stay as they are.
    if (sum == 0.0f)
        return true;
    const int count = rows.rows();
    // The list is indexed by row from 1, so entry 0 stays unused.
    QList<double> shares(count + 1);
    for (int r = 1; r <= count; ++r) {
        if (!isNamedRow(rows, r))
            continue;
        // For example, three named shares of 40 sum to 120, and with 2 places each becomes 33.33.
        shares[r] = roundToPlaces(value(rows, r, Share) / double(sum) * 100.0, places);
        if (!std::isfinite(shares[r]))
            return false;
    }
    Transaction transaction(rows.table());
    for (int r = 1; r <= count; ++r)
        if (isNamedRow(rows, r))
            rows.setCell(r, Share, numberText(shares[r]));
    transaction.commit();
    return true;
}

bool shareSumAccepted(float sum)
{
    // A sum passes only when it lies inside 99.9 to 100.1 by more than the tolerance, tested in
    // double on the float.
    return double(sum) - 100.1 < -tolerance && double(sum) - 99.9 > tolerance;
}

ProductionTotals calculateAmounts(DataSource &rows, float quantity, float loss)
{
    ProductionTotals totals;
    const double q = quantity;
    const double l = loss;
    const int count = rows.rows();
    // Every figure first, so that nothing is written when one is not finite.
    QList<float> amounts(count + 1);
    // A non-finite quantity or loss skips the loop, so nothing is summed or written.
    bool finite = std::isfinite(quantity) && std::isfinite(loss);
    for (int r = 1; finite && r <= count; ++r) {
        if (!isNamedRow(rows, r))
            continue;
        const double share = value(rows, r, Share);
        // The loss acts as a percentage on top of the share. For example, q 200, share 25 and loss
        // 2 give 50 + 1 = 51.
        const float amount = float(q * share / 100.0 + q * l * share / 10000.0);
        amounts[r] = amount;
        const double price = value(rows, r, UnitPrice);
        totals.cost = float(double(totals.cost) + price * double(amount));
        totals.weight = float(double(totals.weight) + double(amount));
        ++totals.count;
        // The amount without the loss is checked too, because the production order lists it.
        finite = std::isfinite(amount) && std::isfinite(float(q * share / 100.0)) && std::isfinite(totals.cost)
                 && std::isfinite(totals.weight);
    }
    // Every total is zeroed, and inRange is false.
    if (!finite)
        return {0, 0, 0, false};
    Transaction transaction(rows.table());
    for (int r = 1; r <= count; ++r)
        if (isNamedRow(rows, r))
            rows.setCell(r, Amount, singleText(amounts[r]));
    transaction.commit();
    return totals;
}

QString quantityCaption(const CalculationResult &result, const LoginSettings &login)
{
    // The caption uses the quantity text as entered, followed by the weight unit.
    return result.quantityText + login.weightUnit;
}

QString costCaption(const CalculationResult &result, const LoginSettings &login)
{
    return numberText(roundToPlaces(result.cost, login.decimalPlaces)) + QStringLiteral("  元");
}

} // namespace kv::formulas
