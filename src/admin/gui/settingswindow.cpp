/*
 * Builds the settings window: a page tree with three overlapping panels (users, initial settings,
 * stock folder), one of which is shown per node, while the customer, stock and category nodes open
 * their own windows. Every node first needs the settings right. The users page and each user or
 * initial-settings change also need the administrator. Users are edited in place through
 * UserCellDelegate, which guards the administrator's row, masks passwords and checks each edit
 * with admin::userEditRefusal. Initial settings are copied from record 1 of the settings table on
 * each showing and written back in one transaction; the stock folder is only shown and tested
 * here.
 */
#include "admin/gui/settingswindow.h"
#include "admin/gui/masterdatawindow.h"
#include "admin/gui/inventorywindow.h"
#include "admin/gui/rightshandlers.h"
#include "admin/stockpath.h"
#include "admin/gui/stockpathdialog.h"
#include "admin/users.h"
#include "data/session.h"
#include "data/tables.h"
#include "data/writefaults.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/treeview.h"
#include "platform/gui/units.h"
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace kv {

namespace {

// These match the order of the nodes given to setNodes, with the root node at 0, which matches no
// page.
constexpr int usersPage = 1, initialPage = 2, networkPage = 3, customersPage = 4, stockPage = 5, categoriesPage = 6;

// A no-argument form of kv::isAdministrator that reads the current session's rights level.
bool isAdministrator() { return kv::isAdministrator(session().rightsLevel); }

// The users grid's editor: the password column opens empty, masked, and
// stores through the provider (which hashes); the administrator's name and
// rights open no editor at all. Refused texts are told and change nothing.
class UserCellDelegate : public QStyledItemDelegate {
public:
    // Keeps the users source to read current cells and to store passwords directly; the delegate
    // does not own it.
    UserCellDelegate(DataSource *users, QObject *parent) : QStyledItemDelegate(parent), m_users(users) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Model indices count from 0, the source's rows and fields from 1: index row 0, column 2
        // is record 1, field 3.
        const int row = index.row() + 1, column = index.column() + 1;
        // Row 1 holds the administrator, and only its password column gets an editor.
        if (row == 1 && column != tables::userfield::passwordHash)
            return nullptr;
        if (column == tables::userfield::rights) {
            // A flag: a choice of the two values, never free text.
            auto *choice = new QComboBox(parent);
            choice->addItems({QStringLiteral("真"), QStringLiteral("假")});
            // A pick is the edit: stored at once, as Enter stores a typed cell.
            auto *self = const_cast<UserCellDelegate *>(this);
            // activated fires only on a user's pick, not on the setCurrentIndex in setEditorData,
            // so opening the editor stores nothing.
            connect(choice, &QComboBox::activated, self, [self, choice] {
                Q_EMIT self->commitData(choice);
                Q_EMIT self->closeEditor(choice);
            });
            return choice;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && column == tables::userfield::passwordHash) {
            line->setEchoMode(QLineEdit::Password);
            line->setContextMenuPolicy(Qt::NoContextMenu);
        }
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *choice = qobject_cast<QComboBox *>(editor)) {
            // Index 0 is 真 and 1 is 假; any other stored text opens as 假.
            const bool granted = m_users->cell(index.row() + 1, index.column() + 1) == QStringLiteral("真");
            choice->setCurrentIndex(granted ? 0 : 1);
            return;
        }
        // The password editor always opens empty, because the cell holds a hash, not the text the
        // user typed.
        if (index.column() + 1 == tables::userfield::passwordHash) {
            if (auto *line = qobject_cast<QLineEdit *>(editor))
                line->clear();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        auto *choice = qobject_cast<QComboBox *>(editor);
        // Editors other than a line edit or a combo box store the default way, without the checks
        // below.
        if (!line && !choice)
            return QStyledItemDelegate::setModelData(editor, model, index);
        const int row = index.row() + 1, column = index.column() + 1;
        const QString text = line ? line->text() : choice->currentText();
        // An unchanged value is no edit, so leaving a cell as it was never brings up the rights
        // message; passwords skip this test since their editor opens empty.
        if (column != tables::userfield::passwordHash && text == m_users->cell(row, column))
            return; // left as it was
        // The rights check comes after the unchanged test, so a non-administrator who only opens
        // and leaves a cell is not told anything.
        if (!isAdministrator()) {
            msg::info(QStringLiteral("只有管理员才能设置用户！"));
            return;
        }
        // An empty refusal means the text is acceptable for that row and field; otherwise the
        // reason is shown and nothing is stored.
        const QString refusal = admin::userEditRefusal(row, column, text);
        if (!refusal.isEmpty()) {
            msg::info(refusal);
            return;
        }
        if (column == tables::userfield::passwordHash)
            m_users->setCell(row, column, text); // the mask on show must not hide an equal typed text
        else
            model->setData(index, text, Qt::EditRole);
    }

private:
    DataSource *m_users;
};

} // namespace

SettingsWindow::SettingsWindow(QWidget *owner)
    : Window(QStringLiteral("SettingsWindow"), QSize(580, 382), titledStyle(QStringLiteral("系统设置"), false, false),
             owner)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(220, 231, 252));
    setPalette(pal);
    place(closeBox(), "图形按钮1", this, 554, 4, 21, 21);

    m_树型框1 = place(new TreeView, "树型框1", this, 16, 46, 128, 320);
    // Level 1 is the root and level 2 its pages; this order fixes the page constants.
    m_树型框1->setNodes({{QStringLiteral("设置"), 1},
                         {QStringLiteral("用户管理"), 2},
                         {QStringLiteral("初始设置"), 2},
                         {QStringLiteral("网络设置"), 2},
                         {QStringLiteral("客户设置"), 2},
                         {QStringLiteral("库存设置"), 2},
                         {QStringLiteral("类别设置"), 2}});

    m_编辑框1 = place(new TextBox, "编辑框1", this, 160, 336, 312, 24);
    m_编辑框1->setPlainText(QStringLiteral("注意：在设置完毕正常使用后，不要随意修改系统设置！"));
    m_编辑框1->setReadOnly(true);
    m_编辑框1->setFrameShape(QFrame::NoFrame);
    m_编辑框1->setFocusPolicy(Qt::NoFocus);
    m_编辑框1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_编辑框1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_编辑框1->setStyleSheet(QStringLiteral("background: transparent; color: #8a1c1c;"));

    // ---- users page
    m_画板1 = place(new Canvas, "画板1", this, 161, 46, 399, 226);
    // The provider is made directly here, so it gets its object name afterwards.
    m_数据源1 = namedSource(new admin::UserProvider(tables::userTable()),
                            "数据源1", this);
    m_数据源1->provider()->setObjectName(QStringLiteral("数据库提供者1"));
    m_表格1 = place(new Grid, "表格1", m_画板1, 0, 0, 399, 178);
    m_表格1->setSource(m_数据源1);
    // Parented to the grid, so the delegate goes with it.
    m_表格1->setItemDelegate(new UserCellDelegate(m_数据源1, m_表格1));
    m_表格1->horizontalHeader()->setStretchLastSection(true);
    // The first two columns get fixed widths, and the last one stretches to fill the rest.
    m_表格1->setColumnWidth(0, 130);
    m_表格1->setColumnWidth(1, 150);
    m_按钮2 = place(new QPushButton(QStringLiteral("增加用户")), "按钮2", m_画板1, 76, 190, 80, 20);
    m_按钮3 = place(new QPushButton(QStringLiteral("删除用户")), "按钮3", m_画板1, 236, 190, 80, 20);

    // ---- initial settings page
    m_画板2 = place(new Canvas, "画板2", this, 161, 46, 400, 226);
    // This one settings record feeds the initial page and gives the stock folder used by the
    // network page and the path tests.
    m_数据源2 = namedSource(namedDatabase("数据库提供者2", tables::settingsRecord()), "数据源2", this);
    m_标签1 = place(new QLabel(QStringLiteral("设置报表统一重量单位")), "标签1", m_画板2, 8, 18, 150, 20);
    m_组合框1 = place(new ComboBox, "组合框1", m_画板2, 161, 18, 72, 20);
    m_组合框1->addItems({QStringLiteral("kg"), QStringLiteral("公斤"), QStringLiteral("千克"), QStringLiteral("克"),
                         QStringLiteral("吨"), QStringLiteral("斤"), QStringLiteral("两"), QStringLiteral("磅")});
    // With no current item the box shows the edit text, a default that loadInitialSettings
    // replaces each time the page is shown.
    m_组合框1->setCurrentIndex(-1);
    m_组合框1->setEditText(QStringLiteral("kg"));
    m_标签2 = place(new QLabel(QStringLiteral("设置重量单位精度")), "标签2", m_画板2, 8, 60, 150, 20);
    m_组合框2 = place(new ComboBox, "组合框2", m_画板2, 162, 60, 72, 20);
    m_组合框2->addItems({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    m_组合框2->setCurrentIndex(-1);
    m_组合框2->setEditText(QStringLiteral("2"));
    m_标签3 = place(new QLabel(QStringLiteral("流水号头项目设置")), "标签3", m_画板2, 8, 104, 150, 20);
    m_编辑框2 = place(new EditBox, "编辑框2", m_画板2, 162, 104, 76, 20);
    m_编辑框2->setMaxLength(8);
    m_编辑框2->setText(QStringLiteral("SCD-"));
    m_标签4 = place(new QLabel(QStringLiteral("最大索引项设置")), "标签4", m_画板2, 8, 151, 150, 20);
    m_编辑框3 = place(new EditBox, "编辑框3", m_画板2, 163, 151, 95, 20);
    m_编辑框3->setText(QStringLiteral("2000"));
    m_标签5 = place(new QLabel(QStringLiteral("累加号码头")), "标签5", m_画板2, 8, 194, 150, 20);
    m_编辑框5 = place(new EditBox, "编辑框5", m_画板2, 163, 194, 95, 20);
    m_编辑框5->setText(QStringLiteral("000001"));
    m_按钮1 = place(new QPushButton(QStringLiteral("确认设置")), "按钮1", m_画板2, 296, 188, 80, 20);

    // ---- network settings page
    m_画板3 = place(new Canvas, "画板3", this, 161, 46, 400, 162);
    m_标签8 = place(new QLabel(QStringLiteral("仓库数据路径")), "标签8", m_画板3, 14, 24, 80, 20);
    m_编辑框4 = place(new EditBox, "编辑框4", m_画板3, 97, 24, 283, 20);
    // The stored folder changes only through the path dialog; the box shows it.
    m_编辑框4->setReadOnly(true);
    m_标签6 = place(new QLabel(QStringLiteral("此路径用于局域网内多台电脑共用同一个库存数据库，设置后请勿随意更改。"
                                   "库存数据可以保存在本机，也可以放在网络共享文件夹中，或从移动磁盘读取。")),
                   "标签6", m_画板3, 21, 62, 363, 56);
    m_标签6->setWordWrap(true);
    m_标签6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_按钮6 = place(new QPushButton(QStringLiteral("验证是否数据连接")), "按钮6", m_画板3, 14, 129, 160, 20);
    m_按钮5 = place(new QPushButton(QStringLiteral("设置路径")), "按钮5", m_画板3, 223, 130, 80, 20);
    m_按钮4 = place(new QPushButton(QStringLiteral("确认路径")), "按钮4", m_画板3, 303, 130, 80, 20);

    // All three panels cover the same area and start hidden; selectSettingsPage shows one at a
    // time.
    for (QWidget *page : {static_cast<QWidget *>(m_画板1), static_cast<QWidget *>(m_画板2), static_cast<QWidget *>(m_画板3)})
        page->hide();
    // Only the administrator edits the users, whatever shows the grid.
    m_数据源1->setReadOnly(!isAdministrator());

    connect(m_树型框1, &TreeView::itemSelected, this, &SettingsWindow::selectSettingsPage);
    // A left press in the users grid runs guardAdministratorRow, which moves the cursor off the
    // administrator's name and rights.
    connect(m_表格1, &Grid::leftButtonDown, this, &SettingsWindow::guardAdministratorRow);
    connect(m_按钮2, &QPushButton::clicked, this, &SettingsWindow::addUser);
    connect(m_按钮3, &QPushButton::clicked, this, &SettingsWindow::deleteUser);
    connect(m_按钮1, &QPushButton::clicked, this, &SettingsWindow::saveSettings);
    // The path box is refreshed whenever it gets focus or its page redraws.
    connect(m_编辑框4, &EditBox::gotFocus, this, &SettingsWindow::showStockPath);
    connect(m_画板3, &Canvas::redraw, this, &SettingsWindow::showStockPath);
    connect(m_按钮6, &QPushButton::clicked, this, &SettingsWindow::testStockDatabase);
    connect(m_按钮5, &QPushButton::clicked, this, &SettingsWindow::browseStockPath);
    connect(m_按钮4, &QPushButton::clicked, this, &SettingsWindow::confirmStockPath);
    // Every connection from the close box to this window is removed first, so a click runs only
    // closeSettingsWindow.
    disconnect(closeBox(), nullptr, this, nullptr);
    connect(closeBox(), &QAbstractButton::clicked, this, &SettingsWindow::closeSettingsWindow);
}

void SettingsWindow::selectSettingsPage()
{
    // Every node needs the settings right, even the ones that open their own windows.
    if (!admin::settingsRightGranted())
        return;
    auto show = [this](QWidget *page) {
        for (QWidget *p : {static_cast<QWidget *>(m_画板1), static_cast<QWidget *>(m_画板2), static_cast<QWidget *>(m_画板3)})
            p->setVisible(p == page);
    };
    // The users page also needs the administrator; otherwise the panels stay as they were.
    if (m_树型框1->currentIndex() == usersPage) {
        if (!isAdministrator()) {
            msg::info(QStringLiteral("只有管理员才能设置用户！"));
            return;
        }
        show(m_画板1);
    } else if (m_树型框1->currentIndex() == initialPage) {
        show(m_画板2);
        // Loaded on every showing, so saving stores what the administrator sees.
        loadInitialSettings();
    } else if (m_树型框1->currentIndex() == networkPage) {
        show(m_画板3);
        // Shows the name for the stored folder as soon as the page appears.
        showStockPath();
    } else if (m_树型框1->currentIndex() == customersPage) {
        (new CustomerWindow)->loadModal();
    } else if (m_树型框1->currentIndex() == stockPage) {
        // While m_inventory is set, the stock window is brought back, restored if minimized and
        // raised, instead of a second one being made.
        if (m_inventory) {
            m_inventory->show();
            if (m_inventory->isMinimized())
                m_inventory->showNormal();
            m_inventory->raise();
            m_inventory->activateWindow();
        } else {
            // Parented to this window and given it as opener; unlike the modal customer and
            // category windows it is loaded modeless.
            m_inventory = new InventoryWindow(this);
            m_inventory->setOpener(this);
            m_inventory->loadModeless();
        }
    } else if (m_树型框1->currentIndex() == categoriesPage) {
        (new CategoryWindow)->loadModal();
    }
}

void SettingsWindow::guardAdministratorRow()
{
    // Row 1 is the administrator: a press on its name or rights cell is moved to its password
    // cell, the one field the delegate lets it edit.
    if (m_表格1->selectionFirstRow() == 1 && m_表格1->selectionFirstColumn() == tables::userfield::name)
        m_表格1->setCursor(1, tables::userfield::passwordHash);
    if (m_表格1->selectionFirstRow() == 1 && m_表格1->selectionFirstColumn() == tables::userfield::rights)
        m_表格1->setCursor(1, tables::userfield::passwordHash);
}

void SettingsWindow::addUser()
{
    if (!isAdministrator()) {
        msg::info(QStringLiteral("只有管理员才能设置用户！"));
        return;
    }
    // The new row is blank; the delegate checks each value typed into it.
    m_表格1->appendShownRow();
}

void SettingsWindow::deleteUser()
{
    if (!isAdministrator()) {
        msg::info(QStringLiteral("只有管理员才能设置用户！"));
        return;
    }
    const int r = m_表格1->selectionFirstRow();
    // Row 1 is the administrator and is never deleted; any other selected row is deleted on its
    // own.
    if (r == 1) {
        msg::info(QStringLiteral("管理员不能删除！"));
        return;
    }
    m_数据源1->deleteRows(r, 1);
}

void SettingsWindow::loadInitialSettings()
{
    // The settings table is read as a single record, row 1.
    m_组合框1->setEditText(m_数据源2->cell(1, tables::settingsfield::weightUnit));
    m_组合框2->setEditText(m_数据源2->cell(1, tables::settingsfield::decimalPlaces));
    m_编辑框2->setText(m_数据源2->cell(1, tables::settingsfield::serialPrefix));
    m_编辑框5->setText(m_数据源2->cell(1, tables::settingsfield::counter));
}

void SettingsWindow::saveSettings()
{
    if (!isAdministrator()) {
        msg::info(QStringLiteral("只有管理员才能修改这里的设置！"));
        return;
    }
    // The four writes share one transaction; a failed commit is reported with the table's fault
    // words, and the page stays shown.
    Transaction transaction(m_数据源2->table());
    m_数据源2->setCell(1, tables::settingsfield::weightUnit, m_组合框1->currentText());
    m_数据源2->setCell(1, tables::settingsfield::decimalPlaces, m_组合框2->currentText());
    m_数据源2->setCell(1, tables::settingsfield::serialPrefix, m_编辑框2->text());
    m_数据源2->setCell(1, tables::settingsfield::counter, m_编辑框5->text());
    if (!transaction.commit()) {
        msg::info(QStringLiteral("设置没有保存：%1！").arg(writeFaultWords(m_数据源2->table(), QStringLiteral("设置库"))),
                  QStringLiteral("错误"));
        return;
    }
    msg::info(QStringLiteral("设置成功，请退出重新启动程序！"));
    // Success hides the page; choosing the node again reloads the stored values.
    m_画板2->hide();
}

void SettingsWindow::showStockPath()
{
    // admin::stockDatabaseName turns the stored folder into the text the read-only box shows.
    const QString name = admin::stockDatabaseName(m_数据源2->cell(1, tables::settingsfield::stockFolder));
    // Set only when it differs, because this runs on every focus and redraw of the page.
    if (m_编辑框4->text() != name)
        m_编辑框4->setText(name);
}

namespace {

// The words for a stock folder that holds a file the synchronisation cannot
// use; both folder tests give them.
QString stockFolderRefusal(admin::StockFolderState state)
{
    // Only the three unusable states have words; Found and NotFound give an empty text, since each
    // caller words those itself.
    switch (state) {
    case admin::StockFolderState::OwnDataFolder:
        return admin::ownDataFolderText();
    case admin::StockFolderState::NotStockTable:
        return admin::notStockTableText();
    case admin::StockFolderState::Unreadable:
        return admin::unreadableStockText();
    case admin::StockFolderState::Found:
    case admin::StockFolderState::NotFound:
        break;
    }
    return {};
}

} // namespace

void SettingsWindow::testStockDatabase()
{
    // The stored folder is tested, not what the box may show.
    const auto state = admin::checkStockFolder(m_数据源2->cell(1, tables::settingsfield::stockFolder));
    // Found and NotFound get their own messages here; every other state uses the shared refusal
    // words.
    if (state == admin::StockFolderState::Found)
        msg::info(QStringLiteral("数据库找到！"));
    else if (state == admin::StockFolderState::NotFound)
        msg::info(QStringLiteral("数据库连接失败！"));
    else
        msg::info(stockFolderRefusal(state));
}

void SettingsWindow::confirmStockPath()
{
    // A folder the synchronisation cannot use keeps the panel up for another.
    const auto state = admin::checkStockFolder(m_数据源2->cell(1, tables::settingsfield::stockFolder));
    // Only a found database hides the panel; NotFound and the refusals leave it up.
    if (state == admin::StockFolderState::Found) {
        msg::info(QStringLiteral("数据库连接成功！"));
        m_画板3->hide();
    } else if (state == admin::StockFolderState::NotFound) {
        msg::info(QStringLiteral("路径错误！数据库未能找到！"));
    } else {
        msg::info(stockFolderRefusal(state));
    }
}

void SettingsWindow::browseStockPath()
{
    (new StockPathDialog)->loadModal();
    // Once the modal path dialog closes, the settings source is redisplayed, so showStockPath
    // reads any folder the dialog stored.
    m_数据源2->redisplay();
    showStockPath();
}

void SettingsWindow::closeSettingsWindow()
{
    close();
}

} // namespace kv

namespace kv {

InventoryWindow *SettingsWindow::inventoryWindow() const
{
    // Null until the stock page has first been chosen, since the window is made there.
    return m_inventory.data();
}

} // namespace kv
