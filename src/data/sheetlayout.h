#pragma once
// Where the cells of a printed sheet lie once it is filled. Each sheet names
// its cells once, in a header of its own (ordercells.h, pickingcells.h, ...),
// shared by the template builder, the code that fills the sheet and the tests.
//
// A sheet with material lines has a band of line rows between its header and
// its footer. A list longer than the band grows the sheet before the footer,
// and every footer row moves down with it; SheetLayout maps a template cell
// to where it stands after growing and writes the lines.
#include <QString>
#include <QVector>
#include <functional>
#include <utility>

namespace kv {

class DataSource;

// A cell of a sheet template, (row, column) from 1.
struct SheetCell {
    int row = 0;
    int column = 0;
};

// The line band of a sheet: `lineRows` rows from `firstLineRow` hold line 1,
// 2, ...; `footerRow` is the first row that moves down when the sheet grows.
struct LineBand {
    int firstLineRow = 0;
    int lineRows = 0;
    int footerRow = 0;
};

// Cell `column` of line k (from 1) of a sheet that has not grown.
constexpr SheetCell lineCell(const LineBand &band, int line, int column)
{
    return {band.firstLineRow - 1 + line, column};
}

// The text of a cell of a sheet that has not grown.
QString cellText(const DataSource &sheet, SheetCell cell);

class SheetLayout {
public:
    SheetLayout() = default;
    SheetLayout(const LineBand &band, int lineCount);

    int lineCount() const { return m_lineCount; }
    // Rows inserted before the footer to hold every line.
    int extraRows() const { return m_extra; }

    // Where a template row or cell stands once the sheet has grown.
    int row(int templateRow) const { return templateRow >= m_band.footerRow ? templateRow + m_extra : templateRow; }
    SheetCell at(SheetCell cell) const { return {row(cell.row), cell.column}; }
    // The row of line k (from 1).
    int lineRow(int line) const { return m_band.firstLineRow - 1 + line; }

    // Inserts the extra rows before the footer (see growBefore()).
    void grow(DataSource &sheet) const;
    // Writes or reads a template cell where it stands now.
    void put(DataSource &sheet, SheetCell cell, const QString &text) const;
    QString text(const DataSource &sheet, SheetCell cell) const;

    // The cells of one line: (column, text) pairs.
    using LineTexts = QVector<std::pair<int, QString>>;
    // Fills lines 1 to lineCount(), each from `line(k)`.
    void fillLines(DataSource &sheet, const std::function<LineTexts(int line)> &line) const;
    QString lineText(const DataSource &sheet, int line, int column) const;

private:
    LineBand m_band;
    int m_lineCount = 0;
    int m_extra = 0;
};

// Inserts `count` rows before `row` of a sheet over a generic provider. The
// rows from `row` on (texts and formats) move down; the new rows take the
// formats, height and one-row spans of the row above them, and continue its
// line numbering in column 1 when that column counts up by one.
void growBefore(DataSource &sheet, int row, int count);

} // namespace kv
