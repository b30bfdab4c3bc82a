/*
 * Builds the category window. A data source over the category table is shown in a grid on a
 * canvas, and two buttons are wired to the add and remove handlers below. Both handlers ask for
 * the settings right first and do nothing after its refusal message.
 */
#include "admin/categorywindow.h"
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

CategoryWindow::CategoryWindow(QWidget *owner)
    : Window(QStringLiteral("CategoryWindow"), QSize(580, 382), titledStyle(QStringLiteral("类别设置"), true), owner)
{
    place(closeBox(), QStringLiteral("图形按钮1"), this, 553, 5, 21, 21);
    m_数据源1 = namedSource(namedDatabase("数据库提供者1", tables::categoryTable()), "数据源1", this);
    // Without settings rights the source refuses edits, so typing in the grid cannot change
    // categories; the button handlers check the same right again.
    m_数据源1->setReadOnly(!hasRights(session().rightsLevel));
    m_画板1 = new Canvas;
    place(m_画板1, QStringLiteral("画板1"), this, 24, 48, 234, 296);
    m_表格1 = new Grid;
    // The grid is placed relative to the canvas, at -2,-2 inside it, not relative to the window.
    place(m_表格1, QStringLiteral("表格1"), m_画板1, -2, -2, 232, 312);
    m_表格1->setSource(m_数据源1);
    m_表格1->horizontalHeader()->setStretchLastSection(true);
    m_按钮1 = new QPushButton(QStringLiteral("增加类别"));
    place(m_按钮1, QStringLiteral("按钮1"), this, 390, 337, 80, 20);
    m_按钮2 = new QPushButton(QStringLiteral("减少类别"));
    place(m_按钮2, QStringLiteral("按钮2"), this, 482, 337, 80, 20);
    connect(m_按钮1, &QPushButton::clicked, this, &CategoryWindow::addCategory);
    connect(m_按钮2, &QPushButton::clicked, this, &CategoryWindow::removeLastCategory);
}

void CategoryWindow::addCategory()
{
    if (!admin::settingsRightGranted())
        return;
    m_数据源1->appendRows(1);
    // Rows count from 1, so after the append rows() names the new blank row: 5 categories become
    // 6, and row 6 is scrolled into view.
    m_表格1->showCell(m_数据源1->rows());
}

void CategoryWindow::removeLastCategory()
{
    if (!admin::settingsRightGranted())
        return;
    // Takes the last category whatever row is selected in the grid.
    admin::removeLastRow(*m_数据源1);
}

void CategoryWindow::closeCategoryWindow()
{
    close();
}

} // namespace kv
