#include "data/templates.h"
#include "data/stocklisttemplate.h"
#include "data/tables.h"
#include "platform/gridtemplate.h"
#include <QDir>
#include <QHash>
#include <functional>

namespace kv::templates {

namespace {

constexpr int kCenter = Qt::AlignCenter;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kTopLeft = Qt::AlignLeft | Qt::AlignTop;
const QColor kLabelGrey(0xee, 0xee, 0xee);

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

PrintSettings onePage(int orientation, int margin, int rows)
{
    PrintSettings p;
    p.orientation = orientation;
    p.leftMargin = p.topMargin = p.rightMargin = p.bottomMargin = margin;
    p.rowsPerPage = rows;
    p.zoom = -1;
    return p;
}

GridTemplate productionOrder()
{
    Form f(32, 8);
    f.widths({140, 300, 300, 220, 180, 220, 240, 200}); // 180 mm
    f.title(1, 1, 8, "生  产  单", 130);

    // Row 2 sits above the frame: serial number on the left, order number on the right.
    f.merge(2, 2, 1, 3);
    f.text(2, 2, "流水号：");
    f.merge(2, 5, 1, 2);
    f.caption(2, 5, "订单号：");
    f.merge(2, 7, 1, 2);
    f.cell(2, 7).borders = BorderBottom;

    // Header frame, rows 3 to 5: grey labels beside the values.
    f.box(3, 1, 5, 8);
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
    f.merge(5, 3, 1, 2);
    f.label(5, 5, "生产量");
    f.label(5, 7, "包装(公斤/桶)");
    f.cell(5, 8).alignment = kRight;

    // Material lines 7 to 23 under their column headings.
    f.box(6, 1, 24, 8);
    f.heading(6, 1, "序号");
    f.merge(6, 2, 1, 2);
    f.heading(6, 2, "原料名称");
    f.heading(6, 4, "用量");
    f.heading(6, 5, "实际用量");
    f.heading(6, 6, "投料人");
    f.merge(6, 7, 1, 2);
    f.heading(6, 7, "备注");
    for (int k = 1; k <= 17; ++k) {
        const int r = 6 + k;
        f.t.setCell(r, 1, QString::number(k));
        f.cell(r, 1).alignment = kCenter;
        f.merge(r, 2, 1, 2);
        f.cell(r, 4).alignment = kRight;
        f.cell(r, 5).alignment = kRight;
        f.merge(r, 7, 1, 2);
    }
    f.merge(24, 1, 1, 3);
    f.heading(24, 1, "合计");
    f.cell(24, 4).alignment = kRight;
    f.cell(24, 4).bold = true;
    f.merge(24, 5, 1, 4);

    // Footer: inspection and notes, then the two long texts, wrapped.
    f.box(25, 1, 29, 8);
    const struct {
        int row;
        const char *name;
    } footer[] = {{25, "质量检验"}, {26, "备注"}, {27, "技术指标"}, {28, "制备工艺"}};
    for (const auto &row : footer) {
        f.merge(row.row, 1, 1, 3);
        f.label(row.row, 1, row.name);
        f.merge(row.row, 4, 1, 5);
        f.cell(row.row, 4).alignment = row.row >= 27 ? kTopLeft : 0;
    }
    f.merge(29, 1, 1, 2);
    f.label(29, 1, "开始时间");
    f.merge(29, 3, 1, 2);
    f.merge(29, 5, 1, 2);
    f.label(29, 5, "完成时间");
    f.merge(29, 7, 1, 2);

    // Signatures below the frame.
    f.merge(31, 1, 1, 2);
    f.caption(31, 1, "操作员：");
    f.cell(31, 3).borders = BorderBottom;
    f.caption(31, 4, "审核：");
    f.cell(31, 5).borders = BorderBottom;
    f.caption(31, 6, "质检：");
    f.merge(31, 7, 1, 2);
    f.cell(31, 7).borders = BorderBottom;
    f.merge(32, 1, 1, 2);
    f.caption(32, 1, "制单日期：");
    f.merge(32, 3, 1, 3);

    f.heights(2, 6, 75);
    f.heights(7, 23, 60);
    f.heights(24, 26, 70);
    f.t.format.rowHeights.insert(27, 220);
    f.t.format.rowHeights.insert(28, 300);
    f.t.format.rowHeights.insert(29, 70);
    f.t.format.rowHeights.insert(30, 40);
    f.heights(31, 32, 75);

    // 252 mm of rows: one page on A4 and on Letter within 12 mm margins.
    f.t.print = PrintSettings();
    f.t.print.leftMargin = f.t.print.topMargin = f.t.print.rightMargin = f.t.print.bottomMargin = 120;
    f.t.print.zoom = -2;
    return f.t;
}

GridTemplate pickingList()
{
    Form f(25, 8);
    f.widths({300, 260, 180, 180, 240, 240, 220, 320}); // 194 mm: A4 within 8 mm margins
    f.title(1, 1, 8, "领  料  单", 130);

    f.box(3, 1, 4, 8);
    f.label(3, 1, "客户名称");
    f.merge(3, 2, 1, 3);
    f.label(3, 5, "产品代号");
    f.label(3, 7, "供货日期");
    f.label(4, 1, "领料部门");
    f.merge(4, 2, 1, 3);
    f.label(4, 5, "产品名称");
    f.merge(4, 6, 1, 3);

    f.box(5, 1, 23, 8);
    f.heading(5, 1, "原料名称");
    f.heading(5, 2, "原料编号");
    f.merge(5, 3, 1, 2);
    f.heading(5, 3, "批号/规格");
    f.heading(5, 5, "领料数量");
    f.heading(5, 6, "实发数量");
    f.heading(5, 7, "领料人");
    f.heading(5, 8, "备注");
    for (int r = 6; r <= 22; ++r) {
        f.merge(r, 3, 1, 2);
        f.cell(r, 5).alignment = kRight;
        f.cell(r, 6).alignment = kRight;
    }
    f.merge(23, 1, 1, 4);
    f.text(23, 1, "制备工艺：");
    f.cell(23, 1).alignment = kTopLeft;
    f.merge(23, 5, 1, 4);
    f.text(23, 5, "技术指标：");
    f.cell(23, 5).alignment = kTopLeft;

    f.caption(25, 1, "发料人：");
    f.cell(25, 2).borders = BorderBottom;
    f.caption(25, 3, "领料人：");
    f.cell(25, 4).borders = BorderBottom;
    f.caption(25, 5, "生产量：");
    f.cell(25, 6).borders = BorderBottom;
    f.caption(25, 7, "领料日期：");
    f.cell(25, 8).borders = BorderBottom;

    f.t.format.rowHeights.insert(2, 50);
    f.heights(3, 5, 80);
    f.heights(6, 22, 80);
    f.t.format.rowHeights.insert(23, 450);
    f.t.format.rowHeights.insert(24, 40);
    f.t.format.rowHeights.insert(25, 75);
    f.t.print = onePage(0, 80, 25);
    return f.t;
}

// The two text reports differ only in their file names: the code that fills
// them writes the title and the text.
GridTemplate textReport()
{
    Form f(5, 5);
    f.widths({200, 400, 1610, 400, 200}); // 281 mm: A4 landscape within 8 mm margins
    f.title(1, 3, 1, "配方报表", 150);
    f.merge(2, 1, 1, 5);
    f.cell(2, 1).borders = BorderBottom;
    f.t.format.rowHeights.insert(2, 40);
    f.t.format.rowHeights.insert(3, 40);
    f.merge(4, 1, 1, 5);
    CellFormat &body = f.cell(4, 1);
    body.borders = BorderAll;
    body.alignment = kTopLeft;
    body.fontSize = 40;
    f.t.format.rowHeights.insert(4, 1500);
    f.t.print = onePage(1, 80, 5);
    return f.t;
}

// Cost and material reports: a title, a header frame, then material rows 9 to 33.
GridTemplate materialReport(bool withCost)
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

GridTemplate statistics()
{
    Form f(8, 5);
    // Rows 3 to 8 pair a label with a value twice, the first value merged
    // over columns 2 and 3; row 2 has its kind label in column 3.
    f.widths({400, 450, 220, 450, 450});
    f.title(1, 1, 5, "生 产 统 计 表", 140);
    f.box(2, 1, 8, 5);
    f.label(2, 1, "制表日期");
    f.label(2, 3, "统计类型");
    f.merge(2, 4, 1, 2);
    f.label(3, 1, "起始日期");
    f.merge(3, 2, 1, 2);
    f.label(3, 4, "终止日期");
    f.merge(4, 1, 1, 5);
    f.heading(4, 1, "统计结果");
    const char *const names[][2] = {{"生产总次数", "生产总重量"}, {"生产总工序数", "生产总原料重量"}, {"", ""}};
    for (int i = 0; i < 3; ++i) {
        const int r = 5 + i;
        f.label(r, 1, names[i][0]);
        f.merge(r, 2, 1, 2);
        f.cell(r, 2).alignment = kRight;
        f.label(r, 4, names[i][1]);
        f.cell(r, 5).alignment = kRight;
    }
    f.label(8, 1, "制表人");
    f.merge(8, 2, 1, 2);
    f.label(8, 4, "审核");
    f.t.format.rowHeights.insert(1, 140);
    f.heights(2, 8, 80);
    f.t.print = onePage(1, 80, 8);
    return f.t;
}

} // namespace

bool writeShippedTemplates(const QString &libFolder, QString *error)
{
    const QHash<QString, std::function<GridTemplate()>> builders{
        {QStringLiteral("制备工艺报表.grd"), textReport},
        {QStringLiteral("技术指标报表.grd"), textReport},
        {QStringLiteral("原料配方成本模板.grd"), [] { return materialReport(true); }},
        {QStringLiteral("原料配方模板.grd"), [] { return materialReport(false); }},
        {QStringLiteral("生产单模板.grd"), productionOrder},
        {QStringLiteral("领料单模板.grd"), pickingList},
        {QStringLiteral("统计表模板.grd"), statistics},
        {QStringLiteral("库存表.grd"), stockListTemplate},
    };
    const QDir dir(libFolder);
    for (const QString &name : tables::reportTemplateNames()) {
        const QString file = name.section(QLatin1Char('\\'), -1);
        const auto build = builders.value(file);
        if (!build) {
            if (error)
                *error = QStringLiteral("没有名为 %1 的表格模板。").arg(file);
            return false;
        }
        if (!writeGridTemplate(dir.filePath(file), build(), error))
            return false;
    }
    return true;
}

} // namespace kv::templates
