/*
 * Builds the stock-path dialog, using a helper that places right-aligned captions. On 确 定 it
 * writes the folder built from the computer name, drive and path into the stockFolder field of row
 * 1 of the settings record. Saving needs the settings right. 返 回 closes the dialog, and so does a
 * successful save.
 */
#include "admin/stockpathdialog.h"
#include "admin/rightshandlers.h"
#include "admin/stockpath.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/datasource.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include <QPushButton>

namespace kv {

StockPathDialog::StockPathDialog(QWidget *owner)
    : Window(QStringLiteral("StockPathDialog"), QSize(402, 216), Style::framedDialog(), owner)
{
    setWindowTitle(QStringLiteral("库存数据路径设置"));
    m_数据源2 = namedSource(namedDatabase("数据库提供者2", tables::settingsRecord()), "数据源2", this);

    // Every caption is 20 high and right-aligned, so its text ends beside the box to its right.
    auto label = [this](const char *name, const char *text, int left, int top, int width) {
        auto *l = new QLabel(QString::fromUtf8(text));
        place(l, QString::fromUtf8(name), this, left, top, width, 20);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_标签1 = label("标签1", "路径计算机名：", 14, 26, 112);
    m_编辑框1 = new EditBox;
    place(m_编辑框1, QStringLiteral("编辑框1"), this, 129, 26, 112, 20);
    m_标签2 = label("标签2", "盘符名", 58, 64, 68);
    m_组合框1 = new ComboBox;
    place(m_组合框1, QStringLiteral("组合框1"), this, 130, 64, 56, 20);
    for (const char *drive : {"A", "C", "D", "E", "F", "G", "H", "I", "J"})
        m_组合框1->addItem(QString::fromLatin1(drive));
    // With index -1 and an empty edit text, the drive box starts blank, so currentText() is empty
    // until a drive is chosen or typed.
    m_组合框1->setCurrentIndex(-1);
    m_组合框1->setEditText(QString());
    m_标签3 = label("标签3", "路径", 70, 102, 56);
    m_编辑框2 = new EditBox;
    place(m_编辑框2, QStringLiteral("编辑框2"), this, 130, 103, 238, 20);
    m_按钮1 = new QPushButton(QStringLiteral("确 定"));
    place(m_按钮1, QStringLiteral("按钮1"), this, 229, 145, 60, 20);
    m_按钮2 = new QPushButton(QStringLiteral("返 回"));
    place(m_按钮2, QStringLiteral("按钮2"), this, 308, 145, 60, 20);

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
