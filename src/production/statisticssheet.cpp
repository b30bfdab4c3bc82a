/*
 * Maps the statistics combo texts to TotalsKind and writes the statistics template.
 * fillStatisticsHeader puts in the dates and the kind text. writeTotals then writes a title into
 * that same kind cell and fills the figure rows. Called after the header, its title therefore
 * replaces the combo text.
 */
#include "production/statisticssheet.h"
#include "data/statisticscells.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"

namespace kv::production {

using namespace statisticscells;

QString allProductsKind() { return QStringLiteral("全部产品总量"); }
QString oneProductKind() { return QStringLiteral("单独产品总量（产品编号）"); }
QString oneMaterialKind() { return QStringLiteral("单独原料总量（原料编号）"); }

bool kindOfText(const QString &text, TotalsKind *kind)
{
    // Only an exact match succeeds. On false, *kind is left unchanged, and kind is written without
    // any null check.
    if (text == allProductsKind())
        *kind = TotalsKind::AllProducts;
    else if (text == oneProductKind())
        *kind = TotalsKind::OneProduct;
    else if (text == oneMaterialKind())
        *kind = TotalsKind::OneMaterial;
    else
        return false;
    return true;
}

QString countText(int count) { return QString::number(count) + QStringLiteral("  次"); }

QString weightText(float total, const QString &unit) { return singleText(total) + unit; }

void fillStatisticsHeader(DataSource &sheet, const QDate &first, const QDate &last, const QDate &today,
                          const QString &kindText)
{
    sheet.setCell(firstDay.row, firstDay.column, dateText(first));
    sheet.setCell(lastDay.row, lastDay.column, dateText(last));
    // This name is qualified because the parameter today hides the cell constant.
    sheet.setCell(statisticscells::today.row, statisticscells::today.column, dateText(today));
    sheet.setCell(kind.row, kind.column, kindText);
}

void writeTotals(DataSource &sheet, TotalsKind totalsKind, const QString &item, const Totals &totals,
                 const QString &unit)
{
    // name left, figure left, name right, figure right; per figure row.
    struct Row {
        QString cells[4];
    };
    QString title;
    QVector<Row> rows;
    switch (totalsKind) {
    case TotalsKind::AllProducts:
        title = QStringLiteral(" 全部产品生产量");
        rows = {{{QStringLiteral("生产总次数"), countText(totals.orders), QStringLiteral("生产总重量"),
                  weightText(totals.production, unit)}},
                {{QStringLiteral("生产总工序数"), countText(totals.lines), QStringLiteral("生产总原料重量"),
                  weightText(totals.material, unit)}}};
        break;
    case TotalsKind::OneProduct:
        title = item + QStringLiteral(" 产品生产总量");
        rows = {{{QStringLiteral("生产次数"), countText(totals.orders), QStringLiteral("生产总重量"),
                  weightText(totals.production, unit)}},
                {{QStringLiteral("生产工序数"), countText(totals.lines), QStringLiteral("生产总原料重量"),
                  weightText(totals.material, unit)}},
                {}};
        break;
    case TotalsKind::OneMaterial:
        title = item + QStringLiteral(" 原料消耗总量");
        // Only the left pair is used here, and the right name and figure cells are written empty.
        rows = {{{QStringLiteral("原料总重量"), weightText(totals.material, unit), QString(), QString()}}, {}, {}};
        break;
    }
    sheet.setCell(kind.row, kind.column, title);
    const int columnsOf[4] = {leftNameColumn, leftFigureColumn, rightNameColumn, rightFigureColumn};
    // Row i goes to firstFigureRow + i, so the three-row kinds reach firstFigureRow + 2.
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 4; ++c)
            sheet.setCell(firstFigureRow + i, columnsOf[c], rows[i].cells[c]);
}

} // namespace kv::production
