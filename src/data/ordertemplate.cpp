/*
 * Lays out the production-order template in fixed steps: the top line, the header frame, the
 * numbered material band, the footer, the signatures and then the row heights. Every cell the
 * order later fills is placed through the ordercells constants, so the builder, the filling code
 * and the tests agree on positions. The band's column 1 is written as 1 to 17 so that growBefore()
 * can continue the numbering when a formula has more lines.
 */
#include "data/templateform.h"
#include "data/ordercells.h"

namespace kv::templates {

namespace {

namespace cells = ordercells;

// Row 2 sits above the frame: serial number on the left, order number on the right.
void orderTopLine(Form &f)
{
    f.merge(cells::serial.row, cells::serial.column, 1, 3);
    f.text(cells::serial.row, cells::serial.column, "流水号：");
    // The caption takes columns 5 and 6. The order number then fills columns 7 to 8, underlined as
    // a line to write on, because the user types it by hand.
    f.merge(2, 5, 1, 2);
    f.caption(2, 5, "订单号：");
    f.merge(cells::orderNumber.row, cells::orderNumber.column, 1, 2);
    f.cell(cells::orderNumber.row, cells::orderNumber.column).borders = BorderBottom;
}

// Header frame, rows 3 to 5: grey labels beside the values.
void orderHeader(Form &f)
{
    f.box(3, 1, 5, cells::columns);
    // Rows 3 and 4 share one pattern: a label over columns 1 to 2, a value over 3 to 4, a label
    // over 5 to 6 and a value over 7 to 8. This places customer (3,3), contact (3,7), formula code
    // (4,3) and supply date (4,7). The label merge over (3,5) to (3,6) also hides
    // reprintFormulaName.
    const struct {
        int row;
        const char *left, *right;
    } header[] = {{3, "客户名称", "联系人"}, {4, "产品代号", "供货日期"}};
    for (const auto &h : header) {
        f.merge(h.row, 1, 1, 2);
        f.label(h.row, 1, h.left);
        f.merge(h.row, 3, 1, 2);
        f.merge(h.row, 5, 1, 2);
        f.label(h.row, 5, h.right);
        f.merge(h.row, 7, 1, 2);
    }
    f.merge(5, 1, 1, 2);
    f.label(5, 1, "产品名称");
    f.merge(cells::formulaName.row, cells::formulaName.column, 1, 2);
    f.label(5, 5, "生产量");
    f.label(5, 7, "包装(公斤/桶)");
    f.cell(cells::perBarrel.row, cells::perBarrel.column).alignment = kRight;
}

// Material lines 7 to 23 under their column headings, then the total.
void orderLines(Form &f)
{
    const int heading = cells::headingRow;
    // The frame runs from the heading row down to the total row, which is 24, the band's
    // footerRow.
    f.box(heading, 1, cells::lines.footerRow, cells::columns);
    f.heading(heading, cells::numberColumn, "序号");
    f.merge(heading, cells::nameColumn, 1, 2);
    f.heading(heading, cells::nameColumn, "原料名称");
    f.heading(heading, cells::amountColumn, "用量");
    f.heading(heading, cells::actualAmountColumn, "实际用量");
    f.heading(heading, 6, "投料人");
    f.merge(heading, 7, 1, 2);
    f.heading(heading, 7, "备注");
    // The loop covers k from 1 to 17, so rows 7 to 23 get their own numbers in column 1. Each row
    // merges the name over columns 2 to 3 and the remark over 7 to 8, and growBefore() copies
    // these one-row merges to added rows.
    for (int k = 1; k <= cells::lines.lineRows; ++k) {
        const int r = cells::lines.firstLineRow - 1 + k;
        f.t.setCell(r, cells::numberColumn, QString::number(k));
        f.cell(r, cells::numberColumn).alignment = kCenter;
        f.merge(r, cells::nameColumn, 1, 2);
        f.cell(r, cells::amountColumn).alignment = kRight;
        f.cell(r, cells::actualAmountColumn).alignment = kRight;
        f.merge(r, 7, 1, 2);
    }
    f.merge(cells::total.row, 1, 1, 3);
    f.heading(cells::total.row, 1, "合计");
    f.cell(cells::total.row, cells::total.column).alignment = kRight;
    f.cell(cells::total.row, cells::total.column).bold = true;
    f.merge(cells::total.row, 5, 1, 4);
}

// Footer: inspection and notes, then the two long texts, wrapped.
void orderFooter(Form &f)
{
    f.box(25, 1, 29, cells::columns);
    const struct {
        int row;
        const char *name;
    } footer[] = {{25, "质量检验"}, {26, "备注"}, {cells::specification.row, "技术指标"}, {cells::process.row, "制备工艺"}};
    for (const auto &row : footer) {
        f.merge(row.row, 1, 1, 3);
        f.label(row.row, 1, row.name);
        f.merge(row.row, 4, 1, 5);
        // Only the specification and process rows (27 and 28) are top-left aligned, because their
        // tall rows hold wrapped text; rows 25 and 26 get alignment 0.
        f.cell(row.row, 4).alignment = row.row >= cells::specification.row ? kTopLeft : 0;
    }
    f.merge(29, 1, 1, 2);
    f.label(29, 1, "开始时间");
    f.merge(29, 3, 1, 2);
    f.merge(29, 5, 1, 2);
    f.label(29, 5, "完成时间");
    f.merge(29, 7, 1, 2);
}

// Signatures and the order date below the frame.
void orderSignatures(Form &f)
{
    f.merge(cells::operatorName.row, 1, 1, 2);
    f.caption(cells::operatorName.row, 1, "操作员：");
    f.cell(cells::operatorName.row, cells::operatorName.column).borders = BorderBottom;
    f.caption(cells::checkedBy.row, 4, "审核：");
    f.cell(cells::checkedBy.row, cells::checkedBy.column).borders = BorderBottom;
    f.caption(31, 6, "质检：");
    f.merge(31, 7, 1, 2);
    f.cell(31, 7).borders = BorderBottom;
    f.merge(cells::orderDate.row, 1, 1, 2);
    f.caption(cells::orderDate.row, 1, "制单日期：");
    f.merge(cells::orderDate.row, cells::orderDate.column, 1, 3);
}

void orderRowHeights(Form &f)
{
    // Rows 2 to 32 come to 2385 (238.5 mm at the 180 mm = 1800 scale of the widths). The tall rows
    // 27 and 28 give the two long texts their room.
    f.heights(2, 6, 75);
    f.heights(7, 23, 60);
    f.heights(24, 26, 70);
    f.t.format.rowHeights.insert(27, 220);
    f.t.format.rowHeights.insert(28, 300);
    f.t.format.rowHeights.insert(29, 70);
    f.t.format.rowHeights.insert(30, 40);
    f.heights(31, 32, 75);
}

} // namespace

GridTemplate productionOrderTemplate()
{
    Form f(cells::rows, cells::columns);
    f.widths({140, 300, 300, 220, 180, 220, 240, 200}); // 180 mm
    f.title(1, 1, cells::columns, "生  产  单", 130);
    orderTopLine(f);
    orderHeader(f);
    orderLines(f);
    orderFooter(f);
    orderSignatures(f);
    orderRowHeights(f);

    // 252 mm of rows: one page on A4 and on Letter within 12 mm margins.
    f.t.print = PrintSettings();
    f.t.print.leftMargin = f.t.print.topMargin = f.t.print.rightMargin = f.t.print.bottomMargin = 120;
    f.t.print.zoom = -2;
    return f.t;
}

} // namespace kv::templates
