#include "production/gui/querywindow.h"
#include "data/queryresulttable.h"
#include "data/session.h"
#include "data/tables.h"
#include "data/writefaults.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/core/recordstore.h"
#include "platform/gui/screen.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "production/gui/lineindexdialog.h"
#include "production/orderqueries.h"
#include "production/ordersheet.h"
#include "production/orderstore.h"
#include "production/queryreprint.h"
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace kv {

namespace {

const QString queryKind() { return QStringLiteral("生产单记录"); }
// The sheet is shown smaller than its printed size, so its whole width fits.
constexpr double displayScale = 0.9;

// What keeps the order table from being read now (None when it can be).
RecordTable::WriteFault readFaultOf(const RecordTable *lines)
{
    return lines ? lines->readFault() : RecordTable::WriteFault::None;
}

// Says why the order table cannot be read; false for any other fault.
template <class Fault> bool saidUnreadable(Fault fault)
{
    const QString why = production::unreadableOrdersMessage(fault);
    if (why.isEmpty())
        return false;
    msg::info(why, QStringLiteral("错误"));
    return true;
}

} // namespace

QueryWindow::QueryWindow(QWidget *owner)
    : Window(QStringLiteral("QueryWindow"), QSize(800, 570), titledStyle(QStringLiteral("查询"), false, true), owner)
{
    move(50, 50);

    m_数据库提供者1 = namedDatabase("数据库提供者1", tables::productionLineTable());
    m_数据源1 = namedSource(m_数据库提供者1, "数据源1", this);
    // The results an earlier run left go before the grid is bound to them:
    // the first focus, which comes with the first showing, would empty them
    // anyway, and binding first would cost time growing with their number.
    QueryResultTable::eraseByName();
    m_数据库提供者2 = namedDatabase("数据库提供者2", QueryResultTable::name());
    m_数据源2 = namedSource(m_数据库提供者2, "数据源2", this);
    m_数据源2->setReadOnly(true);
    m_数据源2->setColumnAlignment(QueryResultTable::Quantity, Qt::AlignRight | Qt::AlignVCenter);
    m_通用提供者1 = new GenericProvider;
    m_通用提供者1->setObjectName(QStringLiteral("通用提供者1"));
    m_数据源3 = namedSource(m_通用提供者1, "数据源3", this);
    m_数据源3->setReadOnly(true);

    m_标签3 = place(new QLabel(QStringLiteral("查询内容")), "标签3", this, 13, 48, 54, 16);
    m_组合框1 = new ComboBox;
    place(m_组合框1, QStringLiteral("组合框1"), this, 69, 45, 136, 20);
    m_组合框1->addItem(queryKind());
    m_组合框1->setCurrentText(queryKind());
    m_标签1 = place(new QLabel(QStringLiteral("起始日期")), "标签1", this, 217, 48, 54, 16);
    m_日期框1 = new DateBox;
    place(m_日期框1, QStringLiteral("日期框1"), this, 273, 45, 112, 24);
    m_标签2 = place(new QLabel(QStringLiteral("截止日期")), "标签2", this, 393, 48, 54, 16);
    m_日期框2 = new DateBox;
    place(m_日期框2, QStringLiteral("日期框2"), this, 447, 44, 112, 24);
    m_日期框2->setMinimumDate(QDate(1999, 12, 30));
    m_按钮1 = new QPushButton(QStringLiteral("开始查询"));
    place(m_按钮1, QStringLiteral("按钮1"), this, 573, 47, 80, 20);
    m_按钮3 = new QPushButton(QStringLiteral("删除表单"));
    place(m_按钮3, QStringLiteral("按钮3"), this, 662, 46, 60, 20);
    m_按钮2 = new QPushButton(QStringLiteral("打印查询"));
    place(m_按钮2, QStringLiteral("按钮2"), this, 722, 46, 60, 20);
    closeBox()->setObjectName(QStringLiteral("图形按钮1"));
    closeBox()->setGeometry(773, 5, 21, 21);

    m_画板1 = new Canvas;
    place(m_画板1, QStringLiteral("画板1"), this, 16, 84, 768, 172);
    m_表格1 = new Grid;
    place(m_表格1, QStringLiteral("表格1"), m_画板1, -1, 1, 768, 168);
    m_表格1->setSource(m_数据源2);
    m_表格1->setDefaultBackground(QColor(239, 247, 252));
    m_表格1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_表格1->setDefaultRowHeight(20);
    m_表格1->scaleSheet(displayScale);
    // Wide enough for a day, a serial number and a customer; fixed, since
    // measuring 60,000 rows would cost more than the query.
    const int widths[] = {112, 176, 96, 72, 168, 104};
    for (int c = 0; c < 6; ++c)
        m_表格1->setColumnWidth(c, widths[c]);
    connect(m_数据源2, &QAbstractItemModel::modelReset, this, [this, widths] {
        for (int c = 0; c < 6; ++c)
            m_表格1->setColumnWidth(c, widths[c]);
        // New or emptied results: no row is chosen until the user chooses one.
        forgetChosenOrder();
    });
    m_画板2 = new Canvas;
    place(m_画板2, QStringLiteral("画板2"), this, 16, 280, 768, 272);
    m_表格2 = new Grid;
    place(m_表格2, QStringLiteral("表格2"), m_画板2, -1, 0, 768, 272);
    m_表格2->setSource(m_数据源3);
    m_表格2->setDefaultBackground(Qt::white);

    connect(this, &Window::shown, this, [this] { fitToScreen(this); });
    // Results last while the user stays: coming back from the window's own
    // index dialog, message box or preview keeps them.
    connect(this, &Window::gotFocus, this, [this] {
        if (!returningFromOwnDialog())
            clearQueryResults();
    });
    connect(m_日期框2, &DateBox::dateChosen, this, &QueryWindow::checkToDate);
    connect(m_日期框1, &DateBox::dateChosen, this, &QueryWindow::checkFromDate);
    connect(m_按钮1, &QPushButton::clicked, this, &QueryWindow::startQuery);
    connect(m_表格1, &Grid::cursorMoved, this, &QueryWindow::showChosenOrder);
    connect(m_表格1, &Grid::gotFocus, this, &QueryWindow::loadOrderTemplate);
    connect(m_按钮2, &QPushButton::clicked, this, &QueryWindow::printQueryOrder);
    connect(m_按钮3, &QPushButton::clicked, this, &QueryWindow::deleteOrder);
    disconnect(closeBox(), &QAbstractButton::clicked, this, nullptr);
    connect(closeBox(), &QAbstractButton::clicked, this, &QueryWindow::hideQueryWindow);
}

// Days, not moments: today is always allowed, and the latest day is today
// as of each check, so the next day opens after midnight. The limits bound
// only what the calendars offer: a box's own maximum would move its value,
// and a from-date after the to-date is to find nothing.
void QueryWindow::checkToDate()
{
    const QDate today = QDate::currentDate();
    if (m_日期框2->date() > today) {
        msg::info(QStringLiteral("日期选择错误！"));
        m_日期框2->setLatestDay(today);
        m_toLimited = true;
    }
    m_日期框1->setLatestDay(m_日期框2->date());
}

void QueryWindow::checkFromDate()
{
    if (m_日期框1->date() > m_日期框2->date()) {
        msg::info(QStringLiteral("日期选择错误！"));
        m_日期框1->setLatestDay(m_日期框2->date());
    }
}

void QueryWindow::startQuery()
{
    m_missingReported = false;
    if (m_组合框1->currentText() == queryKind())
        queryProductionOrders();
}

void QueryWindow::queryProductionOrders()
{
    // A table that could not be opened with the window (another program
    // held it) is tried again; what cannot be read now is said, and the
    // results shown stay.
    if (!m_数据库提供者1->isOpen())
        m_数据库提供者1->setFileName(m_数据库提供者1->fileName());
    RecordTable *lines = m_数据库提供者1->table();
    if (!lines && saidUnreadable(m_数据库提供者1->openFailure()))
        return;
    // False, after saying why, when the table cannot be held for reading.
    const auto hold = [&] { return !lines || lines->beginRead() || !saidUnreadable(lines->lastWriteFault()); };
    // A table another program holds is said after one wait: each look at
    // its indexes would wait again.
    if (!hold())
        return;
    if (lines)
        lines->endRead();
    // The indexes first: they are not made inside the read hold. A fault
    // met under their dialog is said once it has closed.
    const production::DayRange range{m_日期框1->date(), m_日期框2->date()};
    QVector<QueryResult> found;
    const RecordTable::WriteFault unheld = production::withLineIndexesShown(
        lines, this, [&](const std::function<void()> &tick) { found = production::findOrders(lines, range, tick); });
    if (saidUnreadable(unheld))
        return;
    // One transaction and one redisplay for the whole result.
    QueryResultTable results(m_数据库提供者2->table());
    if (!results.replace(found))
        QueryResultTable::eraseByName();
}

void QueryWindow::clearQueryResults()
{
    if (m_toLimited)
        m_日期框2->setLatestDay(QDate::currentDate());
    QueryResultTable::eraseByName();
}

bool QueryWindow::loadTemplate()
{
    if (m_数据源3->loadTemplate(tables::orderTemplate())) {
        m_missingReported = false;
        return true;
    }
    // The focus coming back to the results grid after the message would
    // load (and report) again: once is enough until the template loads.
    if (!m_missingReported) {
        m_missingReported = true;
        msg::info(QStringLiteral("找不到表格模板!"), QStringLiteral("错误"));
    }
    return false;
}

void QueryWindow::applyReprintFormat()
{
    m_表格2->applyFormat();
    m_表格2->scaleSheet(displayScale);
    m_表格2->setDefaultBackground(Qt::white);
}

int QueryWindow::chosenRow() const
{
    return m_表格1->cursorRow();
}

void QueryWindow::fillOrderFromQuery()
{
    const int chosen = chosenRow();
    if (!loadTemplate())
        return;
    const QString serial = QueryResultTable(m_数据库提供者2->table()).serialAt(chosen);
    RecordTable *lines = m_数据库提供者1->table();
    const QVector<QStringList> orderLines = production::reprintLines(lines, serial);
    // An order that cannot be read now is said, never shown as empty.
    if (saidUnreadable(readFaultOf(lines))) {
        m_shownSerial.clear();
        m_通用提供者1->clear();
        return;
    }
    production::fillOrderFromLines(*m_数据源3, orderLines, session().login.weightUnit);
    applyReprintFormat();
    m_shownSerial = serial;
}

void QueryWindow::forgetChosenOrder()
{
    // The grid puts its cursor back on a row after a reset; the user has
    // not chosen it.
    if (QItemSelectionModel *selection = m_表格1->selectionModel())
        selection->clear();
    m_shownSerial.clear();
    m_通用提供者1->clear();
}

void QueryWindow::showChosenOrder()
{
    fillOrderFromQuery();
}

void QueryWindow::loadOrderTemplate()
{
    if (loadTemplate())
        fillOrderFromQuery();
}

QString QueryWindow::chosenShownSerial() const
{
    // The reprint shows an order, and its row is still the one chosen.
    if (m_shownSerial.isEmpty())
        return {};
    const bool shownIsChosen = QueryResultTable(m_数据库提供者2->table()).serialAt(chosenRow()) == m_shownSerial;
    return shownIsChosen ? m_shownSerial : QString();
}

void QueryWindow::printQueryOrder()
{
    // Nothing chosen prints nothing, as it deletes nothing.
    if (chosenShownSerial().isEmpty())
        return;
    m_数据源3->printSettings().jobName = production::orderJobName(*m_数据源3);
    printPreview(*m_数据源3, this);
}

void QueryWindow::deleteOrder()
{
    if (!isAdministrator(session().rightsLevel)) {
        msg::info(QStringLiteral("只有管理员才有删除权限！"));
        return;
    }
    // The order shown in the reprint, while its row is still the chosen one;
    // nothing chosen deletes nothing.
    const QString serial = chosenShownSerial();
    RecordTable *lines = m_数据库提供者1->table();
    if (!serial.isEmpty() && !production::deleteOrder(lines, serial)) {
        RecordTable::WriteFault fault = readFaultOf(lines);
        if (fault == RecordTable::WriteFault::None && lines)
            fault = lines->lastWriteFault();
        msg::info(QStringLiteral("表单没有删除：%1，记录未改变！").arg(writeFaultWords(fault, QStringLiteral("生产单库"))),
                  QStringLiteral("错误"));
        return;
    }
    m_数据源2->redisplay();
    giveFocus();
}

void QueryWindow::hideQueryWindow()
{
    hideAndReturn();
}

void QueryWindow::hideEvent(QHideEvent *event)
{
    Window::hideEvent(event);
    m_missingReported = false;
}

} // namespace kv
