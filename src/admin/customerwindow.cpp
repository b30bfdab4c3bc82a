/*
 * Builds the customer window. A source over the customer table, read-only without settings rights,
 * is bound to a grid inside a canvas, and two buttons are wired to add and delete. Adding is
 * refused while a new customer row is still pending, and deleting takes the first selected row.
 */
#include "admin/customerwindow.h"
#include "admin/masterdata.h"
#include "admin/rightshandlers.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/datasource.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include <QHeaderView>
#include <QPushButton>

namespace kv {

CustomerWindow::CustomerWindow(QWidget *owner)
    : Window(QStringLiteral("CustomerWindow"), QSize(580, 382), titledStyle(QStringLiteral("客户设置"), true), owner)
{
    place(closeBox(), QStringLiteral("图形按钮1"), this, 550, 5, 21, 21);
    m_数据源1 = namedSource(namedDatabase("数据库提供者1", tables::customerTable()), "数据源1", this);
    m_数据源1->setReadOnly(!hasRights(session().rightsLevel));
    m_画板1 = new Canvas;
    place(m_画板1, QStringLiteral("画板1"), this, 12, 47, 557, 286);
    m_表格1 = new Grid;
    place(m_表格1, QStringLiteral("表格1"), m_画板1, 1, 1, 552, 280);
    m_表格1->setSource(m_数据源1);
    m_表格1->horizontalHeader()->setStretchLastSection(true);
    m_按钮1 = new QPushButton(QStringLiteral("增加客户"));
    place(m_按钮1, QStringLiteral("按钮1"), this, 390, 344, 80, 20);
    m_按钮2 = new QPushButton(QStringLiteral("减少客户"));
    place(m_按钮2, QStringLiteral("按钮2"), this, 488, 344, 80, 20);
    connect(m_按钮1, &QPushButton::clicked, this, &CustomerWindow::addCustomer);
    connect(m_按钮2, &QPushButton::clicked, this, &CustomerWindow::deleteCustomer);
}

void CustomerWindow::addCustomer()
{
    if (!admin::settingsRightGranted())
        return;
    // Only one blank customer at a time: while one is pending the user is told, and no row is
    // appended.
    if (admin::customerRowPending(*m_数据源1)) {
        msg::info(QStringLiteral("已有新记录！"));
        return;
    }
    m_数据源1->appendRows(1);
    // Rows count from 1, so rows() after the append names the new row to scroll to.
    m_表格1->showCell(m_数据源1->rows());
}

void CustomerWindow::deleteCustomer()
{
    if (!admin::settingsRightGranted())
        return;
    // Deletes exactly one row, the first one selected in the grid.
    m_数据源1->deleteRows(m_表格1->selectionFirstRow(), 1);
}

void CustomerWindow::closeCustomerWindow()
{
    close();
}

} // namespace kv
