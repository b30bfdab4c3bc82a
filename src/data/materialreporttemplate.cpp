/*
 * Builds the grid template of the two material reports, choosing every column-dependent step from
 * withCost: the cost report has nine columns with the unit price in column 2, the material report
 * eight without it. The header cells and the material rows 9 to 33 match materialreportcells,
 * which the report code fills.
 */
#include "data/templateform.h"
#include "data/reportcells.h"

namespace kv::templates {

// Cost and material reports: a title, a header frame, then material rows 9 to 33.
GridTemplate materialReportTemplate(bool withCost)
{
    const int columns = withCost ? 9 : 8;
    Form f(33, columns);
    if (withCost)
        f.widths({400, 260, 260, 300, 320, 320, 300, 420, 230}); // 281 mm
    else
        f.widths({440, 300, 320, 360, 340, 320, 400, 330});
    f.title(1, 1, columns, "原料配方表", 130);
    f.merge(2, 1, 1, columns);
    f.text(2, 1, withCost ? "（原料成本核算）" : "（原料用量）");
    f.cell(2, 1).alignment = kCenter;

    f.box(4, 1, 5, columns);
    f.label(4, 1, "配方代号");
    f.merge(4, 2, 1, 2);
    f.label(4, 4, "损耗");
    f.merge(4, 5, 1, 2);
    // This merge takes the columns left after 6: columns 7 to 9 in the cost report and 7 to 8 in
    // the material report.
    f.merge(4, 7, 1, columns - 6);
    f.label(5, 1, "生产量");
    f.merge(5, 2, 1, 2);
    if (withCost) {
        f.label(5, 4, "总成本");
        f.merge(5, 5, 1, 2);
        f.label(5, 7, "日期");
        f.merge(5, 8, 1, 2);
    } else {
        f.merge(5, 4, 1, 3);
        f.label(5, 7, "日期");
    }

    const char *const costHeads[] = {"原料名称", "单价", "比例(%)", "用量", "原料编号", "规格", "产地", "供应商", "类型"};
    const char *const materialHeads[] = {"原料名称", "比例(%)", "用量", "原料编号", "规格", "产地", "供应商", "类型"};
    f.box(8, 1, 33, columns);
    for (int c = 1; c <= columns; ++c)
        f.heading(8, c, withCost ? costHeads[c - 1] : materialHeads[c - 1]);
    // With the price column, numbers sit in columns 2 to 4; without it, share and amount shift to
    // columns 2 and 3.
    const int lastNumber = withCost ? 4 : 3; // price, share, amount
    for (int r = 9; r <= 33; ++r)
        for (int c = 2; c <= lastNumber; ++c)
            f.cell(r, c).alignment = kRight;

    f.t.format.rowHeights.insert(2, 70);
    f.t.format.rowHeights.insert(3, 30);
    f.heights(4, 5, 75);
    f.heights(6, 7, 30);
    f.t.format.rowHeights.insert(8, 75);
    f.heights(9, 33, 55);
    f.t.print = onePage(1, 80, 33);
    return f.t;
}

} // namespace kv::templates
