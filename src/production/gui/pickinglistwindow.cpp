#include "production/gui/pickinglistwindow.h"
#include "data/session.h"
#include "data/tables.h"
#include "data/writefaults.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/core/paths.h"
#include "platform/gui/screen.h"
#include "platform/gui/units.h"
#include "platform/gui/sheetprinter.h"
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>

namespace kv {

namespace {

const QColor screenBackground() { return QColor(238, 245, 253); }
// The sheet is shown smaller than its printed size, so its whole width fits.
constexpr double displayScale = 0.9;

} // namespace

PickingListWindow::PickingListWindow(DataSource *mainMaterials, QWidget *owner)
    : Window(QStringLiteral("PickingListWindow"), QSize(800, 570),
             titledStyle(QStringLiteral("领料单输出"), false, true), owner),
      m_mainMaterials(mainMaterials)
{
    move(50, 50);

    m_通用提供者1 = new GenericProvider;
    m_通用提供者1->setObjectName(QStringLiteral("通用提供者1"));
    m_数据源1 = namedSource(m_通用提供者1, "数据源1", this);
    m_数据库提供者1 = namedDatabase("数据库提供者1", QString());
    m_数据源4 = namedSource(m_数据库提供者1, "数据源4", this);
    m_数据库提供者2 = namedDatabase("数据库提供者2", tables::stockTable());
    m_数据源2 = namedSource(m_数据库提供者2, "数据源2", this);
    // Opened with the window like the other windows' settings providers;
    // nothing reads it here.
    m_数据库提供者3 = namedDatabase("数据库提供者3", tables::settingsRecord(), this);

    m_画板1 = place(new Canvas, "画板1", this, 22, 86, 757, 466);
    m_表格1 = place(new Grid, "表格1", m_画板1, 1, 1, 753, 464);
    m_表格1->setSource(m_数据源1);
    m_表格1->setDefaultBackground(screenBackground());
    m_按钮1 = place(new QPushButton(QStringLiteral("理论库存减少")), "按钮1", this, 553, 47, 144, 20);
    m_按钮3 = place(new QPushButton(QStringLiteral("打印领料单")), "按钮3", this, 697, 47, 80, 20);
    place(closeBox(), "图形按钮1", this, 775, 4, 21, 21);

    connect(this, &Window::shown, this, [this] {
        fitToScreen(this);
        fillPickingList();
    });
    connect(this, &Window::activated, this, &PickingListWindow::fillPickingList);
    connect(m_按钮3, &QPushButton::clicked, this, &PickingListWindow::printPickingList);
    connect(m_按钮1, &QPushButton::clicked, this, &PickingListWindow::deductStock);
}

void PickingListWindow::fillPickingList()
{
    if (!m_数据源1->loadTemplate(tables::pickingTemplate())) {
        // Showing and activating both fill: one message per showing is enough.
        if (!m_missingReported) {
            m_missingReported = true;
            msg::info(QStringLiteral("找不到表格模板!"), QStringLiteral("错误"));
        }
        return;
    }
    m_missingReported = false;
    const CalculationHandoff &handoff = session().handoff;
    m_数据库提供者1->setFileName(tables::formulaFile(handoff.formulaCode));
    if (formulaUnreadable())
        return;
    production::fillPickingSheet(*m_数据源1, handoff, session().login.weightUnit, *m_数据源4, m_mainMaterials.data(),
                                 QDate::currentDate());
    m_表格1->applyFormat();
    m_表格1->scaleSheet(displayScale);
    m_表格1->clearSelection(); // the cursor stays, without a highlighted title
    m_表格1->setDefaultBackground(m_printed ? QColor(Qt::white) : screenBackground());
}

bool PickingListWindow::formulaUnreadable()
{
    QString why;
    switch (m_数据库提供者1->failure()) {
    case RecordTable::OpenFailure::Locked:
        why = QStringLiteral("配方文件正被其他程序使用，领料单不能显示，请稍后再打开！");
        break;
    case RecordTable::OpenFailure::Damaged:
        why = QStringLiteral("配方文件已损坏，领料单不能显示！");
        break;
    case RecordTable::OpenFailure::None:
    case RecordTable::OpenFailure::Missing:
        m_unreadableReported = false;
        return false;
    }
    if (!m_unreadableReported) {
        m_unreadableReported = true;
        msg::info(why, QStringLiteral("错误"));
    }
    return true;
}

void PickingListWindow::printPickingList()
{
    // Fitted against the paper the preview prints on.
    QPrinter printer(QPrinter::HighResolution);
    production::setPickingPrintSettings(*m_数据源1, &printer);
    m_printed = true;
    m_表格1->setDefaultBackground(Qt::white);
    m_数据源1->printSettings().jobName = production::pickingJobName(*m_数据源1);
    printPreview(*m_数据源1, this);
}

void PickingListWindow::deductStock()
{
    // Without its template the sheet lists nothing: deducting would report
    // a deduction that never happened.
    if (m_missingReported) {
        msg::info(QStringLiteral("找不到表格模板!"), QStringLiteral("错误"));
        return;
    }
    // Lines that could not be read are not "no lines": nothing is deducted.
    // The file is tried again: a fault that lasts is said again.
    if (m_unreadableReported) {
        m_unreadableReported = false;
        fillPickingList();
        if (m_unreadableReported)
            return;
    }
    if (!production::deductStock(*m_数据源1, m_数据源4->rows(), m_数据库提供者2->table())) {
        msg::info(QStringLiteral("理论库存没有减少：%1，库存未改变！")
                      .arg(writeFaultWords(m_数据库提供者2->table(), QStringLiteral("库存库"))),
                  QStringLiteral("错误"));
        return;
    }
    msg::info(QStringLiteral("理论库存已减少！"));
}

void PickingListWindow::hidePickingList()
{
    hideAndReturn();
}

void PickingListWindow::hideEvent(QHideEvent *event)
{
    Window::hideEvent(event);
    m_missingReported = false;
}

} // namespace kv
