/*
 * Builds the printed stock list in a loaded template sheet: a merged title row on top, then the
 * stock records framed below the template's rows, then fixed print settings. Rows are written with
 * the provider's signals blocked, and a single rowsReset() announces them at the end.
 */
#include "admin/stocklist.h"
#include "data/stocklistcells.h"
#include "platform/core/datasource.h"
#include <QSignalBlocker>

namespace kv::admin {

namespace cells = stocklistcells;

void setStockListPrintSettings(DataSource &sheet)
{
    PrintSettings print; // a fresh record: the platform defaults
    print.zoom = -2;
    print.leftMargin = print.topMargin = print.rightMargin = 15;
    sheet.printSettings() = print;
}

void fillStockList(DataSource &sheet, const DataSource &stock)
{
    GenericProvider *rows = sheet.genericProvider();
    // A sheet without a generic provider is left untouched, title included.
    if (!rows)
        return;
    sheet.insertRows(cells::titleRow, 1);
    SheetFormat &format = sheet.format();
    format.spans.append(CellSpan{cells::titleRow, 1, 1, cells::titleColumns});
    sheet.setCell(cells::titleRow, 1, QStringLiteral("库 存 列 表 清 单"));
    CellFormat &title = format.cellRef(cells::titleRow, 1);
    title.fontSize = cells::titleFontSize;
    title.alignment = Qt::AlignCenter;
    format.rowHeights.insert(cells::titleRow, cells::titleHeight);

    // Thousands of rows: written quietly, then announced once.
    const int first = sheet.rows() + 1;
    // Only the columns both tables have are copied; sheet columns beyond the stock's stay blank
    // but are still framed.
    const int count = stock.rows(), columns = qMin(stock.columns(), sheet.columns());
    {
        const QSignalBlocker quiet(rows);
        rows->appendRows(count);
        for (int i = 1; i <= count; ++i)
            for (int j = 1; j <= columns; ++j)
                rows->setCell(first + i - 1, j, stock.cell(i, j));
    }
    CellFormat framed;
    framed.borders = BorderAll;
    CellFormat number = framed;
    number.alignment = Qt::AlignRight | Qt::AlignVCenter;
    for (int r = first; r < first + count; ++r)
        for (int c = 1; c <= sheet.columns(); ++c)
            format.cellRef(r, c) = (c == cells::quantityColumn || c == cells::priceColumn) ? number : framed;
    setStockListPrintSettings(sheet);
    Q_EMIT rows->rowsReset();
}

} // namespace kv::admin
