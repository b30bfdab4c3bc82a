#pragma once
// The three formula calculations over the rows of a formula, without any
// window: converting parts by weight to shares, balancing the shares, and the
// amounts of a production run. Running sums and per-row results are single
// precision: each step is computed in double and stored back in a float.
// The workbench handlers add the messages, the grid's focus step and the
// result labels around them.
#include "platform/core/recordstore.h"
#include <QString>

namespace kv {

class DataSource;
struct CalculationResult;
struct LoginSettings;

namespace formulas {

// Messages of the calculations.
QString zeroPartsMessage();
QString shareSumMessage();
QString noFormulaMessage();
// A figure left single precision's range (a quantity, loss, price, share or
// part so large that a result is no longer a finite number).
QString outOfRangeMessage();

// What happened to a formula file or its masked copy, in the words the
// workbench's messages use: a formula file that cannot be opened (empty for
// one that opened or is missing). Why a file refused a write is worded by
// writeFaultWords (data/writefaults.h).
QString formulaOpenMessage(RecordTable::OpenFailure failure);

// A row takes part in balancing and in the production run when its name
// (column 1) is not the empty text; a name of blanks counts.
bool isNamedRow(const DataSource &rows, int row);

// single(sum + value) over column `column` of every row, or of the named rows.
float columnSum(const DataSource &rows, int column, bool namedOnly);

// Every figure a calculation writes or shows is finite: when one would not
// be (the sum of the parts, the shares or a result left single precision's
// range), the calculation writes nothing and says OutOfRange.
enum class ConvertResult { Converted, NoRows, ZeroParts, OutOfRange };
// Column 3 := singleText(single(part / sum × 100)) for every row, the part of
// every row (named or not) counted in the sum. With rows whose parts sum to
// zero (within 1e-7) nothing is written.
ConvertResult convertPartsToShares(DataSource &rows);

// Rescales the shares of the named rows to sum to 100, each rounded to
// `places` and written as numberText. Unnamed rows are neither counted nor
// written. When the named shares sum to zero nothing is written. False, with
// nothing written, when a figure leaves the range.
bool balanceShares(DataSource &rows, int places);

// The acceptance window of the share sum: sum − 100.1 < −1e-7 and
// sum − 99.9 > 1e-7, computed in double on the single-precision sum.
bool shareSumAccepted(float sum);

struct ProductionTotals {
    float cost = 0;
    float weight = 0;
    int count = 0;
    bool inRange = true; // false: nothing was written
};
// Column 4 of every named row := singleText of its amount
// single(q × share ÷ 100 + q × loss × share ÷ 10000); cost, weight and count
// summed over the named rows. Nothing is written when the quantity, the loss,
// an amount (also without the loss, as the production order lists it), the
// cost or the weight is not finite in single precision.
ProductionTotals calculateAmounts(DataSource &rows, float quantity, float loss);

// The captions that show a standing calculation: the quantity with the
// weight unit, the total cost rounded to the decimal places with "  元".
// The result labels and the reports print the same texts.
QString quantityCaption(const CalculationResult &result, const LoginSettings &login);
QString costCaption(const CalculationResult &result, const LoginSettings &login);

} // namespace formulas
} // namespace kv
