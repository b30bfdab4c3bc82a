/*
 * Reads a formula's ten columns from a data source, rebuilds the masked copy inside one
 * transaction (remaking its file once when it is found damaged), turns price, share and amount
 * texts into numbers and rounds them, and inserts or swaps rows, each multi-cell write in one
 * Transaction on the source's table. Catalogue and stock lookups return the first exact match as a
 * 1-based record, 0 when none. Callers read the rows before a rebuild, since the copy may be both
 * source and target.
 */
#include "formulas/formularows.h"
#include "data/tables.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include <cmath>
#include <limits>
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include <QFile>

namespace kv::formulas {

namespace {
constexpr int formulaColumns = 10;
} // namespace

// Any other code goes to tables::formulaFile unchanged.
QString formulaGridFile(const QString &code)
{
    // "lib\" alone names no database: the grid shows nothing.
    if (code.isEmpty())
        return QStringLiteral("lib\\");
    return tables::formulaFile(code);
}

FormulaRows readFormulaRows(const DataSource &source)
{
    FormulaRows rows;
    const RecordTable *table = source.table();
    // A source with no table behind it is never counted as unread.
    const auto unread = [table] { return table && table->readFault() != RecordTable::WriteFault::None; };
    const int count = source.rows();
    rows.reserve(count);
    for (int r = 1; r <= count; ++r) {
        QStringList row;
        row.reserve(formulaColumns);
        for (int c = 1; c <= formulaColumns; ++c)
            row.append(source.cell(r, c));
        // Part of a formula is none; the table keeps its fault to be said.
        if (unread())
            return {};
        rows.append(row);
    }
    return rows;
}

namespace {

bool fillMaskedCopy(const FormulaRows &rows, DataSource &copy, const QString &priceMask)
{
    RecordTable *table = copy.table(); // none over rows held in memory
    // A failed begin returns before any row is deleted, leaving the copy untouched.
    if (table && !table->begin())
        return false;
    Provider &cells = *copy.provider();
    copy.deleteRows(1, copy.rows());
    // If deleting did not empty the copy, or appending gave a different count, nothing is written
    // and the change is rolled back.
    bool ok = copy.rows() == 0;
    if (ok && !rows.isEmpty()) {
        copy.appendRows(int(rows.size()));
        ok = copy.rows() == rows.size();
    }
    // Rows in memory take what fits their columns; a file must take every cell.
    const auto put = [&](int r, int c, const QString &text) { ok = cells.setCell(r, c, text) || !table; };
    for (int r = 1; ok && r <= rows.size(); ++r) {
        const QStringList &from = rows[r - 1];
        for (int c = 1; ok && c <= formulaColumns; ++c)
            put(r, c, isMaskedColumn(c) ? columnMask(c, priceMask) : from.value(c - 1));
    }
    if (!table)
        return ok;
    if (!ok) {
        // Rolling back restores the rows deleted above, so the copy is as it was.
        table->rollback();
        return false;
    }
    return table->commit();
}

} // namespace

bool rebuildMaskedCopy(const FormulaRows &rows, DataSource &copy, const QString &priceMask)
{
    if (fillMaskedCopy(rows, copy, priceMask))
        return true;
    // The copy is the program's own scratch table and holds nothing of the
    // user's: found damaged, it is made anew and filled again.
    DatabaseProvider *file = copy.databaseProvider();
    // Only a copy backed by a named database file can be remade.
    if (!file || file->fileName().isEmpty())
        return false;
    const RecordTable *table = file->table();
    const bool damaged = file->failure() == RecordTable::OpenFailure::Damaged
                         || (table && table->lastWriteFault() == RecordTable::WriteFault::Damaged);
    // A failure that is not damage, or a remake that fails, gives false without a second fill.
    if (!damaged || !remakeRecordDatabase(paths::resolveDatabase(file->fileName()), tables::formulaFields()))
        return false;
    if (!file->table())
        file->setFileName(file->fileName());
    return fillMaskedCopy(rows, copy, priceMask);
}

double figureValue(const QString &text)
{
    QString name = text.trimmed().toLower();
    // The sign is dropped only for the name check: "-Inf" gives "inf", and the trimmed original's
    // leading '-' makes it -HUGE_VAL; "infinity" matches too.
    if (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('+')))
        name.remove(0, 1);
    if (name.startsWith(QStringLiteral("inf")))
        return text.trimmed().startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
    if (name.startsWith(QStringLiteral("nan")))
        return std::numeric_limits<double>::quiet_NaN();
    return textToNumber(text);
}

QString figureRefusal(const QString &text, int width, int places)
{
    const double typed = figureValue(text);
    // Rounding can overflow even when the typed value is finite, so both are tested.
    if (!std::isfinite(typed) || !std::isfinite(roundToPlaces(typed, places)))
        return QStringLiteral("数值超出范围，不能保存！");
    // The width counts UTF-8 bytes, not characters: with width 8, "12.345678" (9 bytes) is
    // refused.
    if (width > 0 && text.toUtf8().size() > width)
        return QStringLiteral("数值过长，最多%1个字符，不能保存！").arg(width);
    return {};
}

bool roundCell(DataSource &rows, int row, int column, int places)
{
    const QString before = rows.cell(row, column);
    const double figure = figureValue(before);
    // A non-finite figure is left as typed, so a later calculation can refuse it.
    if (!std::isfinite(figure))
        return false;
    const QString after = numberText(roundToPlaces(figure, places));
    // Writing the same text again stores nothing new; skipping it keeps the
    // focus pass cheap on long formulas.
    if (after == before)
        return false;
    rows.setCell(row, column, after);
    return true;
}

void roundAllCells(DataSource &rows, int places)
{
    // Only columns UnitPrice, Share and Amount are rounded, all under one transaction.
    Transaction transaction(rows.table());
    const int count = rows.rows();
    for (int r = 1; r <= count; ++r)
        for (int c : {UnitPrice, Share, Amount})
            roundCell(rows, r, c, places);
    transaction.commit();
}

void insertBlankRow(DataSource &rows, int at)
{
    Transaction transaction(rows.table());
    rows.appendRows(1);
    const int n = rows.rows();
    const int columns = rows.columns();
    // Copies bottom-up so no row is overwritten before it moves: with n = 5 after the append and
    // at = 2, rows 4→5, 3→4, 2→3, then row 2 is blanked. With at equal to n the loop does nothing.
    for (int i = 1; i <= n - at; ++i)
        for (int c = 1; c <= columns; ++c)
            rows.setCell(n - i + 1, c, rows.cell(n - i, c));
    for (int c = 1; c <= columns; ++c)
        rows.setCell(at, c, QString());
    transaction.commit();
}

void swapRows(DataSource &rows, int a, int b)
{
    Transaction transaction(rows.table());
    const int columns = rows.columns();
    for (int c = 1; c <= columns; ++c) {
        // Row a's text is held before it is overwritten; swapping a row with itself rewrites the
        // same texts.
        const QString first = rows.cell(a, c);
        rows.setCell(a, c, rows.cell(b, c));
        rows.setCell(b, c, first);
    }
    transaction.commit();
}

namespace {

int firstRecordWith(const DataSource &source, int field, const QString &value)
{
    const int count = source.rows();
    // A linear scan with exact, case-sensitive comparison.
    for (int r = 1; r <= count; ++r)
        if (source.cell(r, field) == value)
            return r;
    return 0;
}

} // namespace

int findCatalogRecord(const DataSource &catalog, const QString &code)
{
    return firstRecordWith(catalog, tables::catalogfield::code, code);
}

int findStockRecord(const DataSource &stock, const QString &name)
{
    return firstRecordWith(stock, tables::stockfield::materialName, name);
}

void takeStockIntoRow(const DataSource &stock, int stockRecord, DataSource &rows, int row)
{
    namespace f = tables::formulafield;
    namespace s = tables::stockfield;
    // Formula column paired with the stock field it takes; fields not listed keep their text.
    static constexpr struct { int column, field; } map[] = {
        {f::materialName, s::materialName}, {f::price, s::price}, {f::materialCode, s::materialCode},
        {f::grade, s::grade}, {f::origin, s::origin}, {f::supplier, s::supplier}, {f::kind, s::kind},
    };
    Transaction transaction(rows.table());
    for (const auto &m : map)
        rows.setCell(row, m.column, stock.cell(stockRecord, m.field));
    transaction.commit();
}

} // namespace kv::formulas
