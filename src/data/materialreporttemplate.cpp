#include "data/templateform.h"
#include "data/reportcells.h"

namespace kv::templates {

// Cost and material reports: a title, a header frame, the material lines and
// a signature footer.
GridTemplate materialReportTemplate(bool withCost)
{
    using namespace materialreportcells;
    const int width = withCost ? costColumns : materialColumns;
    Form f(rows, width);
    if (withCost)
        f.widths({400, 260, 260, 300, 320, 320, 300, 420, 230}); // 281 mm
    else
        f.widths({440, 300, 320, 360, 340, 320, 400, 330});
    f.title(title.row, title.column, width, "原料配方表", 130);
    f.merge(2, 1, 1, width);
    f.text(2, 1, withCost ? "（原料成本核算）" : "（原料用量）");
    f.cell(2, 1).alignment = kCenter;

    // Header frame: grey labels before their values.
    f.box(formulaCode.row, 1, quantity.row, width);
    f.label(formulaCode.row, formulaCode.column - 1, "配方代号");
    f.merge(formulaCode.row, formulaCode.column, 1, loss.column - formulaCode.column - 1);
    f.label(loss.row, loss.column - 1, "经验损耗");
    f.merge(loss.row, loss.column, 1, width - loss.column + 1);
    f.label(quantity.row, quantity.column - 1, "生产量");
    if (withCost) {
        f.merge(quantity.row, quantity.column, 1, totalCost.column - quantity.column - 1);
        f.label(totalCost.row, totalCost.column - 1, "总成本");
        f.merge(totalCost.row, totalCost.column, 1, today.column - totalCost.column - 1);
    } else {
        f.merge(quantity.row, quantity.column, 1, today.column - quantity.column - 1);
    }
    f.label(today.row, today.column - 1, "制表日期");
    f.merge(today.row, today.column, 1, width - today.column + 1);

    const char *const costHeads[] = {"原料名称", "单价", "比例(%)", "用量", "原料编号", "规格", "产地", "供应商", "类型"};
    const char *const materialHeads[] = {"原料名称", "比例(%)", "用量", "原料编号", "规格", "产地", "供应商", "类型"};
    const int lastLine = lines.firstLineRow + lines.lineRows - 1;
    f.box(headingRow, 1, lastLine, width);
    for (int c = 1; c <= width; ++c)
        f.heading(headingRow, c, withCost ? costHeads[c - 1] : materialHeads[c - 1]);
    const int lastNumber = withCost ? 4 : 3; // price, share, amount
    for (int r = lines.firstLineRow; r <= lastLine; ++r)
        for (int c = 2; c <= lastNumber; ++c)
            f.cell(r, c).alignment = kRight;

    // Signatures below the lines, written by hand.
    f.caption(signatureRow, 1, "制表：");
    f.merge(signatureRow, 2, 1, 2);
    f.cell(signatureRow, 2).borders = BorderBottom;
    f.caption(signatureRow, width - 3, "审核：");
    f.merge(signatureRow, width - 2, 1, 2);
    f.cell(signatureRow, width - 2).borders = BorderBottom;

    f.t.format.rowHeights.insert(2, 70);
    f.t.format.rowHeights.insert(3, 30);
    f.heights(formulaCode.row, quantity.row, 75);
    f.heights(quantity.row + 1, headingRow - 1, 30);
    f.t.format.rowHeights.insert(headingRow, 75);
    f.heights(lines.firstLineRow, lastLine, 50);
    f.t.format.rowHeights.insert(lines.footerRow, 60);
    f.t.format.rowHeights.insert(signatureRow, 75);
    f.t.print = onePage(1, 80, rows);
    return f.t;
}

} // namespace kv::templates
