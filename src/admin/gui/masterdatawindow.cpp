/*
 * Holds the shared add and remove steps for tables edited in place in a grid, and the one window
 * class that uses them for both customers and categories. A Layout gives each subclass its table,
 * captions, geometry and RowRules. The constructor builds the source, canvas, grid and buttons
 * from the Layout, and the buttons call admin::addRow and admin::removeRow with the stored rules.
 * Each step asks for the settings right first, so a refused user changes nothing.
 */
#include "admin/gui/masterdatawindow.h"
#include "admin/masterdata.h"
#include "admin/gui/rightshandlers.h"
#include "data/session.h"
#include "data/tables.h"
#include "data/writefaults.h"
#include "platform/core/datasource.h"
#include "platform/gui/heldwait.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include <QHeaderView>
#include <QPushButton>

namespace kv {

namespace admin {

void addRow(Grid &grid, const RowRules &rules)
{
    if (!settingsRightGranted())
        return;
    // A rule may veto the new row; it reports its own reason, so nothing more is said here.
    if (rules.refuseNewRow && rules.refuseNewRow(*grid.source()))
        return;
    grid.appendShownRow();
}

void removeRow(Grid &grid, const RowRules &rules)
{
    if (!settingsRightGranted())
        return;
    DataSource &rows = *grid.source();
    // LastRow ignores the grid selection; ChosenRow deletes one row at the first selected row.
    if (rules.remove == RowRules::Remove::LastRow)
        removeLastRow(rows);
    else
        rows.deleteRows(grid.selectionFirstRow(), 1);
}

void sayRefusedEdits(DataSource &rows, QObject *context)
{
    // The lambda holds rows by reference, so the source must outlive the connection; tying it to
    // context drops the connection when context is destroyed.
    QObject::connect(&rows, &DataSource::userEditRefused, context, [&rows](int, int) {
        // A refusal reason from the source comes first; without one the loss is reported as a
        // failed write, worded from the table's state and its name.
        if (const QString why = rows.editRefusal(); !why.isEmpty()) {
            msg::info(why, QStringLiteral("错误"));
            return;
        }
        const RecordTable *table = rows.table();
        msg::info(QStringLiteral("修改没有保存：%1！").arg(writeFaultWords(table, tableName(table))),
                  QStringLiteral("错误"));
    });
}

} // namespace admin

namespace {

// A second blank customer is refused.
bool customerRowRefused(const DataSource &customers)
{
    // Serves as the customers' RowRules::refuseNewRow; it gives its own message, as addRow expects
    // of a refusing rule.
    if (!admin::customerRowPending(customers))
        return false;
    msg::info(QStringLiteral("已有新记录！"));
    return true;
}

} // namespace

MasterDataWindow::MasterDataWindow(const Layout &layout, QWidget *owner)
    : Window(layout.objectName, layout.size, titledStyle(layout.title, true), owner), m_rules(layout.rules)
{
    place(closeBox(), "图形按钮1", this, layout.closeBoxLeft, 5, 21, 21);
    m_数据源1 = namedSource(namedDatabase("数据库提供者1", layout.table), "数据源1", this);
    // Without settings rights the source is read-only, so direct cell edits are refused and then
    // reported by sayRefusedEdits.
    m_数据源1->setReadOnly(!hasRights(session().rightsLevel));
    admin::sayRefusedEdits(*m_数据源1, this);
    const QRect &c = layout.canvas, &g = layout.grid, &a = layout.addButton, &r = layout.removeButton;
    m_画板1 = place(new Canvas, "画板1", this, c.x(), c.y(), c.width(), c.height());
    m_表格1 = place(new Grid, "表格1", m_画板1, g.x(), g.y(), g.width(), g.height());
    m_表格1->setSource(m_数据源1);
    m_表格1->horizontalHeader()->setStretchLastSection(true);
    m_按钮1 = place(new QPushButton(layout.addCaption), "按钮1", this, a.x(), a.y(), a.width(), a.height());
    m_按钮2 = place(new QPushButton(layout.removeCaption), "按钮2", this, r.x(), r.y(), r.width(), r.height());
    connect(m_按钮1, &QPushButton::clicked, this, &MasterDataWindow::addRow);
    connect(m_按钮2, &QPushButton::clicked, this, &MasterDataWindow::removeRow);
}

void MasterDataWindow::addRow()
{
    admin::addRow(*m_表格1, m_rules);
}

void MasterDataWindow::removeRow()
{
    admin::removeRow(*m_表格1, m_rules);
}

CategoryWindow::CategoryWindow(QWidget *owner)
    : MasterDataWindow({QStringLiteral("CategoryWindow"), QStringLiteral("类别设置"), tables::categoryTable(),
                        QStringLiteral("增加类别"), QStringLiteral("减少类别"), QSize(580, 382), 553,
                        QRect(24, 48, 234, 296), QRect(-2, -2, 232, 312), QRect(390, 337, 80, 20),
                        QRect(482, 337, 80, 20), {nullptr, admin::RowRules::Remove::LastRow}},
                       owner)
{
}

CustomerWindow::CustomerWindow(QWidget *owner)
    : MasterDataWindow({QStringLiteral("CustomerWindow"), QStringLiteral("客户设置"), tables::customerTable(),
                        QStringLiteral("增加客户"), QStringLiteral("减少客户"), QSize(580, 382), 550,
                        QRect(12, 47, 557, 286), QRect(1, 1, 552, 280), QRect(390, 344, 80, 20),
                        QRect(488, 344, 80, 20), {customerRowRefused, admin::RowRules::Remove::ChosenRow}},
                       owner)
{
}

} // namespace kv
