#include "admin/gui/inventorywindow.h"
#include "admin/masterdata.h"
#include "admin/gui/masterdatawindow.h"
#include "admin/gui/rightshandlers.h"
#include "admin/stocklist.h"
#include "admin/stocksync.h"
#include "data/session.h"
#include "data/tables.h"
#include "data/writefaults.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "platform/core/waitcursor.h"
#include "platform/gui/workdialog.h"
#include <QElapsedTimer>
#include <QPushButton>
#include <optional>

namespace kv {

namespace {

const QString syncWarning()
{
    return QStringLiteral(
        "本功能生产管理部门掌握的库存情况和实际库存相同步，在实际生产中，仓库的实际库存数字与生产管理部门掌握的库存数字"
        "有差异和延时，本功能确认后，所有本地库存情况将与远程或外部库存数据库同步。在确认前，应该到网络连接中确认数据库是否"
        "连接成功，否则当连接失败时，本地库存表将被清空！还要继续吗？");
}

} // namespace

InventoryWindow::InventoryWindow(QWidget *owner)
    : Window(QStringLiteral("InventoryWindow"), QSize(580, 382), titledStyle(QStringLiteral("库存管理"), false, true),
             owner)
{
    place(closeBox(), "图形按钮1", this, 554, 5, 21, 21);
    m_数据源1 = namedSource(namedDatabase("数据库提供者1", tables::stockTable()), "数据源1", this);
    m_数据源1->setReadOnly(!hasRights(session().rightsLevel));
    admin::sayRefusedEdits(*m_数据源1, this);
    // The fields that hold figures are shown right-aligned.
    for (int field : {tables::stockfield::quantity, tables::stockfield::price})
        m_数据源1->setColumnAlignment(field, Qt::AlignRight | Qt::AlignVCenter);
    // The external stock is read aside, read-only, by the synchronisation;
    // this provider never opens another installation's file for writing.
    m_数据库提供者2 = namedDatabase("数据库提供者2", QString());
    m_数据源2 = namedSource(m_数据库提供者2, "数据源2", this);
    m_数据源3 = namedSource(namedDatabase("数据库提供者3", tables::settingsRecord()), "数据源3", this);
    m_通用提供者1 = new GenericProvider;
    m_通用提供者1->setObjectName(QStringLiteral("通用提供者1"));
    m_数据源4 = namedSource(m_通用提供者1, "数据源4", this);

    m_表格1 = place(new Grid, "表格1", this, 16, 43, 550, 286);
    m_表格1->setSource(m_数据源1);
    // The stock-list sheet only feeds the print preview; its panel stays
    // hidden so it never covers the stock grid.
    m_画板1 = place(new Canvas, "画板1", this, 15, 41, 554, 291);
    m_表格2 = place(new Grid, "表格2", m_画板1, 47, 5, 96, 80);
    m_表格2->setSource(m_数据源4);
    m_画板1->hide();

    m_按钮3 = place(new QPushButton(QStringLiteral("同步库存")), "按钮3", this, 15, 346, 80, 20);
    m_按钮5 = place(new QPushButton(QStringLiteral("打印报表")), "按钮5", this, 104, 346, 80, 20);
    m_按钮4 = place(new QPushButton(QStringLiteral("插入原料")), "按钮4", this, 313, 346, 80, 20);
    m_按钮1 = place(new QPushButton(QStringLiteral("增加品种")), "按钮1", this, 400, 345, 80, 20);
    m_按钮2 = place(new QPushButton(QStringLiteral("删除品种")), "按钮2", this, 488, 345, 80, 20);

    connect(m_按钮1, &QPushButton::clicked, this, &InventoryWindow::addStockItem);
    connect(m_按钮2, &QPushButton::clicked, this, &InventoryWindow::deleteStockItem);
    connect(m_按钮4, &QPushButton::clicked, this, &InventoryWindow::insertStockRow);
    connect(m_按钮3, &QPushButton::clicked, this, &InventoryWindow::syncStock);
    connect(m_按钮5, &QPushButton::clicked, this, &InventoryWindow::printStockList);
    connect(this, &Window::shown, this, &InventoryWindow::checkStockReadable);
}

void InventoryWindow::checkStockReadable()
{
    auto *stock = m_数据源1->databaseProvider();
    // A table another program held when the window was made is tried again.
    if (!stock->isOpen())
        stock->setFileName(stock->fileName());
    if (const QString why = unreadableStockMessage(stock->failure()); !why.isEmpty())
        msg::info(why, QStringLiteral("错误"));
    else
        m_数据源1->redisplay(); // the grid counts the records again: a fault earlier left it empty

}

// Every new item is taken; removing takes the chosen row.
void InventoryWindow::addStockItem()
{
    admin::addRow(*m_表格1, admin::RowRules());
}

void InventoryWindow::deleteStockItem()
{
    admin::removeRow(*m_表格1, admin::RowRules());
}

void InventoryWindow::insertStockRow()
{
    if (!admin::settingsRightGranted())
        return;
    const int row = m_表格1->selectionFirstRow();
    if (!admin::insertBlankRow(*m_数据源1, row)) {
        msg::info(QStringLiteral("插入失败：%1，库存未改变！").arg(writeFaultWords(m_数据源1->table(), QStringLiteral("库存库"))),
                  QStringLiteral("错误"));
        return;
    }
    m_表格1->showCell(row);
}

void InventoryWindow::syncStock()
{
    if (!admin::settingsRightGranted())
        return;
    if (!msg::question(syncWarning(), QStringLiteral("警告")))
        return;
    const QString folder = m_数据源3->cell(1, tables::settingsfield::stockFolder);
    // The look into the stock folder may wait on a share that is slow to answer.
    const admin::SyncOutcome outcome = [&] {
        const WaitCursor busy;
        // The read runs aside; after a moment a dialog shows it is alive.
        std::optional<WorkDialog> working;
        QElapsedTimer waited;
        waited.start();
        admin::SyncWaits waits = m_syncWaits;
        waits.tick = [&] {
            if (!working && waited.elapsed() >= 300)
                working.emplace(QStringLiteral("正在读取外部库存库，请稍候……"), this);
            if (working)
                working->tick();
        };
        return admin::syncStock(m_数据源1->table(), folder, m_syncRowSeam, waits);
    }();
    switch (outcome) {
    case admin::SyncOutcome::Done:
        break;
    case admin::SyncOutcome::NotConnected:
        msg::info(QStringLiteral("数据库连接失败！"));
        break;
    case admin::SyncOutcome::OwnDataFolder:
        msg::info(admin::ownDataFolderText());
        break;
    case admin::SyncOutcome::NotStockTable:
        msg::info(admin::notStockTableText());
        break;
    case admin::SyncOutcome::SourceUnreadable:
        msg::info(QStringLiteral("同步失败：外部库存库无法读取，库存未改变！"), QStringLiteral("错误"));
        break;
    case admin::SyncOutcome::NoAnswer:
        msg::info(QStringLiteral("同步失败：外部库存库没有响应，库存未改变！"), QStringLiteral("错误"));
        break;
    case admin::SyncOutcome::TooManyRecords:
        msg::info(QStringLiteral("同步失败：外部库存库多于%1条记录，库存未改变！").arg(admin::stockSyncRecordLimit),
                  QStringLiteral("错误"));
        break;
    case admin::SyncOutcome::WriteFailed:
        msg::info(QStringLiteral("同步失败：本地%1，库存未改变！")
                      .arg(writeFaultWords(m_数据源1->table(), QStringLiteral("库存库"))),
                  QStringLiteral("错误"));
        break;
    }
}

void InventoryWindow::printStockList()
{
    // Loading replaces whatever the last print left, so rows never pile up.
    if (!m_数据源4->loadTemplate(tables::stockReportTemplate())) {
        msg::info(QStringLiteral("找不到表格模板!"), QStringLiteral("错误"));
        return;
    }
    admin::fillStockList(*m_数据源4, *m_数据源1);
    m_表格2->applyFormat();
    m_数据源4->printSettings().jobName = QStringLiteral("库存表");
    printPreview(*m_数据源4, this);
}

void InventoryWindow::hideInventoryWindow()
{
    hideAndReturn();
}

} // namespace kv
