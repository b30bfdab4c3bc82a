#pragma once
// Cell formats and print settings of a sheet: what a grid template carries and
// what the grid and the sheet painter honour. Measures are in tenths of a
// millimetre, rows and columns are numbered from 1.
#include <QColor>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

namespace kv {

enum CellBorder { BorderNone = 0, BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };

struct CellFormat {
    QColor background;        // invalid: the sheet's default background
    int fontSize = 0;         // tenths of a millimetre; 0: the sheet default
    bool bold = false;
    int alignment = 0;        // Qt::Alignment bits; 0: left, vertically centred
    int borders = BorderNone; // CellBorder bits
    bool operator==(const CellFormat &) const = default;
};

struct CellSpan {
    int row = 1, column = 1, rows = 1, columns = 1;
    bool operator==(const CellSpan &) const = default;
};

struct SheetFormat {
    QHash<quint64, CellFormat> cells;    // key: cellKey(row, column)
    QVector<CellSpan> spans;
    QMap<int, int> rowHeights;           // row -> tenths of a mm
    QMap<int, int> columnWidths;         // column -> tenths of a mm
    int defaultRowHeight = 60;
    int defaultColumnWidth = 250;
    int defaultFontSize = 35;            // tenths of a mm (about 10 pt)
    QColor defaultBackground = Qt::white;
    // Printing over several pages (0: none), set once the sheet has its rows:
    // rows headingFirst..headingLast head every page that continues below
    // them; the last `keptRows` rows print together on one page; the text of
    // the `flowingRow` (one cell, or one merged area within the row) goes on
    // over further pages instead of being cut at the row's height.
    int headingFirst = 0, headingLast = 0;
    int keptRows = 0;
    int flowingRow = 0;

    static quint64 cellKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    CellFormat cell(int row, int column) const { return cells.value(cellKey(row, column)); }
    CellFormat &cellRef(int row, int column) { return cells[cellKey(row, column)]; }
    int rowHeight(int row) const { return rowHeights.value(row, defaultRowHeight); }
    int columnWidth(int column) const { return columnWidths.value(column, defaultColumnWidth); }
    // The span that covers a cell, or nullptr.
    const CellSpan *spanAt(int row, int column) const;
    // Shifts formats, heights and spans of rows >= `row` down by `count`
    // (count < 0 moves them up and drops the removed rows' formats).
    void shiftRows(int row, int count);
};

// The platform's 19-value print-settings record, in its order.
struct PrintSettings {
    int paper = 0;            // 0: the printer's default, else an index into paperSizes()
    int orientation = 0;      // 1 landscape, anything else portrait
    int leftMargin = 230, topMargin = 230, rightMargin = 230, bottomMargin = 230;
    int pageNumberPosition = 0; // 0 none, 1 bottom centre, 2 bottom right, 3 top centre, 4 top right
    int copies = 1;
    int firstPageNumber = 1;
    int printToFile = 0;
    QString fileName;
    int repeatLastRow = 0;
    int addGridLines = 0;
    int oddEvenPages = 0;     // 0 all, 1 odd, 2 even
    int rangeKind = 0;        // 0 all pages, 1 page range, 2 row range
    int rangeFirst = 1, rangeLast = 0;
    int rowsPerPage = 0;      // 0: decided by the page height
    int zoom = 0;             // 20..1000 percent, -1 fit width, -2 shrink when wider, 0 = 100
    // The print job's name ("生产单 SCD-…"): what a print queue lists and a
    // PDF's title. Set by the print, never kept in a template.
    QString jobName;
    bool operator==(const PrintSettings &) const = default;
};

} // namespace kv
