#include "production/gui/productionorderwindow.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/gui/heldwait.h"
#include "platform/gui/messagebox.h"
#include "platform/core/paths.h"
#include "platform/gui/screen.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "platform/core/waitcursor.h"
#include "production/orderstore.h"
#include "production/serialnumber.h"
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

namespace kv {

namespace {

const QColor screenBackground() { return QColor(238, 245, 253); }

void templateMissing()
{
    msg::info(QStringLiteral("找不到表格模板!"), QStringLiteral("错误"));
}

} // namespace

ProductionOrderWindow::ProductionOrderWindow(QWidget *owner)
    : Window(QStringLiteral("ProductionOrderWindow"), QSize(800, 570), titledStyle(QStringLiteral("生产单"), false, true), owner)
{

    m_通用提供者1 = new GenericProvider;
    m_通用提供者1->setObjectName(QStringLiteral("通用提供者1"));
    m_数据源1 = namedSource(m_通用提供者1, "数据源1", this);
    m_数据库提供者1 = namedDatabase("数据库提供者1", QString());
    m_数据源2 = namedSource(m_数据库提供者1, "数据源2", this);
    m_数据库提供者2 = namedDatabase("数据库提供者2", tables::productionLineTable());
    m_数据源3 = namedSource(m_数据库提供者2, "数据源3", this);
    m_数据库提供者3 = namedDatabase("数据库提供者3", tables::settingsRecord());
    m_数据源4 = namedSource(m_数据库提供者3, "数据源4", this);
    m_数据库提供者4 = namedDatabase("数据库提供者4", tables::customerTable());
    m_数据源5 = namedSource(m_数据库提供者4, "数据源5", this);

    m_标签1 = place(new QLabel(QStringLiteral("当前生产流水号:")), "标签1", this, 26, 45, 88, 24);
    m_编辑框1 = place(new EditBox, "编辑框1", this, 119, 47, 181, 20);
    m_编辑框1->setReadOnly(true);
    m_编辑框1->setStyleSheet(QStringLiteral("background-color: rgb(236, 236, 236);"));
    m_按钮1 = place(new QPushButton(QStringLiteral("确认生产并保存单据资料")), "按钮1", this, 444, 47, 240, 20);
    m_按钮3 = place(new QPushButton(QStringLiteral("打印生产单")), "按钮3", this, 692, 47, 80, 20);
    place(closeBox(), "图形按钮1", this, 774, 5, 21, 21);

    m_画板1 = place(new Canvas, "画板1", this, 27, 86, 746, 465);
    m_表格2 = place(new Grid, "表格2", m_画板1, 0, 0, 200, 160);
    m_表格2->setSource(m_数据源3);
    m_表格2->hide();
    m_表格1 = place(new Grid, "表格1", m_画板1, 0, 0, 743, 464);
    m_表格1->setSource(m_数据源1);
    m_表格1->setDefaultBackground(screenBackground());

    connect(this, &Window::activated, this, [this] {
        fitToScreen(this);
        if (orderOutdated())
            fillProductionOrder();
        else
            renumberOrder();
    });
    connect(m_按钮1, &QPushButton::clicked, this, &ProductionOrderWindow::confirmProductionOrder);
    connect(m_按钮3, &QPushButton::clicked, this, &ProductionOrderWindow::printProductionOrder);
    connect(m_编辑框1, &EditBox::gotFocus, this, &ProductionOrderWindow::showSerialNumber);
    screen::centre(this);
}

bool ProductionOrderWindow::orderOutdated() const
{
    // Typed cells live until the order is confirmed or the window closes; a
    // new calculation, customer or supply date, or a new day, makes a new
    // order, so the sheet never mixes two hand-offs.
    const CalculationHandoff &now = session().handoff;
    if (!m_templateLoaded || !m_builtFrom || m_builtOn != QDate::currentDate())
        return true;
    const CalculationHandoff &was = *m_builtFrom;
    // The sheet shows the supply day, not its time.
    return was.calculationNumber != now.calculationNumber || was.formulaCode != now.formulaCode || was.formulaName != now.formulaName
        || was.specificationText != now.specificationText || was.processText != now.processText
        || was.productionQuantity != now.productionQuantity || was.orderDateText != now.orderDateText
        || was.customerName != now.customerName || was.supplyDate.date() != now.supplyDate.date();
}

void ProductionOrderWindow::hideEvent(QHideEvent *event)
{
    // A hidden order window shows no formula, so it holds none of its files:
    // the formula may be deleted or replaced before the next order; its next
    // showing builds the sheet anew. (A minimised one still shows it.)
    if (!event->spontaneous()) {
        m_数据库提供者1->setFileName(QString());
        m_builtFrom.reset();
    }
    Window::hideEvent(event);
}

void ProductionOrderWindow::fillProductionOrder()
{
    // The build throws away whatever the user typed.
    m_builtFrom.reset();
    m_templateLoaded = m_数据源1->loadTemplate(tables::orderTemplate());
    if (!m_templateLoaded) {
        templateMissing();
        return;
    }
    m_表格1->setCursor(1, 3);

    const QDate today = QDate::currentDate();
    readSerialNumber(today);
    m_编辑框1->setText(m_serial);

    // The lines are the calculation's rows, not the formula file's: the
    // file may have been edited, unlocked or deleted since.
    const CalculationHandoff &handoff = session().handoff;
    m_layout = production::fillOrderSheet(*m_数据源1, handoff, session().login, m_serial);
    m_表格1->applyFormat();
    // Applying the sheet's format puts the template's white back.
    m_表格1->setDefaultBackground(m_printed ? QColor(Qt::white) : screenBackground());
    m_builtFrom = handoff;
    m_builtOn = today;
}

void ProductionOrderWindow::readSerialNumber(const QDate &day)
{
    m_counter = production::counterForNextOrder(m_数据库提供者2->table(), m_数据库提供者3->table(), day);
    m_serial = production::serialNumber(m_数据源4->cell(1, tables::settingsfield::serialPrefix), day, m_counter);
}

void ProductionOrderWindow::renumberOrder()
{
    // The settings may have been changed (in the settings window, by a
    // restore) since the sheet was built: the order shows, and is stored
    // under, the number they give now, and the counter goes on from theirs.
    if (!m_templateLoaded || !m_builtFrom)
        return;
    const QString before = m_serial;
    readSerialNumber(m_builtOn);
    if (m_serial == before)
        return;
    production::putOrderSerial(*m_数据源1, m_layout, m_serial);
    m_编辑框1->setText(m_serial);
}

void ProductionOrderWindow::printSheet()
{
    m_printed = true;
    m_表格1->setDefaultBackground(Qt::white);
    m_数据源1->printSettings().jobName = production::orderJobName(*m_数据源1);
    printPreview(*m_数据源1, this);
}

void ProductionOrderWindow::printProductionOrder()
{
    printSheet();
}

void ProductionOrderWindow::confirmProductionOrder()
{
    // The grid holds no order of this activation: saving it would store an
    // old or empty sheet under a new number.
    if (!m_templateLoaded) {
        templateMissing();
        return;
    }
    // No lines (the formula was changed or removed since): no number is
    // used for an order that holds nothing.
    if (m_layout.lineCount() == 0) {
        msg::info(QStringLiteral("生产单没有原料，不能保存！"), QStringLiteral("错误"));
        return;
    }
    // A table another program holds is waited for once, with a sign of
    // life, and said if it stays held: each step of the save would wait on
    // it again, frozen.
    RecordTable *held = nullptr;
    if (waitWhileHeld({m_数据库提供者2->table(), m_数据库提供者3->table()}, this, &held)
        == RecordTable::WriteFault::Locked) {
        msg::info(QStringLiteral("生产单没有保存：%1正被其他程序使用，单据资料和流水号都未改变！").arg(tableName(held)),
                  QStringLiteral("错误"));
        return;
    }
    renumberOrder();
    if (!saveProductionLines())
        return;
    hideProductionOrder();
}

bool ProductionOrderWindow::saveProductionLines()
{
    Session &s = session();
    // The lines the sheet was filled with.
    const QVector<production::FieldTexts> records =
        production::orderRecords(*m_数据源1, m_layout, m_serial, s.handoff.productionQuantity,
                                 s.login.weightUnit, QDate::currentDate());
    QString error;
    // The first save into a table of years of orders makes its serial index.
    const bool saved = [&] {
        const WaitCursor busy;
        return production::saveOrder(m_数据库提供者2->table(), m_数据库提供者3->table(), records,
                                      production::nextCounter(m_counter), &error, m_saveFault);
    }();
    if (!saved) {
        qWarning("production order %s not saved: %s", qPrintable(m_serial), qPrintable(error));
        const RecordTable *lines = m_数据库提供者2->table();
        msg::info(lines && lines->lastWriteFault() == RecordTable::WriteFault::DiskFull
                      ? QStringLiteral("生产单没有保存：磁盘已满，单据资料和流水号都未改变！")
                      : QStringLiteral("生产单没有保存，单据资料和流水号都未改变！"),
                  QStringLiteral("错误"));
        return false;
    }
    s.handoff.customerName = production::orderCustomer(*m_数据源1);
    // Everything is stored before the preview opens, so a rebuild when it
    // closes cannot change what was saved.
    printSheet();
    return true;
}

void ProductionOrderWindow::hideProductionOrder()
{
    hideAndReturn();
}

void ProductionOrderWindow::showSerialNumber()
{
    m_编辑框1->setText(m_serial);
}

} // namespace kv
