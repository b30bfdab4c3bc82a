#include "formulas/formulareports.h"
#include "data/costreportcells.h"
#include "data/materialreportcells.h"
#include "data/textreportcells.h"
#include "formulas/formularows.h"
#include "platform/convert.h"
#include "platform/datasource.h"
#include "production/sheetgrowth.h"

namespace kv::formulas {

namespace {

constexpr int reportMargin = 80; // tenths of a millimetre

int fillTextReport(DataSource &sheet, const QString &title, int field, DataSource &catalog, const QString &code)
{
    sheet.setCell(textreport::titleRow, textreport::titleColumn, title);
    const int record = findCatalogRecord(catalog, code);
    if (record) {
        catalog.goTo(record);
        sheet.setCell(textreport::textRow, textreport::textColumn, catalog.cell(record, field));
    }
    return record;
}

// Grows the sheet below its last line, before the footer, when the formula
// has more rows than the template's lines; the new lines look like the last.
// Rows per page follow the sheet's new length.
void makeRoomForLines(DataSource &sheet, int lines, int firstLineRow, int lineRows)
{
    const int extra = lines - lineRows;
    const int below = firstLineRow + lineRows;
    if (extra > 0 && sheet.rows() >= below - 1)
        production::growBefore(sheet, below, extra);
    sheet.printSettings().rowsPerPage = sheet.rows();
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
        return QStringLiteral("lib\\制备工艺报表.grd");
    case ReportKind::Process:
        return QStringLiteral("lib\\技术指标报表.grd");
    case ReportKind::Cost:
        return QStringLiteral("lib\\原料配方成本模板.grd");
    case ReportKind::Material:
        break;
    }
    return QStringLiteral("lib\\原料配方模板.grd");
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

void fillCostReport(DataSource &sheet, const ReportHeader &header, const DataSource &materials)
{
    using namespace costreport;
    sheet.setCell(titleRow, titleColumn, header.title);
    sheet.setCell(codeRow, codeColumn, header.code);
    sheet.setCell(quantityRow, quantityColumn, header.quantity);
    sheet.setCell(dateRow, dateColumn, dateText(header.today));
    sheet.setCell(costRow, costColumn, header.totalCost);
    sheet.setCell(lossRow, lossColumn, header.lossText + QStringLiteral("%"));
    const int n = materials.rows();
    makeRoomForLines(sheet, n, firstLineRow, lineRows);
    for (int k = 1; k <= n; ++k)
        for (int c = 1; c <= columns; ++c)
            sheet.setCell(firstLineRow - 1 + k, c, materials.cell(k, c));
}

void fillMaterialReport(DataSource &sheet, const ReportHeader &header, const DataSource &materials)
{
    using namespace materialreport;
    sheet.setCell(titleRow, titleColumn, header.title);
    sheet.setCell(codeRow, codeColumn, header.code);
    sheet.setCell(quantityRow, quantityColumn, header.quantity);
    sheet.setCell(dateRow, dateColumn, dateText(header.today));
    sheet.setCell(lossRow, lossColumn, header.lossText + QStringLiteral("%"));
    // Every column but the unit price, in the formula's order.
    constexpr int fromColumns[columns] = {1, 3, 4, 5, 6, 7, 8, 9};
    const int n = materials.rows();
    makeRoomForLines(sheet, n, firstLineRow, lineRows);
    for (int k = 1; k <= n; ++k)
        for (int c = 1; c <= columns; ++c)
            sheet.setCell(firstLineRow - 1 + k, c, materials.cell(k, fromColumns[c - 1]));
}

} // namespace kv::formulas
