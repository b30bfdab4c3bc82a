/*
 * Builds the stock-path dialog. On 确 定 it joins the computer name, drive and path into one stock
 * folder and writes it to the stockFolder field of row 1 of the settings record. 返 回 only closes.
 * Saving needs the settings right; without it settingsRightGranted() shows the message and the
 * dialog stays open.
 */
#include "admin/gui/stockpathdialog.h"
#include "admin/gui/rightshandlers.h"
#include "admin/stockpath.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include <QPushButton>

namespace kv {

StockPathDialog::StockPathDialog(QWidget *owner)
    : Window(QStringLiteral("StockPathDialog"), QSize(402, 216), Style::framedDialog(), owner)
{
    setWindowTitle(QStringLiteral("库存数据路径设置"));
    m_数据源2 = namedSource(namedDatabase("数据库提供者2", tables::settingsRecord()), "数据源2", this);

    m_标签1 = place(new QLabel(QStringLiteral("路径计算机名：")), "标签1", this, 14, 26, 112, 20);
    m_编辑框1 = place(new EditBox, "编辑框1", this, 129, 26, 112, 20);
    m_标签2 = place(new QLabel(QStringLiteral("盘符名")), "标签2", this, 58, 64, 68, 20);
    m_组合框1 = place(new ComboBox, "组合框1", this, 130, 64, 56, 20);
    for (const char *drive : {"A", "C", "D", "E", "F", "G", "H", "I", "J"})
        m_组合框1->addItem(QString::fromLatin1(drive));
    // No drive is preselected, so currentText() stays empty until the user picks or types one.
    m_组合框1->setCurrentIndex(-1);
    m_组合框1->setEditText(QString());
    m_标签3 = place(new QLabel(QStringLiteral("路径")), "标签3", this, 70, 102, 56, 20);
    m_编辑框2 = place(new EditBox, "编辑框2", this, 130, 103, 238, 20);
    m_按钮1 = place(new QPushButton(QStringLiteral("确 定")), "按钮1", this, 229, 145, 60, 20);
    m_按钮2 = place(new QPushButton(QStringLiteral("返 回")), "按钮2", this, 308, 145, 60, 20);

    for (QLabel *caption : {m_标签1, m_标签2, m_标签3})
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    setDefaultButton(m_按钮1);
    connect(m_按钮1, &QPushButton::clicked, this, &StockPathDialog::saveStockPath);
    connect(m_按钮2, &QPushButton::clicked, this, &StockPathDialog::closeStockPathDialog);
}

void StockPathDialog::saveStockPath()
{
    if (!admin::settingsRightGranted())
        return;
    const QString folder = admin::stockFolderFromParts(m_编辑框1->text(), m_组合框1->currentText(), m_编辑框2->text());
    m_数据源2->setCell(1, tables::settingsfield::stockFolder, folder);
    close();
}

void StockPathDialog::closeStockPathDialog()
{
    close();
}

} // namespace kv
