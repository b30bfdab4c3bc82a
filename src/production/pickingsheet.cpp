/*
 * Fills the picking-list template, sizes its print so the list stays on one page, subtracts the
 * listed amounts from stock, and names the print job. fillPickingSheet returns a SheetLayout built
 * from the formula's row count. deductStock rebuilds the same layout from a line count alone, so
 * it must get the count the sheet was filled with to find the lines where they were written. Cell
 * positions come from pickingcells, and setPickingPrintSettings checks its page count through
 * SheetPainter.
 */
#include "production/pickingsheet.h"
#include "data/tables.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/core/recordstore.h"
#include "platform/core/sheetpainter.h"
#include <QPagedPaintDevice>

namespace kv::production {

SheetLayout fillPickingSheet(DataSource &sheet, const CalculationHandoff &handoff, const QString &weightUnit,
                             const DataSource &formula, const DataSource *mainMaterials, const QDate &today)
{
    namespace cells = pickingcells;
    // The layout has one line per formula row, and grow() inserts rows before the footer when
    // there are more rows than the template holds. Every write after that goes through the layout,
    // so it lands on the moved cells.
    const SheetLayout layout(cells::lines, formula.rows());
    layout.grow(sheet);

    layout.put(sheet, cells::supplyDate, dateText(handoff.supplyDate.date()));
    layout.put(sheet, cells::customer, handoff.customerName);
    layout.put(sheet, cells::pickingDate, dateText(today));
    layout.put(sheet, cells::quantity, singleText(handoff.productionQuantity) + weightUnit);
    layout.put(sheet, cells::formulaCode, handoff.formulaCode);
    layout.put(sheet, cells::process, QStringLiteral("制备工艺：") + handoff.processText);
    layout.put(sheet, cells::specification, QStringLiteral("技术指标：") + handoff.specificationText);
    layout.put(sheet, cells::formulaName, handoff.formulaName);

    const double q = handoff.productionQuantity;
    // The amount for each row is share × quantity / 100, so a share of 12.5 on 400 gives 50. The
    // code column reads the same row of mainMaterials, or stays empty when there is no main
    // source.
    layout.fillLines(sheet, [&](int k) -> SheetLayout::LineTexts {
        const double share = textToNumber(formula.cell(k, tables::formulafield::share));
        return {{cells::nameColumn, formula.cell(k, tables::formulafield::materialName)},
                {cells::codeColumn, mainMaterials ? mainMaterials->cell(k, tables::formulafield::materialCode) : QString()},
                {cells::amountColumn, numberText(share * q / 100)}};
    });
    return layout;
}

void setPickingPrintSettings(DataSource &sheet, QPagedPaintDevice *device)
{
    PrintSettings &print = sheet.printSettings();
    print.orientation = 0;
    print.topMargin = print.bottomMargin = print.leftMargin = print.rightMargin = 80;
    print.rowsPerPage = sheet.rows(); // the whole list on one page
    print.zoom = -1;                  // fit to the paper width
    if (!device)
        return;
    const SheetPainter painter(sheet);
    painter.setupDevice(device);
    if (painter.pageCount(device) <= 1)
        return;
    // Rows per page only caps a page; a longer list needs a smaller scale.
    qreal sheetWidth = 0;
    for (int c = 1; c <= sheet.columns(); ++c)
        sheetWidth += sheet.format().columnWidth(c) * device->logicalDpiX() / 254.0;
    // This is the percentage at which the sheet just fills the paper width, so a 2000-pixel sheet
    // on 1600-pixel paper gives 80. A sheet with no width falls back to 100.
    const int fitWidth = sheetWidth > 0 ? int(100 * device->width() / sheetWidth) : 100;
    // Fewer pages never come from a larger scale: the largest zoom that
    // still fits one page is found by halving the range.
    if (fitWidth < 20)
        return;
    // The search runs over [20, fitWidth capped at 1000], and rounding the midpoint up keeps the
    // loop moving, so 20..80 tries 50 first. It ends at the largest zoom that still gives one
    // page, or at 20 when none does.
    int low = 20, high = qMin(fitWidth, 1000);
    while (low < high) {
        const int zoom = (low + high + 1) / 2;
        print.zoom = zoom;
        if (painter.pageCount(device) <= 1)
            low = zoom;
        else
            high = zoom - 1;
    }
    // The loop leaves print.zoom at the last zoom it tried, which may be one that overflowed, so
    // the result is set here.
    print.zoom = low;
}

bool deductStock(const DataSource &sheet, int lineCount, RecordTable *stock)
{
    if (!stock)
        return true;
    const SheetLayout layout(pickingcells::lines, lineCount);
    Transaction tx(stock);
    for (int k = 1; k <= lineCount; ++k) {
        const QString name = layout.lineText(sheet, k, pickingcells::nameColumn);
        const QString amount = layout.lineText(sheet, k, pickingcells::amountColumn);
        const int m = stock->recordCount();
        // Each line scans the stock records in order, and the break stops at the first record with
        // a matching name. A name with no matching record changes nothing.
        for (int r = 1; r <= m; ++r) {
            if (stock->cell(r, tables::stockfield::materialName) != name)
                continue;
            const double left = textToNumber(stock->cell(r, tables::stockfield::quantity)) - textToNumber(amount);
            // This return comes before the commit, so per the header no record is changed.
            if (!stock->setCell(r, tables::stockfield::quantity, numberText(left)))
                return false;
            break;
        }
    }
    return tx.commit();
}

QString pickingJobName(const DataSource &sheet)
{
    const QString code = sheet.cell(pickingcells::formulaCode.row, pickingcells::formulaCode.column);
    // The outer trim drops the trailing space when the code is blank, which leaves just "领料单".
    return (QStringLiteral("领料单 ") + code.trimmed()).trimmed();
}

} // namespace kv::production
