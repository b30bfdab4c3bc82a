#pragma once
// Operations on the rows of a formula file (or its masked copy) and on the
// catalogue and stock tables, without any window. The workbench handlers
// call these; tests and benchmarks can run them on plain data sources.
//
// Every operation that writes more than one record runs in one transaction
// on the table behind the data source, so an interrupted program leaves
// either the old rows or the new ones.
#include "data/tables.h"
#include <QString>
#include <QStringList>
#include <QVector>

namespace kv {

class DataSource;
class RecordTable;

namespace formulas {

// Columns of a formula file: its fields as the grid shows them.
enum FormulaColumn {
    MaterialName = tables::formulafield::materialName,
    UnitPrice = tables::formulafield::price,
    Share = tables::formulafield::share,
    Amount = tables::formulafield::amount,
    MaterialCode = tables::formulafield::materialCode,
    FurtherColumn = tables::formulafield::remark,
};

// Masks of the masked copy.
inline QString priceMaskOnChoice() { return QStringLiteral("********"); }
inline QString priceMaskOnLock() { return QStringLiteral("0"); }
inline QString codeMask() { return QStringLiteral("********"); }
inline QString furtherMask() { return QStringLiteral("*********"); }
// The columns the masked copy hides (price, material code, the last column)
// and the mask each shows there; an empty text for any other column.
inline bool isMaskedColumn(int column)
{
    return column == UnitPrice || column == MaterialCode || column == FurtherColumn;
}
inline QString columnMask(int column, const QString &priceMask)
{
    return column == UnitPrice ? priceMask : column == MaterialCode ? codeMask()
                               : column == FurtherColumn ? furtherMask() : QString();
}

// The grid file name for a formula code: "lib\" + code. A code that could
// name something outside the data folder (separators, "..", a drive) or that
// names a program table names no file at all (empty); an empty code gives
// "lib\" alone, which names no database.
QString formulaGridFile(const QString &code);

// Rows of a formula as the data source reads them (columns 1 to 10); none
// when they cannot all be read (its table's readFault() says why).
using FormulaRows = QVector<QStringList>;
FormulaRows readFormulaRows(const DataSource &source);

// Replaces every row of `copy` with one row per row of `rows`: columns 1, 3,
// 4, 6, 7, 8, 9 copied, 2 := priceMask, 5 := "********", 10 := "*********".
// The rows are taken before the copy is emptied, so the source may be the
// copy itself. One transaction: false, with the copy as it was, when the
// file refuses the write (RecordTable::lastWriteFault says why). A copy
// found damaged is made anew and filled; false only when that fails too.
bool rebuildMaskedCopy(const FormulaRows &rows, DataSource &copy, const QString &priceMask);

// The number a price, share or amount cell holds: textToNumber, except that
// a text naming a number that is not finite ("inf", "-nan", as an overflow
// once stored) is not finite either, rather than 0.
double figureValue(const QString &text);

// Why a price, share or amount typed as `text` cannot be kept as typed in a
// field `width` bytes wide (0: no limit) and rounded to `places`: its value,
// or the rounded one, is not finite, or the text is longer than the field.
// Empty when it can be kept.
QString figureRefusal(const QString &text, int width, int places);

// Rounds a price, share or amount cell in place: textToNumber, roundToPlaces,
// numberText. A cell whose figure is not finite keeps its text, for the
// calculations to refuse. Returns true when the text changed.
bool roundCell(DataSource &rows, int row, int column, int places);
// Rounds columns 2, 3 and 4 of every row, in that order (one transaction).
void roundAllCells(DataSource &rows, int places);

// Appends a blank row and shifts the rows from `at` down by one, copying
// every column from the bottom up; row `at` is then blank.
void insertBlankRow(DataSource &rows, int at);
// Swaps the texts of every column of two rows.
void swapRows(DataSource &rows, int a, int b);

// Catalogue (FormulaCatalog): the first record whose code (field 2) equals
// `code` exactly; 0 when none does.
int findCatalogRecord(const DataSource &catalog, const QString &code);

// Stock (StockTable): the first record whose name (field 1) equals `name`
// exactly; 0 when none does.
int findStockRecord(const DataSource &stock, const QString &name);

// Writes a stock record into a formula row: 1 := field 1, 2 := field 5,
// 5 := field 4, 6..9 := fields 6, 7, 8, 10.
void takeStockIntoRow(const DataSource &stock, int stockRecord, DataSource &rows, int row);

} // namespace formulas
} // namespace kv
