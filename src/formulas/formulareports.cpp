#include "formulas/formulareports.h"
#include "data/reportcells.h"
#include "data/sheetlayout.h"
#include "data/tables.h"
#include "formulas/formularows.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"

namespace kv::formulas {

namespace {

constexpr int reportMargin = 80; // tenths of a millimetre

int fillTextReport(DataSource &sheet, const QString &title, int field, DataSource &catalog, const QString &code)
{
    sheet.setCell(textreportcells::title.row, textreportcells::title.column, title);
    // A text longer than its box goes on over further pages.
    sheet.format().flowingRow = textreportcells::text.row;
    const int record = findCatalogRecord(catalog, code);
    if (record) {
        catalog.goTo(record);
        sheet.setCell(textreportcells::text.row, textreportcells::text.column, catalog.cell(record, field));
    }
    return record;
}

void put(DataSource &sheet, SheetCell cell, const QString &text)
{
    sheet.setCell(cell.row, cell.column, text);
}

// The header cells shared by both material lists, in the order they are
// written; the cost report writes its total between the date and the loss.
void fillListHeader(DataSource &sheet, const ReportHeader &header, bool withCost)
{
    using namespace materialreportcells;
    put(sheet, title, header.title);
    put(sheet, formulaCode, header.code);
    put(sheet, quantity, header.quantity);
    put(sheet, today, dateText(header.today));
    if (withCost)
        put(sheet, totalCost, header.totalCost);
    put(sheet, loss, header.lossText + QStringLiteral("%"));
}

// Every material row, masks included, in the given formula columns. A
// formula longer than the template's lines grows the sheet before its
// footer; rows per page follow the sheet's new length.
template <std::size_t N>
void fillListLines(DataSource &sheet, const QVector<QStringList> &materials, const int (&fromColumns)[N])
{
    const SheetLayout layout(materialreportcells::lines, int(materials.size()));
    layout.grow(sheet);
    sheet.printSettings().rowsPerPage = sheet.rows();
    // A list longer than a page: every further page starts with the column
    // headings, and the signatures never stand on a page of their own.
    SheetFormat &format = sheet.format();
    format.headingFirst = format.headingLast = materialreportcells::headingRow;
    format.keptRows = materialreportcells::keptRows;
    layout.fillLines(sheet, [&](int k) {
        SheetLayout::LineTexts texts;
        for (std::size_t c = 1; c <= N; ++c)
            texts.append({int(c), materials[k - 1].value(fromColumns[c - 1] - 1)});
        return texts;
    });
}

} // namespace

ReportKind chooseReport(const ReportOptions &options)
{
    if (options.specification)
        return ReportKind::Specification;
    if (options.process)
        return ReportKind::Process;
    if (options.price)
        return ReportKind::Cost;
    return ReportKind::Material;
}

ReportOptions afterClick(ReportOptions now, ReportOption clicked)
{
    switch (clicked) {
    case ReportOption::Material:
        if (now.material)
            now.specification = now.process = false;
        break;
    case ReportOption::Specification:
        if (now.specification)
            now.material = now.process = now.price = false;
        break;
    case ReportOption::Process:
        if (now.process)
            now.material = now.specification = now.price = false;
        break;
    case ReportOption::Price:
        if (now.price) {
            now.material = true;
            now.specification = now.process = false;
        }
        break;
    }
    return now;
}

QString reportTemplate(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Specification:
        return tables::processReportTemplate();
    case ReportKind::Process:
        return tables::specificationReportTemplate();
    case ReportKind::Cost:
        return tables::costFormulaTemplate();
    case ReportKind::Material:
        break;
    }
    return tables::formulaTemplate();
}

void applyReportPrintSettings(DataSource &report)
{
    PrintSettings &p = report.printSettings();
    p.rowsPerPage = report.rows();
    p.orientation = 1;
    p.zoom = -1;
    p.leftMargin = p.topMargin = p.rightMargin = p.bottomMargin = reportMargin;
}

int fillSpecificationReport(DataSource &sheet, const QString &reportName, DataSource &catalog, const QString &code)
{
    return fillTextReport(sheet, reportName + QStringLiteral("技术指标"), 3, catalog, code);
}

int fillProcessReport(DataSource &sheet, const QString &reportName, DataSource &catalog, const QString &code)
{
    return fillTextReport(sheet, reportName + QStringLiteral("制备工艺"), 4, catalog, code);
}

QVector<QStringList> reportRows(const QVector<QStringList> &calculated, const QVector<QStringList> &shown)
{
    bool same = shown.size() == calculated.size();
    for (qsizetype r = 0; same && r < calculated.size(); ++r)
        same = shown[r].value(MaterialName - 1) == calculated[r].value(MaterialName - 1);
    QVector<QStringList> rows = calculated;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList &row = rows[r];
        for (int c = 1; c <= row.size(); ++c)
            if (isMaskedColumn(c))
                row[c - 1] = same ? shown[r].value(c - 1) : columnMask(c, priceMaskOnChoice());
    }
    return rows;
}

void fillCostReport(DataSource &sheet, const ReportHeader &header, const QVector<QStringList> &materials)
{
    fillListHeader(sheet, header, true);
    constexpr int fromColumns[materialreportcells::costColumns] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    fillListLines(sheet, materials, fromColumns);
}

void fillMaterialReport(DataSource &sheet, const ReportHeader &header, const QVector<QStringList> &materials)
{
    fillListHeader(sheet, header, false);
    // Every column but the unit price, in the formula's order.
    constexpr int fromColumns[materialreportcells::materialColumns] = {1, 3, 4, 5, 6, 7, 8, 9};
    fillListLines(sheet, materials, fromColumns);
}

} // namespace kv::formulas
