/*
 * Builds the picking-list template: a two-row header, seventeen material rows (6 to 22), a tall
 * row 23 for the process and specification texts, and a signature line in row 25 outside the
 * frame. Cells come from pickingcells where the picking list fills them. Column 1 holds material
 * names, not numbers, so rows added by growBefore() get no numbering.
 */
#include "data/templateform.h"
#include "data/pickingcells.h"

namespace kv::templates {

GridTemplate pickingListTemplate()
{
    Form f(pickingcells::rows, pickingcells::columns);
    f.widths({300, 260, 180, 180, 240, 240, 220, 320}); // 194 mm: A4 within 8 mm margins
    f.title(1, 1, 8, "领  料  单", 130);

    f.box(3, 1, 4, 8);
    f.label(3, 1, "客户名称");
    // Both rows give their first value three columns (2 to 4). On the right, the formula code
    // (3,6) and supply date (3,8) stay single cells, while the formula name spans 6 to 8 in row 4.
    f.merge(3, 2, 1, 3);
    f.label(3, 5, "产品代号");
    f.label(3, 7, "供货日期");
    f.label(4, 1, "领料部门");
    f.merge(4, 2, 1, 3);
    f.label(4, 5, "产品名称");
    f.merge(4, 6, 1, 3);

    f.box(5, 1, 23, 8);
    f.heading(pickingcells::headingRow, pickingcells::nameColumn, "原料名称");
    f.heading(pickingcells::headingRow, pickingcells::codeColumn, "原料编号");
    f.merge(5, 3, 1, 2);
    f.heading(5, 3, "批号/规格");
    f.heading(pickingcells::headingRow, pickingcells::amountColumn, "领料数量");
    f.heading(pickingcells::headingRow, pickingcells::issuedColumn, "实发数量");
    f.heading(5, 7, "领料人");
    f.heading(5, 8, "备注");
    const LineBand &lines = pickingcells::lines;
    // The rows run from 6 up to 22 (6 + 17 − 1). The batch and specification column merges columns
    // 3 and 4, and the requested and issued quantities align right.
    for (int r = lines.firstLineRow; r < lines.firstLineRow + lines.lineRows; ++r) {
        f.merge(r, 3, 1, 2);
        f.cell(r, pickingcells::amountColumn).alignment = kRight;
        f.cell(r, pickingcells::issuedColumn).alignment = kRight;
    }
    const SheetCell process = pickingcells::process, specification = pickingcells::specification;
    f.merge(process.row, process.column, 1, 4);
    // The prefix is written into the same cell that the filling code completes, so the text
    // follows "制备工艺：" inside one merged, top-aligned block. The row is 450 high.
    f.text(process.row, process.column, "制备工艺：");
    f.cell(process.row, process.column).alignment = kTopLeft;
    f.merge(specification.row, specification.column, 1, 4);
    f.text(specification.row, specification.column, "技术指标：");
    f.cell(specification.row, specification.column).alignment = kTopLeft;

    // Row 25 lies below the frame, which ends at row 23. Each caption is followed by an underlined
    // cell, and only the quantity and date cells of these are filled by the program.
    f.caption(25, 1, "发料人：");
    f.cell(25, 2).borders = BorderBottom;
    f.caption(25, 3, "领料人：");
    f.cell(25, 4).borders = BorderBottom;
    f.caption(25, 5, "生产量：");
    f.cell(pickingcells::quantity.row, pickingcells::quantity.column).borders = BorderBottom;
    f.caption(25, 7, "领料日期：");
    f.cell(pickingcells::pickingDate.row, pickingcells::pickingDate.column).borders = BorderBottom;

    f.t.format.rowHeights.insert(2, 50);
    f.heights(3, 5, 80);
    f.heights(6, 22, 80);
    f.t.format.rowHeights.insert(23, 450);
    f.t.format.rowHeights.insert(24, 40);
    f.t.format.rowHeights.insert(25, 75);
    f.t.print = onePage(0, 80, 25);
    return f.t;
}

} // namespace kv::templates
