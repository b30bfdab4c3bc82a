/*
 * Runs the statistics window. Each activation that is not a return from its own dialogs refits the
 * window, reloads the statistics template into m_数据源1 and writes the header from the two date
 * boxes and the chosen kind. The start button rewrites that header, then calls showTotals for the
 * chosen kind when its inputs allow it. showTotals reopens the line table if needed, runs the scan
 * under the index dialog, and reports an unreadable table rather than writing figures. Printing
 * sets up one page for all rows and turns the grid white for the rest of the window's life.
 */
#include "production/gui/statisticswindow.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/screen.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "production/gui/lineindexdialog.h"
#include "production/orderqueries.h"
#include "production/statisticssheet.h"
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace kv {

namespace {

// The pale colour the grid shows until the first print; from then on loadStatisticsTemplate uses
// white instead.
const QColor screenBackground() { return QColor(248, 252, 254); }

// Creates a GenericProvider without a parent here and gives it the UTF-8 name as its object name.
GenericProvider *generic(const char *name)
{
    auto *p = new GenericProvider;
    p->setObjectName(QString::fromUtf8(name));
    return p;
}

// Shows the whole width of the sheet in the grid, scaled down when wider.
void fitSheetWidth(Grid *grid)
{
    QHeaderView *columns = grid->horizontalHeader();
    // Once the viewport has a width, the room is the grid's width less the row header and 4
    // pixels; before that, a flat 40 is taken off. For example, a 736-wide grid with a 30-wide row
    // header leaves 702.
    const int available = grid->viewport()->width() > 0 ? grid->width() - grid->verticalHeader()->width() - 4
                                                        : grid->width() - 40;
    int total = 0;
    for (int c = 0; c < columns->count(); ++c)
        total += grid->columnWidth(c);
    // Columns that already fit, or have no width at all, are left alone; columns totalling 900 in
    // 702 of room scale the sheet by 0.78.
    if (total <= available || total <= 0)
        return;
    grid->scaleSheet(double(available) / total, true);
}

} // namespace

StatisticsWindow::StatisticsWindow(QWidget *owner)
    : Window(QStringLiteral("StatisticsWindow"), QSize(800, 570), titledStyle(QStringLiteral("统计"), false, true),
             owner)
{
    m_通用提供者1 = generic("通用提供者1");
    m_数据源1 = namedSource(m_通用提供者1, "数据源1", this);
    m_数据源1->setReadOnly(true);
    // The window's only database provider, on the production line table; this window only reads
    // through it, in showTotals.
    m_数据库提供者1 = namedDatabase("数据库提供者1", tables::productionLineTable());
    m_数据源2 = namedSource(m_数据库提供者1, "数据源2", this);
    m_通用提供者2 = generic("通用提供者2");
    m_数据源3 = namedSource(m_通用提供者2, "数据源3", this);
    m_通用提供者3 = generic("通用提供者3");
    m_数据源4 = namedSource(m_通用提供者3, "数据源4", this);

    m_标签1 = place(new QLabel(QStringLiteral("起始日期")), "标签1", this, 25, 47, textWidth(), 16);
    m_日期框1 = place(new DateBox, "日期框1", this, 88, 44, 120, 20);
    m_标签2 = place(new QLabel(QStringLiteral("终止日期")), "标签2", this, 235, 47, textWidth(), 16);
    m_日期框2 = place(new DateBox, "日期框2", this, 296, 44, 120, 20);
    m_按钮1 = place(new QPushButton(QStringLiteral("开始汇总")), "按钮1", this, 588, 44, 80, 20);
    m_按钮2 = place(new QPushButton(QStringLiteral("结果打印")), "按钮2", this, 686, 44, 80, 20);
    m_标签3 = place(new QLabel(QStringLiteral("统计类型")), "标签3", this, 25, 85, textWidth(), 16);
    m_组合框1 = place(new ComboBox, "组合框1", this, 87, 84, 176, 20);
    // The kinds come from production, so runStatistics compares the box's text with the very same
    // strings; all products is the starting choice.
    m_组合框1->addItems({production::allProductsKind(), production::oneProductKind(), production::oneMaterialKind()});
    m_组合框1->setCurrentText(production::allProductsKind());
    m_标签4 = place(new QLabel(QStringLiteral("具体统计项目名称")), "标签4", this, 304, 85, textWidth(), 16);
    m_编辑框1 = place(new EditBox, "编辑框1", this, 416, 84, 352, 20);
    m_表格1 = place(new Grid, "表格1", this, 32, 128, 736, 408);
    m_表格1->setSource(m_数据源1);
    m_表格1->setDefaultBackground(screenBackground());
    place(closeBox(), "图形按钮1", this, 773, 5, 21, 21);

    // Coming back from the window's own index dialog, message box or
    // preview keeps the figures just written.
    connect(this, &Window::activated, this, [this] {
        if (returningFromOwnDialog())
            fitToScreen(this);
        else
            loadStatisticsTemplate();
    });
    connect(m_按钮1, &QPushButton::clicked, this, &StatisticsWindow::runStatistics);
    connect(m_按钮2, &QPushButton::clicked, this, &StatisticsWindow::printStatistics);
    // The close box's existing handler for this window is removed first, so that a click reaches
    // only hideStatisticsWindow.
    disconnect(closeBox(), &QAbstractButton::clicked, this, nullptr);
    connect(closeBox(), &QAbstractButton::clicked, this, &StatisticsWindow::hideStatisticsWindow);
}

// Refits the window, reloads the template, reapplies its format, scales it to the grid's width and
// refills the header. When the template cannot be loaded, it says so and stops before formatting
// or writing the header.
void StatisticsWindow::loadStatisticsTemplate()
{
    fitToScreen(this);
    if (!m_数据源1->loadTemplate(tables::statisticsTemplate())) {
        msg::info(QStringLiteral("找不到表格模板!"), QStringLiteral("错误"));
        return;
    }
    m_表格1->applyFormat();
    fitSheetWidth(m_表格1);
    // Applying the sheet's format puts the template's white back.
    m_表格1->setDefaultBackground(m_printed ? QColor(Qt::white) : screenBackground());
    fillStatisticsHeader();
}

void StatisticsWindow::fillStatisticsHeader()
{
    production::fillStatisticsHeader(*m_数据源1, m_日期框1->date(), m_日期框2->date(), QDate::currentDate(),
                                     m_组合框1->currentText());
}

void StatisticsWindow::runStatistics()
{
    // The header is rewritten first, so it names this run's dates and kind even when no figures
    // follow: a product or material kind with an empty item box writes none.
    fillStatisticsHeader();
    const QString kindText = m_组合框1->currentText();
    const bool withItem = !m_编辑框1->text().isEmpty();
    // Three cases: all products with an empty box goes straight to the totals; one product with
    // "A" sums only lines whose product code is "A"; one material with an empty box does nothing
    // past the header.
    if (kindText == production::allProductsKind()) {
        if (withItem) {
            msg::info(QStringLiteral("输入框内有输入的字串,在全部汇总时候,不需要这些字串值!"));
            // The sheet starts afresh after the box, as on any return to the
            // window; the return from the box itself reloads nothing, so it
            // cannot wipe the figures written below.
            loadStatisticsTemplate();
        }
        totalsAllProducts();
    } else if (kindText == production::oneProductKind() && withItem) {
        totalsOneProduct();
    } else if (kindText == production::oneMaterialKind() && withItem) {
        totalsOneMaterial();
    }
}

void StatisticsWindow::totalsAllProducts()
{
    showTotals(production::TotalsKind::AllProducts, QString());
}

void StatisticsWindow::totalsOneProduct()
{
    showTotals(production::TotalsKind::OneProduct, m_编辑框1->text());
}

void StatisticsWindow::totalsOneMaterial()
{
    showTotals(production::TotalsKind::OneMaterial, m_编辑框1->text());
}

void StatisticsWindow::showTotals(production::TotalsKind kind, const QString &item)
{
    // A table that could not be opened with the window is tried again; the
    // figures of a table that cannot be read now would be zeros, so that is
    // said instead and the sheet keeps what it shows.
    if (!m_数据库提供者1->isOpen())
        m_数据库提供者1->setFileName(m_数据库提供者1->fileName());
    // table() may still be null after the retry. Then the open failure decides: a locked or
    // damaged file is reported and nothing is written, while any other failure carries on, and
    // production::totals returns zeros for a null table.
    RecordTable *lines = m_数据库提供者1->table();
    // Shows the message when there is one and returns whether to stop; an empty message means the
    // fault is not one to report.
    const auto unreadable = [](const QString &why) {
        if (!why.isEmpty())
            msg::info(why, QStringLiteral("错误"));
        return !why.isEmpty();
    };
    if (!lines && unreadable(production::unreadableOrdersMessage(m_数据库提供者1->openFailure())))
        return;
    // A fault met under the index dialog is said once it has closed.
    const production::DayRange range{m_日期框1->date(), m_日期框2->date()};
    production::Totals t;
    // The scan runs inside the lambda, and its result is stored for use after withLineIndexesShown
    // returns.
    const RecordTable::WriteFault unheld = production::withLineIndexesShown(
        lines, this, [&](const std::function<void()> &tick) { t = production::totals(lines, kind, item, range, tick); });
    if (unreadable(production::unreadableOrdersMessage(unheld)))
        return;
    // A read fault met during the scan is checked last. Any reported fault leaves the sheet with
    // the figures it already had.
    if (lines && unreadable(production::unreadableOrdersMessage(lines->readFault())))
        return;
    // The figures are written with the weight unit from the session's login.
    production::writeTotals(*m_数据源1, kind, item, t, session().login.weightUnit);
}

void StatisticsWindow::printStatistics()
{
    // Puts every row on one page (rowsPerPage is the sheet's row count) with 80 on each margin;
    // the job name labels the print job.
    PrintSettings &print = m_数据源1->printSettings();
    print.orientation = 1;
    print.leftMargin = print.topMargin = print.rightMargin = print.bottomMargin = 80;
    print.rowsPerPage = m_数据源1->rows();
    print.zoom = -1;
    print.jobName = QStringLiteral("统计表");
    // From the first print on, the grid stays white, including after each later reload of the
    // template.
    m_printed = true;
    m_表格1->setDefaultBackground(Qt::white);
    printPreview(*m_数据源1, this);
}

void StatisticsWindow::hideStatisticsWindow()
{
    // Only hides the window; the figures stay until the next activation reloads the sheet.
    hideAndReturn();
}

} // namespace kv
