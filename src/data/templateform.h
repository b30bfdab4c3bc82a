#pragma once
// What the template builders share: a small form layout helper and the
// builders themselves, one file per sheet (ordertemplate.cpp, ...), called
// from the dispatcher in templates.cpp.
#include "platform/core/gridtemplate.h"
#include <initializer_list>

namespace kv::templates {

inline constexpr int kCenter = Qt::AlignCenter;
inline constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr int kTopLeft = Qt::AlignLeft | Qt::AlignTop;
inline const QColor kLabelGrey(0xee, 0xee, 0xee);

// Small helper for laying out a form: texts, merged areas, boxes, sizes.
class Form {
public:
    Form(int rows, int columns)
    {
        t.rows = rows;
        t.columns = columns;
        t.cells.resize(rows);
        for (QStringList &r : t.cells)
            for (int c = 0; c < columns; ++c)
                r.append(QString());
    }

    void text(int row, int column, const char *utf8) { t.setCell(row, column, QString::fromUtf8(utf8)); }
    CellFormat &cell(int row, int column) { return t.format.cellRef(row, column); }

    // Merges an area; its first cell's format (borders included) covers it.
    void merge(int row, int column, int rows, int columns)
    {
        t.format.spans.append(CellSpan{row, column, rows, columns});
    }

    // Every cell of the area framed on all sides.
    void box(int row, int column, int lastRow, int lastColumn)
    {
        for (int r = row; r <= lastRow; ++r)
            for (int c = column; c <= lastColumn; ++c)
                cell(r, c).borders = BorderAll;
    }

    // A right-aligned caption before the cell it names.
    void caption(int row, int column, const char *utf8)
    {
        text(row, column, utf8);
        cell(row, column).alignment = kRight;
    }

    void label(int row, int column, const char *utf8, int alignment = kCenter)
    {
        text(row, column, utf8);
        CellFormat &f = cell(row, column);
        f.alignment = alignment;
        f.background = kLabelGrey;
    }

    void heading(int row, int column, const char *utf8)
    {
        label(row, column, utf8);
        cell(row, column).bold = true;
    }

    void title(int row, int column, int columns, const char *utf8, int height)
    {
        if (columns > 1)
            merge(row, column, 1, columns);
        text(row, column, utf8);
        CellFormat &f = cell(row, column);
        f.fontSize = 70;
        f.bold = true;
        f.alignment = kCenter;
        t.format.rowHeights.insert(row, height);
    }

    void widths(std::initializer_list<int> list)
    {
        int c = 1;
        for (int w : list)
            t.format.columnWidths.insert(c++, w);
    }

    void heights(int row, int lastRow, int height)
    {
        for (int r = row; r <= lastRow; ++r)
            t.format.rowHeights.insert(r, height);
    }

    GridTemplate t;
};

inline PrintSettings onePage(int orientation, int margin, int rows)
{
    PrintSettings p;
    p.orientation = orientation;
    p.leftMargin = p.topMargin = p.rightMargin = p.bottomMargin = margin;
    p.rowsPerPage = rows;
    p.zoom = -1;
    return p;
}

// One builder per shipped template.
GridTemplate productionOrderTemplate();
GridTemplate pickingListTemplate();
// The two text reports differ only in their file names.
GridTemplate textReportTemplate();
// Cost (with prices) and material reports.
GridTemplate materialReportTemplate(bool withCost);
GridTemplate statisticsTemplate();
GridTemplate stockListTemplate();

} // namespace kv::templates
