#include "data/stocklistcells.h"
#include "data/tables.h"
#include "data/templateform.h"

namespace kv::templates {

GridTemplate stockListTemplate()
{
    namespace cells = stocklistcells;
    GridTemplate t;
    t.rows = cells::headingRows;
    t.columns = cells::columns;
    t.cells.resize(t.rows);
    for (QStringList &row : t.cells)
        for (int c = 0; c < t.columns; ++c)
            row.append(QString());

    // Headings the stock grid does not use as column names: shorter, and
    // the second and sixth fields told apart.
    static const char *const headings[cells::columns] = {"原料名称", "规格型号", "库存数量", "原料编号", "单价",
                                                         "规格",     "产地",     "供应商",   "备注",     "类型"};
    const QVector<FieldDef> fields = tables::stockFields();
    for (int c = 1; c <= t.columns; ++c) {
        t.setCell(cells::namesRow, c, QString::fromUtf8(headings[c - 1]));
        t.columnNames.append(c <= fields.size() ? fields[c - 1].name : QString());
        CellFormat &h = t.format.cellRef(cells::namesRow, c);
        h.bold = true;
        h.alignment = Qt::AlignCenter;
        h.background = QColor(0xe4, 0xea, 0xf2);
        h.borders = BorderAll;
    }
    t.format.spans.append(CellSpan{cells::noteRow, 1, 1, cells::columns});
    t.setCell(cells::noteRow, 1, QStringLiteral("库存数量为理论库存（领料扣减后），仓库实存以仓库账目为准。"));
    CellFormat &note = t.format.cellRef(cells::noteRow, 1);
    note.alignment = Qt::AlignRight | Qt::AlignVCenter;
    note.fontSize = 28;

    // 207 mm: A4 portrait within the list's 1.5 mm side margins.
    const int widths[cells::columns] = {300, 220, 180, 200, 150, 220, 160, 260, 220, 160};
    for (int c = 1; c <= cells::columns; ++c)
        t.format.columnWidths.insert(c, widths[c - 1]);
    t.format.rowHeights.insert(cells::noteRow, 60);
    t.format.rowHeights.insert(cells::namesRow, 75);
    t.format.defaultRowHeight = 60;
    // As the stock-list print sets them; the print replaces them anyway.
    t.print.leftMargin = t.print.topMargin = t.print.rightMargin = 15;
    t.print.zoom = -2;
    return t;
}

} // namespace kv::templates
