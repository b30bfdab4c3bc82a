/*
 * Maps template cells to their places on a sheet whose line band has grown, and grows sheets over
 * a DataSource. SheetLayout is built from a band and a line count and derives the extra rows once;
 * grow() must run before put() or text() read footer cells at their shifted rows. growBefore()
 * inserts the rows and makes them look like the last line row, continuing its line numbers.
 */
#include "data/sheetlayout.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"

namespace kv {

namespace {

// The number in column 1 of `row` when the rows above number the lines 1, 2, ...
bool lineNumberAt(const DataSource &sheet, int row, int *number)
{
    const QString text = sheet.cell(row, 1).trimmed();
    bool ok = false;
    const int n = text.toInt(&ok);
    // The row above must hold exactly n − 1, so a lone "1" is rejected. For example, "17" over
    // "16" yields 17.
    if (!ok || n < 2 || sheet.cell(row - 1, 1).trimmed() != QString::number(n - 1))
        return false;
    *number = n;
    return true;
}

} // namespace

QString cellText(const DataSource &sheet, SheetCell cell)
{
    return sheet.cell(cell.row, cell.column);
}

// Negative counts are clamped. For the order band of 17 rows, 20 lines give 3 extra rows, and
// footer row 24 then maps to 27.
SheetLayout::SheetLayout(const LineBand &band, int lineCount)
    : m_band(band), m_lineCount(qMax(0, lineCount)), m_extra(qMax(0, lineCount - band.lineRows))
{
}

void SheetLayout::grow(DataSource &sheet) const
{
    growBefore(sheet, m_band.footerRow, m_extra);
}

void SheetLayout::put(DataSource &sheet, SheetCell cell, const QString &text) const
{
    sheet.setCell(row(cell.row), cell.column, text);
}

QString SheetLayout::text(const DataSource &sheet, SheetCell cell) const
{
    return sheet.cell(row(cell.row), cell.column);
}

// Lines are written in order from 1. Columns absent from a line's pairs keep the template text,
// such as a line number.
void SheetLayout::fillLines(DataSource &sheet, const std::function<LineTexts(int line)> &line) const
{
    for (int k = 1; k <= m_lineCount; ++k) {
        const int r = lineRow(k);
        const LineTexts texts = line(k);
        for (const auto &[column, text] : texts)
            sheet.setCell(r, column, text);
    }
}

QString SheetLayout::lineText(const DataSource &sheet, int line, int column) const
{
    return sheet.cell(lineRow(line), column);
}

void growBefore(DataSource &sheet, int row, int count)
{
    // If the insert fails, no format is touched, and the sheet stays as it was.
    if (count <= 0 || !sheet.insertRows(row, count))
        return;
    // The model is the last row above the insertion. Only one-row spans are copied, because a
    // taller span would overlap the rows it repeats. Default cell formats are skipped, so no empty
    // entries are added. For the order sheet with 20 lines, rows 24 to 26 get height 60, the
    // merges 2–3 and 7–8, and the numbers 18, 19 and 20.
    const int model = row - 1;
    SheetFormat &format = sheet.format();
    QVector<CellSpan> modelSpans;
    for (const CellSpan &span : format.spans)
        if (span.row == model && span.rows == 1)
            modelSpans.append(span);
    int number = 0;
    // model >= 2 keeps lineNumberAt() from reading row 0.
    const bool numbered = model >= 2 && lineNumberAt(sheet, model, &number);
    for (int r = row; r < row + count; ++r) {
        if (format.rowHeights.contains(model))
            format.rowHeights[r] = format.rowHeights.value(model);
        for (int c = 1; c <= sheet.columns(); ++c) {
            const CellFormat cell = format.cell(model, c);
            if (!(cell == CellFormat{}))
                format.cellRef(r, c) = cell;
        }
        for (CellSpan span : modelSpans) {
            span.row = r;
            format.spans.append(span);
        }
        if (numbered)
            sheet.setCell(r, 1, QString::number(++number));
    }
}

} // namespace kv
