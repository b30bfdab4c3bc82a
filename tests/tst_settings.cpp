// The settings window: its page tree and the rights on each page and action,
// the users grid (hashed, masked passwords; the administrator's row), the
// initial settings, and the stock folder with its two tests.
#include "admin/gui/masterdatawindow.h"
#include "admin/gui/inventorywindow.h"
#include "admin/gui/settingswindow.h"
#include "admin/stockpath.h"
#include "admin/gui/stockpathdialog.h"
#include "admin/users.h"
#include "app/login.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/password.h"
#include "platform/core/recordstore.h"
#include "platform/gui/treeview.h"
#include "platform/gui/units.h"
#include "productionsupport.h"
#include "testsupport.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

using namespace kv;

namespace {

// Texts from UTF-8 literals (the tree builds without casts from char*).
QStringList strings(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out.append(QString::fromUtf8(s));
    return out;
}

// Looks a child up by its object name, converted from the UTF-8 literal; gives null when no child
// has that name or the child is not a T.
template <class T = QWidget> T *unit(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromUtf8(name));
}

QString setting(int field)
{
    // Settings are read from record 1 of the settings table, straight from the table rather than
    // through any window.
    return kvtest::openTable(tables::settingsRecord())->cell(1, field);
}

void setSetting(int field, const QString &text)
{
    // Writes record 1 of the settings table directly, so a window opened afterwards finds the
    // value already stored.
    kvtest::openTable(tables::settingsRecord())->setCell(1, field, text);
}

// Clicks a node of the page tree as a person does.
bool clickNode(SettingsWindow &w, int index)
{
    auto *tree = unit<TreeView>(&w, "树型框1");
    QTreeWidgetItem *item = tree->node(index);
    if (!item)
        return false;
    // Clicks at the centre of the node's rectangle in the viewport, so the tree's own click
    // handling runs; false when the index has no node, otherwise whatever clickUnit reports.
    return kvtest::clickUnit(tree->viewport(), tree->visualItemRect(item).center());
}

// Which of the three pages shows: 0 none, else 1..3.
int shownPage(SettingsWindow &w)
{
    // A second visible panel turns the result into -1 and keeps it there, so a check for one page
    // also catches two pages showing at once.
    int shown = 0;
    for (int i = 1; i <= 3; ++i)
        if (unit(&w, QStringLiteral("画板%1").arg(i).toUtf8().constData())->isVisible())
            shown = shown ? -1 : i;
    return shown;
}

// Closes the next modal window of type W as soon as it shows; records it.
template <class W> void closeWhenShown(QObject *context, bool *seen)
{
    // Polls on every pass of the event loop: while no W is loaded, the lambda arms itself again,
    // so it has to be armed before the call that opens the modal window, whose own event loop then
    // runs the timer.
    QTimer::singleShot(0, context, [context, seen] {
        if (W *w = loadedWindow<W>()) {
            *seen = true;
            w->close();
        } else {
            closeWhenShown<W>(context, seen);
        }
    });
}

void addUser(const QString &name, const QString &stored, const QString &rights)
{
    // Appends one record and fills name, stored password and rights as fields 1 to 3; the new
    // record is the last, so its number is the record count, e.g. 2 after the administrator's
    // record 1.
    auto t = kvtest::openTable(tables::userTable());
    t->appendRecords(1);
    const int r = t->recordCount();
    t->setCell(r, 1, name);
    t->setCell(r, 2, stored);
    t->setCell(r, 3, rights);
}

QString storedPassword(int record)
{
    // Field 2 as it lies in the table, the stored hash or text, not the mask the grid shows.
    return kvtest::openTable(tables::userTable())->cell(record, 2);
}

// Types into a cell of a grid through its editor and commits with Enter;
// returns what the editor showed when it opened (null when none opened).
QString typeIntoCell(Grid *grid, int row, int column, const QString &text)
{
    // Focus, cursor and edit open the grid's own delegate editor, so the grid's checks run on
    // commit just as they do for typing.
    grid->setFocus();
    grid->setCursor(row, column);
    grid->edit(grid->currentIndex());
    QLineEdit *editor = nullptr; // the open one, not one closed and awaiting deletion
    for (QLineEdit *e : grid->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    if (!editor)
        return {};
    // An editor that opens with no text still gives a non-null empty string, so only the no-editor
    // case returns a null string.
    const QString opened = editor->text().isNull() ? QStringLiteral("") : editor->text();
    // Selecting all before inserting replaces the cell's text; Enter then commits through the
    // delegate.
    editor->selectAll();
    editor->insert(text); // typed; QTest cannot key in Chinese characters
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the commit and any message it raises finish before the caller reads the table.
    QApplication::processEvents();
    return opened;
}

// Opens a cell's choice editor and picks an item from its list as the user
// does; gives the items offered (empty when no choice opened) and the one
// shown on opening.
QStringList chooseInCell(Grid *grid, int row, int column, const QString &item, QString *opened)
{
    grid->setFocus();
    grid->setCursor(row, column);
    grid->edit(grid->currentIndex());
    QComboBox *choice = nullptr;
    for (QComboBox *c : grid->findChildren<QComboBox *>())
        if (c->isVisible())
            choice = c;
    // An editable combo box counts as no choice: the result is empty and opened is left as it was.
    if (!choice || choice->isEditable())
        return {};
    *opened = choice->currentText();
    QStringList items;
    for (int i = 0; i < choice->count(); ++i)
        items.append(choice->itemText(i));
    // Picks the item in the opened list and presses Enter on it, as a user does, instead of
    // setting the combo box's index directly.
    choice->showPopup();
    choice->view()->setCurrentIndex(choice->model()->index(items.indexOf(item), 0));
    QTest::keyClick(choice->view(), Qt::Key_Return);
    QApplication::processEvents();
    return items;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test function starts with a fresh session, so a rights level set by the previous one
    // does not carry over.
    void init() { resetSession(); }
    void cleanup()
    {
        // Windows the code under test opened and kept are deleted here, so loadedWindow in the
        // next test does not find an old one.
        kvtest::deleteLoadedWindows();
    }

    // Checks the window as first shown: size, tree geometry, seven nodes with the root alone at
    // the top level, nothing current, no page shown, and the default field texts.
    void layout()
    {
        kvtest::DataFolder folder;
        session().rightsLevel = RightsLevel::Administrator;
        SettingsWindow w;
        w.show();
        QCOMPARE(w.size(), QSize(580, 382));
        auto *tree = unit<TreeView>(&w, "树型框1");
        QCOMPARE(tree->geometry(), QRect(16, 46, 128, 320));
        const QStringList texts = strings({"设置", "用户管理", "初始设置", "网络设置", "客户设置", "库存设置", "类别设置"});
        QCOMPARE(tree->nodeCount(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(tree->node(i)->text(0), texts[i]);
            // Level 1 the root, the pages one level below it.
            QCOMPARE(tree->node(i)->parent() == nullptr, i == 0);
        }
        // No node is current and no panel shows until the user clicks one.
        QCOMPARE(tree->currentIndex(), -1);
        QCOMPARE(shownPage(w), 0);
        QCOMPARE(unit<QPushButton>(&w, "按钮1")->text(), QStringLiteral("确认设置"));
        QCOMPARE(unit<QPushButton>(&w, "按钮4")->text(), QStringLiteral("确认路径"));
        QCOMPARE(unit<EditBox>(&w, "编辑框2")->text(), QStringLiteral("SCD-"));
        QCOMPARE(unit<EditBox>(&w, "编辑框5")->text(), QStringLiteral("000001"));
        QCOMPARE(unit<ComboBox>(&w, "组合框1")->count(), 8);
        QCOMPARE(unit<ComboBox>(&w, "组合框1")->currentText(), QStringLiteral("kg"));
    }

    // Each page and window of the tree for the administrator, a user with
    // rights and one without.
    void pagesByRights_data()
    {
        // Levels 1 and 2 get the same rows except node 1: level 1 sees page 1, level 2 stays on
        // page 0 with the users message; the root, node 0, shows no page for either.
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("page");       // the panel shown afterwards
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("window");  // the window it opens
        const QString none;
        const QString noUsers = QStringLiteral("只有管理员才能设置用户！");
        const QString noRights = QStringLiteral("无设置权限！");
        for (int rights : {1, 2}) {
            const QByteArray r = QByteArray::number(rights);
            QTest::newRow((r + " 设置").constData()) << rights << 0 << 0 << none << none;
            QTest::newRow((r + " 用户管理").constData()) << rights << 1 << (rights == 1 ? 1 : 0) << (rights == 1 ? none : noUsers)
                                          << none;
            QTest::newRow((r + " 初始设置").constData()) << rights << 2 << 2 << none << none;
            QTest::newRow((r + " 网络设置").constData()) << rights << 3 << 3 << none << none;
            QTest::newRow((r + " 客户设置").constData()) << rights << 4 << 0 << none << QStringLiteral("CustomerWindow");
            QTest::newRow((r + " 库存设置").constData()) << rights << 5 << 0 << none << QStringLiteral("InventoryWindow");
            QTest::newRow((r + " 类别设置").constData()) << rights << 6 << 0 << none << QStringLiteral("CategoryWindow");
        }
        // Level 0 is refused on every node from 1 to 6 with the same message and no page.
        for (int node = 1; node <= 6; ++node)
            QTest::newRow(QByteArray("0 node " + QByteArray::number(node)).constData()) << 0 << node << 0 << noRights << none;
    }
    void pagesByRights()
    {
        QFETCH(int, rights);
        QFETCH(int, node);
        QFETCH(int, page);
        QFETCH(QString, message);
        QFETCH(QString, window);
        kvtest::DataFolder folder(true);
        kvtest::MessageRecorder boxes;
        session().rightsLevel = RightsLevel(rights);
        SettingsWindow w;
        w.show();
        // The customer and category windows are modal, so their closers are armed before the
        // click, which returns only after they close.
        bool customers = false, categories = false;
        if (window == QStringLiteral("CustomerWindow"))
            closeWhenShown<CustomerWindow>(this, &customers);
        if (window == QStringLiteral("CategoryWindow"))
            closeWhenShown<CategoryWindow>(this, &categories);
        QVERIFY(clickNode(w, node));
        QCOMPARE(unit<TreeView>(&w, "树型框1")->currentIndex(), node);
        QCOMPARE(shownPage(w), page);
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(customers, window == QStringLiteral("CustomerWindow"));
        QCOMPARE(categories, window == QStringLiteral("CategoryWindow"));
        // The inventory window is not modal; the settings window keeps it as its child and hands
        // it out, null when this row opened none.
        InventoryWindow *inventory = w.inventoryWindow();
        QCOMPARE(inventory != nullptr, window == QStringLiteral("InventoryWindow"));
        if (inventory) {
            QVERIFY(inventory->isVisible());
            QCOMPARE(inventory->parentWidget(), &w);
            // Hidden by its close box and shown again with its cursor kept.
            inventory->findChild<Grid *>(QStringLiteral("表格1"))->setCursor(3, 2);
            QVERIFY(kvtest::clickUnit(inventory->closeBox()));
            QVERIFY(!inventory->isVisible());
            QVERIFY(clickNode(w, node));
            // The second click reuses the same inventory window rather than building a new one,
            // which is why the grid's cursor row 3 survives.
            QCOMPARE(w.inventoryWindow(), inventory);
            QVERIFY(inventory->isVisible());
            QCOMPARE(inventory->findChild<Grid *>(QStringLiteral("表格1"))->cursorRow(), 3);
        }
    }

    // The actions that change users or settings, by rights. Refusals change nothing.
    void actionsByRights_data()
    {
        // changed tells whether the action took effect; refusal rows expect the data as it was and
        // exactly one message.
        QTest::addColumn<int>("rights");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        const QString users = QStringLiteral("只有管理员才能设置用户！");
        const QString settings = QStringLiteral("只有管理员才能修改这里的设置！");
        QTest::newRow("1 add user") << 1 << QStringLiteral("addUser") << QString() << true;
        QTest::newRow("2 add user") << 2 << QStringLiteral("addUser") << users << false;
        QTest::newRow("0 add user") << 0 << QStringLiteral("addUser") << users << false;
        QTest::newRow("1 delete user") << 1 << QStringLiteral("deleteUser") << QString() << true;
        QTest::newRow("2 delete user") << 2 << QStringLiteral("deleteUser") << users << false;
        QTest::newRow("1 save settings") << 1 << QStringLiteral("saveSettings") << QStringLiteral("设置成功，请退出重新启动程序！") << true;
        QTest::newRow("2 save settings") << 2 << QStringLiteral("saveSettings") << settings << false;
        QTest::newRow("0 save settings") << 0 << QStringLiteral("saveSettings") << settings << false;
        QTest::newRow("1 stock path") << 1 << QStringLiteral("saveStockPath") << QString() << true;
        QTest::newRow("2 stock path") << 2 << QStringLiteral("saveStockPath") << QString() << true;
        QTest::newRow("0 stock path") << 0 << QStringLiteral("saveStockPath") << QStringLiteral("无设置权限！") << false;
        QTest::newRow("2 edit a password") << 2 << QStringLiteral("password") << QString() << false;
    }
    void actionsByRights()
    {
        QFETCH(int, rights);
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        // A second user makes record 2 for the delete and password rows; before keeps its stored
        // hash for comparison.
        addUser(QStringLiteral("张三"), password::hash(QStringLiteral("pw")), QStringLiteral("真"));
        session().rightsLevel = RightsLevel(rights);
        auto users = kvtest::openTable(tables::userTable());
        const QString before = users->cell(2, 2);
        SettingsWindow w;
        w.show();
        auto *grid = unit<Grid>(&w, "表格1");
        if (action == QStringLiteral("addUser")) {
            w.addUser();
            // Allowed, adding goes from 2 to 3 records; refused, it stays at 2.
            QCOMPARE(users->recordCount(), changed ? 3 : 2);
        } else if (action == QStringLiteral("deleteUser")) {
            // With the cursor on record 2, an allowed delete leaves only the administrator's
            // record.
            grid->setCursor(2, 1);
            w.deleteUser();
            QCOMPARE(users->recordCount(), changed ? 1 : 2);
        } else if (action == QStringLiteral("saveSettings")) {
            unit<EditBox>(&w, "编辑框2")->setText(QStringLiteral("NEW-"));
            w.saveSettings();
            // Field 1 holds the text of 编辑框2: SCD- by default, as layout shows, and NEW- once
            // saved.
            QCOMPARE(setting(1), changed ? QStringLiteral("NEW-") : QStringLiteral("SCD-"));
        } else if (action == QStringLiteral("saveStockPath")) {
            // The dialog is opened on its own, outside the settings window; drive D and path data
            // with no computer give D:\data\lib in field 7, while a refusal leaves it empty.
            auto *dialog = new StockPathDialog;
            dialog->show();
            unit<ComboBox>(dialog, "组合框1")->setEditText(QStringLiteral("D"));
            unit<EditBox>(dialog, "编辑框2")->setText(QStringLiteral("data"));
            QVERIFY(kvtest::clickUnit(unit(dialog, "按钮1")));
            QCOMPARE(setting(7), changed ? QStringLiteral("D:\\data\\lib") : QString());
            delete loadedWindow<StockPathDialog>();
        } else {
            // The grid shows only to the administrator; its data stays read-only for others.
            grid->setCursor(2, 2);
            QVERIFY(grid->source()->isReadOnly());
            QVERIFY(!grid->source()->setData(grid->currentIndex(), QStringLiteral("x"), Qt::EditRole));
            QCOMPARE(users->cell(2, 2), before);
        }
        // One check for every row: no box at all when message is empty, otherwise exactly that
        // one.
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A row added or inserted below or above the visible rows becomes the
    // current, selected row and is scrolled into view.
    void addedRowIsShown_data()
    {
        // Appended rows land at 41 after 40 rows; the insert with the cursor on row 30 puts the
        // new row at 30, above the old one.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("cursorRow"); // where the user put the cursor first
        QTest::addColumn<int>("shownRow");
        QTest::newRow("增加用户") << QStringLiteral("users") << QStringLiteral("按钮2") << 1 << 41;
        QTest::newRow("增加客户") << QStringLiteral("customers") << QStringLiteral("按钮1") << 1 << 41;
        QTest::newRow("增加类别") << QStringLiteral("categories") << QStringLiteral("按钮1") << 1 << 41;
        QTest::newRow("增加品种") << QStringLiteral("stock") << QStringLiteral("按钮1") << 1 << 41;
        QTest::newRow("插入原料") << QStringLiteral("stock") << QStringLiteral("按钮4") << 30 << 30;
    }
    void addedRowIsShown()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(int, cursorRow);
        QFETCH(int, shownRow);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        session().rightsLevel = RightsLevel::Administrator;
        std::unique_ptr<Window> w;
        if (window == QStringLiteral("users"))
            w = std::make_unique<SettingsWindow>();
        else if (window == QStringLiteral("customers"))
            w = std::make_unique<CustomerWindow>();
        else if (window == QStringLiteral("categories"))
            w = std::make_unique<CategoryWindow>();
        else
            w = std::make_unique<InventoryWindow>();
        w->show();
        // The users grid belongs to node 1's page, which is shown first.
        if (auto *settings = qobject_cast<SettingsWindow *>(w.get()))
            QVERIFY(clickNode(*settings, 1));
        auto *grid = unit<Grid>(w.get(), "表格1");
        DataSource *rows = grid->source();
        // Fills the grid up to 40 rows, each named in column 1, so an empty cell at shownRow can
        // only be the new row.
        const int start = rows->rows();
        rows->appendRows(40 - start);
        for (int r = start + 1; r <= 40; ++r)
            rows->setCell(r, 1, QStringLiteral("行%1").arg(r));
        grid->setCursor(cursorRow, 1);
        // Scrolling to the top first means the final check passes only if the click itself brings
        // the current row into view.
        grid->scrollToTop();
        QVERIFY(kvtest::clickUnit(unit(w.get(), button.toUtf8().constData())));
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(rows->rows(), 41);
        QCOMPARE(rows->cell(shownRow, 1), QString());
        QCOMPARE(grid->cursorRow(), shownRow);
        // Exactly one index is selected, the current one.
        QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
    }

    // A typed password is stored only as a hash that logs in; the grid shows
    // a mask and its editor opens empty.
    void typedPasswordIsHashed()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        session().rightsLevel = RightsLevel::Administrator;
        SettingsWindow w;
        w.show();
        QVERIFY(clickNode(w, 1));
        // 按钮2 adds a row, record 2 after the administrator's.
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮2")));
        auto *grid = unit<Grid>(&w, "表格1");
        QCOMPARE(grid->source()->rows(), 2);
        // The new row's cells open empty; its rights choice offers 真 and 假 and opens on 假.
        QCOMPARE(typeIntoCell(grid, 2, 1, QStringLiteral("李四")), QStringLiteral(""));
        QCOMPARE(typeIntoCell(grid, 2, 2, QStringLiteral("li4pw")), QStringLiteral(""));
        QString opened;
        QCOMPARE(chooseInCell(grid, 2, 3, QStringLiteral("真"), &opened), (QStringList{QStringLiteral("真"), QStringLiteral("假")}));
        QCOMPARE(opened, QStringLiteral("假"));
        QVERIFY(boxes.shown.isEmpty());

        const QString stored = storedPassword(2);
        // The stored field is a hash and holds no trace of the typed text.
        QVERIFY(password::isHashed(stored));
        QVERIFY(!stored.contains(QStringLiteral("li4pw")));
        // Model indexes count from 0, so row 1, column 1 is record 2's password field.
        const QModelIndex cell = grid->source()->index(1, 1);
        // No role the grid might show, copy or read aloud gives the hash text.
        for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::AccessibleTextRole})
            QVERIFY(!grid->source()->data(cell, role).toString().contains(QStringLiteral("argon2")));
        QCOMPARE(grid->source()->data(cell, Qt::DisplayRole).toString(), admin::passwordMask());
        // Re-opening the editor shows nothing of it; Ctrl+C copies the mask only.
        QCOMPARE(typeIntoCell(grid, 2, 2, QStringLiteral("li4new")), QStringLiteral(""));
        grid->setCursor(2, 2);
        QTest::keySequence(grid, QKeySequence::Copy);
        QVERIFY(!QGuiApplication::clipboard()->text().contains(QStringLiteral("argon2")));

        // A source of its own on the user table reads the stored data as the login does.
        DataSource users(new DatabaseProvider(tables::userTable()));
        // findLoginRecord gives the record number, or 0 when no user matches; the earlier password
        // no longer logs in.
        QCOMPARE(findLoginRecord(users, QStringLiteral("李四"), QStringLiteral("li4new")), 2);
        QCOMPARE(findLoginRecord(users, QStringLiteral("李四"), QStringLiteral("li4pw")), 0);
        // 真 in the rights field gives level 2.
        QCOMPARE(int(rightsFor(QStringLiteral("李四"), users.cell(2, 3))), 2);
    }

    // 权限 is chosen, 真 or 假, never typed: the choice opens at the stored
    // value and what is picked is stored and gives the rights at login.
    void rightsAreChosen_data()
    {
        // The choice opens at the stored value; 真 gives level 2 at login, 假 gives 0.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<int>("rightsLevel");
        QTest::newRow("假 to 真") << QStringLiteral("假") << QStringLiteral("真") << 2;
        QTest::newRow("真 to 假") << QStringLiteral("真") << QStringLiteral("假") << 0;
        QTest::newRow("真 kept") << QStringLiteral("真") << QStringLiteral("真") << 2;
    }
    void rightsAreChosen()
    {
        QFETCH(QString, before);
        QFETCH(QString, picked);
        QFETCH(int, rightsLevel);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        addUser(QStringLiteral("张三"), password::hash(QStringLiteral("pw")), before);
        session().rightsLevel = RightsLevel::Administrator;
        SettingsWindow w;
        w.show();
        QVERIFY(clickNode(w, 1));
        auto *grid = unit<Grid>(&w, "表格1");
        QString opened;
        QCOMPARE(chooseInCell(grid, 2, 3, picked, &opened), (QStringList{QStringLiteral("真"), QStringLiteral("假")}));
        QCOMPARE(opened, before);
        QVERIFY(boxes.shown.isEmpty());
        DataSource users(new DatabaseProvider(tables::userTable()));
        QCOMPARE(users.cell(2, 3), picked);
        QCOMPARE(int(rightsFor(QStringLiteral("张三"), users.cell(2, 3))), rightsLevel);
        // The administrator's rights open no choice at all.
        QCOMPARE(chooseInCell(grid, 1, 3, QStringLiteral("假"), &opened), QStringList());
    }

    void passwordRefusals_data()
    {
        // The limit counts characters, not bytes: nine Chinese characters are refused like nine
        // digits, while 密码123456 is eight characters and accepted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringLiteral("密码不能为空！");
        QTest::newRow("nine characters") << QStringLiteral("123456789") << QStringLiteral("密码最多8个字符！");
        QTest::newRow("nine Chinese characters") << QStringLiteral("一二三四五六七八九") << QStringLiteral("密码最多8个字符！");
        QTest::newRow("eight characters") << QStringLiteral("密码123456") << QString();
    }
    void passwordRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        session().rightsLevel = RightsLevel::Administrator;
        // The administrator's stored password from record 1, before typing; the refusal branch
        // checks that it still accepts admin.
        const QString before = storedPassword(1);
        SettingsWindow w;
        w.show();
        QVERIFY(clickNode(w, 1));
        auto *grid = unit<Grid>(&w, "表格1");
        // Even the administrator's own password cell opens empty.
        QCOMPARE(typeIntoCell(grid, 1, 2, typed), QStringLiteral(""));
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty()) {
            QVERIFY(password::verify(storedPassword(1), typed));
        } else {
            QCOMPARE(storedPassword(1), before);
            QVERIFY(password::verify(storedPassword(1), QStringLiteral("admin")));
        }
    }

    // The administrator's name and rights stay by every route; no other row
    // takes the administrator's name.
    void administratorRow()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        addUser(QStringLiteral("张三"), password::hash(QStringLiteral("pw")), QStringLiteral("假"));
        session().rightsLevel = RightsLevel::Administrator;
        SettingsWindow w;
        w.show();
        QVERIFY(clickNode(w, 1));
        auto *grid = unit<Grid>(&w, "表格1");
        DataSource *source = grid->source();
        auto users = kvtest::openTable(tables::userTable());

        // Keys: no editor opens on the name or the rights of row 1.
        for (int column : {1, 3}) {
            grid->setCursor(1, column);
            QTest::keyClicks(grid, QStringLiteral("x"));
            QTest::keyClick(grid, Qt::Key_F2);
            QVERIFY(!grid->findChild<QLineEdit *>() || !grid->findChild<QLineEdit *>()->isVisible());
        }
        // Tab from the password lands on the rights, which no key changes.
        grid->setCursor(1, 2);
        // Whether Tab, f and Return changed anything is checked at the end, together with the
        // paste and the model writes.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->cursorColumn(), 3);
        QTest::keyClicks(grid, QStringLiteral("f"));
        QTest::keyClick(grid, Qt::Key_Return);
        // Paste over the whole row, and a model write.
        QGuiApplication::clipboard()->setText(QStringLiteral("甲\tpw\t假"));
        grid->setCursor(1, 1);
        QTest::keySequence(grid, QKeySequence::Paste);
        // Direct model writes at 0-based row 0 are refused for the name and the rights columns
        // too.
        QVERIFY(!source->setData(source->index(0, 0), QStringLiteral("乙"), Qt::EditRole));
        QVERIFY(!source->setData(source->index(0, 2), QStringLiteral("假"), Qt::EditRole));
        QCOMPARE(users->cell(1, 1), QStringLiteral("管理员"));
        QCOMPARE(users->cell(1, 3), QStringLiteral("真"));
        QVERIFY(password::verify(users->cell(1, 2), QStringLiteral("admin")));

        // Another row may not be named 管理员, typed or pasted.
        typeIntoCell(grid, 2, 1, QStringLiteral("管理员"));
        QCOMPARE(boxes.lastText(), QStringLiteral("用户名“管理员”只属于管理员！"));
        QGuiApplication::clipboard()->setText(QStringLiteral("管理员"));
        grid->setCursor(2, 1);
        QTest::keySequence(grid, QKeySequence::Paste);
        QCOMPARE(users->cell(2, 1), QStringLiteral("张三"));

        // The mouse guard: a press while row 1's name or rights is selected
        // moves the cursor to the password.
        grid->setCursor(1, 3);
        w.guardAdministratorRow();
        QCOMPARE(grid->cursorColumn(), 2);

        grid->setCursor(1, 2);
        // Deleting record 1 is refused even from its password column; the count stays at 2.
        w.deleteUser();
        QCOMPARE(boxes.lastText(), QStringLiteral("管理员不能删除！"));
        QCOMPARE(users->recordCount(), 2);
    }

    void deleteUserAtCursor()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        // Records are 1 the administrator, then 乙, 丙, 丁 as 2 to 4; clicking 按钮3 with the cursor on
        // row 3 deletes 丙, leaving 丁 as record 3 of 3.
        for (const char *name : {"乙", "丙", "丁"})
            addUser(QString::fromUtf8(name), password::hash(QStringLiteral("pw")), QStringLiteral("假"));
        session().rightsLevel = RightsLevel::Administrator;
        SettingsWindow w;
        w.show();
        QVERIFY(clickNode(w, 1));
        unit<Grid>(&w, "表格1")->setCursor(3, 1);
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮3")));
        auto users = kvtest::openTable(tables::userTable());
        QCOMPARE(users->recordCount(), 3);
        QCOMPARE(users->cell(3, 1), QStringLiteral("丁"));
    }

    // A new row logs nobody in; a clear-text password from older data is
    // hashed at its user's next login.
    void loginRules()
    {
        kvtest::DataFolder folder;
        // Records 2 to 4: an empty row such as a new one is, a name with no password, and a
        // clear-text password.
        addUser(QString(), QString(), QStringLiteral("假"));
        addUser(QStringLiteral("王五"), QString(), QStringLiteral("真"));
        addUser(QStringLiteral("赵六"), QStringLiteral("old"), QStringLiteral("真"));
        DataSource users(new DatabaseProvider(tables::userTable()));
        // An empty name and password, or a name with an empty password, finds no record.
        QCOMPARE(findLoginRecord(users, QString(), QString()), 0);
        QCOMPARE(findLoginRecord(users, QStringLiteral("王五"), QString()), 0);
        const int record = findLoginRecord(users, QStringLiteral("赵六"), QStringLiteral("old"));
        QCOMPARE(record, 4);
        // After the upgrade the stored value is a hash that still accepts the same password.
        upgradeClearPassword(users, record, QStringLiteral("old"));
        QVERIFY(password::isHashed(storedPassword(4)));
        QCOMPARE(findLoginRecord(users, QStringLiteral("赵六"), QStringLiteral("old")), 4);
    }

    // The initial-settings page shows all four stored values whenever it is
    // shown, so saving keeps the counter the administrator sees.
    void savingKeepsStoredCounter()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        // The stored values differ from what layout shows on a fresh folder, so saving can be seen
        // to write back what was stored rather than defaults.
        setSetting(3, QStringLiteral("000123"));
        setSetting(4, QStringLiteral("公斤"));
        setSetting(8, QStringLiteral("3"));
        setSetting(1, QStringLiteral("PO-"));
        session().rightsLevel = RightsLevel::Administrator;
        SettingsWindow w;
        w.show();
        QVERIFY(clickNode(w, 2));
        QCOMPARE(unit<EditBox>(&w, "编辑框5")->text(), QStringLiteral("000123"));
        QCOMPARE(unit<ComboBox>(&w, "组合框1")->currentText(), QStringLiteral("公斤"));
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮1")));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("设置成功，请退出重新启动程序！")});
        QCOMPARE(setting(3), QStringLiteral("000123"));
        QCOMPARE(setting(4), QStringLiteral("公斤"));
        QCOMPARE(setting(8), QStringLiteral("3"));
        QCOMPARE(setting(1), QStringLiteral("PO-"));
        // A successful save hides page 2, so it is clicked again before the counter is changed.
        QVERIFY(!unit(&w, "画板2")->isVisible());
        // A changed counter is stored as typed.
        QVERIFY(clickNode(w, 2));
        unit<EditBox>(&w, "编辑框5")->setText(QStringLiteral("000500"));
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮1")));
        QCOMPARE(setting(3), QStringLiteral("000500"));
    }

    void stockPathForms_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        // How the user confirms: a click on 确 定, or Enter in a box (the default button).
        QTest::addColumn<QString>("confirm");
        // The rows show how the parts join: \\computer\drive\path\lib for a network folder,
        // drive:\path\lib with no computer, and with every part empty just :\\lib, since no empty
        // part is dropped.
        QTest::newRow("network") << QStringLiteral("PC1") << QStringLiteral("D") << QStringLiteral("data") << QStringLiteral("\\\\PC1\\D\\data\\lib") << QStringLiteral("编辑框2");
        QTest::newRow("local") << QStringLiteral("") << QStringLiteral("D") << QStringLiteral("data") << QStringLiteral("D:\\data\\lib") << QStringLiteral("按钮1");
        QTest::newRow("all empty") << QStringLiteral("") << QStringLiteral("") << QStringLiteral("") << QStringLiteral(":\\\\lib") << QStringLiteral("编辑框1");
    }
    void stockPathForms()
    {
        QFETCH(QString, computer);
        QFETCH(QString, drive);
        QFETCH(QString, path);
        QFETCH(QString, stored);
        QFETCH(QString, confirm);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        // This level may set the stock path, as actionsByRights also shows for level 2.
        session().rightsLevel = RightsLevel::WithRights;
        SettingsWindow w;
        w.show();
        QVERIFY(clickNode(w, 3));
        // With no folder stored yet the box shows only the database file name after a backslash;
        // after saving, the stored folder comes first.
        QCOMPARE(unit<EditBox>(&w, "编辑框4")->text(), QStringLiteral("\\库存库.edb"));
        // The dialog is modal, so it is filled in from a timer armed before the click that opens
        // it.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = loadedWindow<StockPathDialog>();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("库存数据路径设置"));
            unit<EditBox>(dialog, "编辑框1")->setText(computer);
            unit<ComboBox>(dialog, "组合框1")->setEditText(drive);
            unit<EditBox>(dialog, "编辑框2")->setText(path);
            QWidget *confirmBy = dialog->findChild<QWidget *>(confirm);
            if (qobject_cast<QPushButton *>(confirmBy)) {
                QVERIFY(kvtest::clickUnit(confirmBy));
            } else {
                // Enter in an edit box reaches the dialog's default button.
                confirmBy->setFocus(Qt::TabFocusReason);
                QTest::keyClick(confirmBy, Qt::Key_Return);
            }
        });
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮5")));
        QCOMPARE(setting(7), stored);
        QCOMPARE(unit<EditBox>(&w, "编辑框4")->text(), stored + QStringLiteral("\\库存库.edb"));
        // 返 回 stores nothing.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = loadedWindow<StockPathDialog>();
            QVERIFY(dialog);
            QCOMPARE(unit<EditBox>(dialog, "编辑框1")->text(), QString());
            unit<EditBox>(dialog, "编辑框2")->setText(QStringLiteral("other"));
            QVERIFY(kvtest::clickUnit(unit(dialog, "按钮2")));
        });
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮5")));
        QCOMPARE(setting(7), stored);
        QVERIFY(boxes.shown.isEmpty());
    }

    // The two tests look at the stored folder: set, reachable and holding
    // our stock database.
    void stockDatabaseTests_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tested");    // what 验证是否数据连接 says
        QTest::addColumn<QString>("confirmed"); // what 确认路径 says
        QTest::addColumn<bool>("panelHidden");
        const QString failed = QStringLiteral("数据库连接失败！"), wrong = QStringLiteral("路径错误！数据库未能找到！");
        QTest::newRow("our stock database") << QStringLiteral("good") << QStringLiteral("数据库找到！")
                                            << QStringLiteral("数据库连接成功！") << true;
        QTest::newRow("folder not set") << QStringLiteral("unset") << failed << wrong << false;
        QTest::newRow("missing folder") << QStringLiteral("missing") << failed << wrong << false;
        QTest::newRow("not a record database") << QStringLiteral("foreign") << failed << wrong << false;
        // A record database that is no stock table: the tests apply the
        // synchronisation's own rule and say what is wrong.
        QTest::newRow("record database of another kind")
            << QStringLiteral("customers") << admin::notStockTableText() << admin::notStockTableText() << false;
        // The synchronisation refuses this installation's own folder; the
        // tests say so in its words.
        QTest::newRow("this installation's own folder")
            << QStringLiteral("own") << admin::ownDataFolderText() << admin::ownDataFolderText() << false;
    }
    void stockDatabaseTests()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tested);
        QFETCH(QString, confirmed);
        QFETCH(bool, panelHidden);
        kvtest::DataFolder folder;
        // The stock folder is a lib folder in a separate temporary directory, filled by kind with
        // a stock table, a customer table, a plain file, or nothing.
        QTemporaryDir other;
        const QString lib = other.path() + QStringLiteral("/lib");
        QDir().mkpath(lib);
        if (kind == QStringLiteral("good"))
            QVERIFY(RecordTable::create(lib + QStringLiteral("/库存库.edb"), tables::stockFields()));
        if (kind == QStringLiteral("customers"))
            QVERIFY(RecordTable::create(lib + QStringLiteral("/库存库.edb"), tables::customerFields()));
        if (kind == QStringLiteral("foreign")) {
            QFile f(lib + QStringLiteral("/库存库.edb"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        // Every kind but unset stores a folder in field 7: a path that does not exist, the test
        // data folder's own lib, or the prepared one.
        if (kind != QStringLiteral("unset"))
            setSetting(7, kind == QStringLiteral("missing") ? other.path() + QStringLiteral("/nowhere/lib")
                          : kind == QStringLiteral("own")   ? folder.lib()
                                                            : lib);
        kvtest::MessageRecorder boxes;
        session().rightsLevel = RightsLevel::WithRights;
        SettingsWindow w;
        w.show();
        QVERIFY(clickNode(w, 3));
        // What is typed into the box does not count.
        unit<EditBox>(&w, "编辑框4")->setText(lib + QStringLiteral("/库存库.edb"));
        // 按钮6 runs the test and 按钮4 confirms; only the good kind hides page 3.
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮6")));
        QCOMPARE(boxes.lastText(), tested);
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮4")));
        QCOMPARE(boxes.lastText(), confirmed);
        QCOMPARE(unit(&w, "画板3")->isVisible(), !panelHidden);
    }

    // A share that does not answer counts as not found once the time is up.
    void hangingShareGivesUp()
    {
        // The probe blocks until release is set; the flag is shared so that it outlives this
        // function for the probe still waiting.
        auto release = std::make_shared<std::atomic<bool>>(false);
        const admin::FileProbe hangs = [release](const QString &) {
            while (!*release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return true;
        };
        // With 50 ms allowed, the call gives up and reports not found while the probe still waits;
        // setting release afterwards lets the probe finish.
        QVERIFY(!admin::stockDatabaseFound(QStringLiteral("\\\\PC9\\D\\data\\lib"), 50, hangs));
        *release = true;
        // This probe answers at once and accepts only a path ending in /库存库.edb, so found means
        // the function asked about that file in the given folder.
        QVERIFY(admin::stockDatabaseFound(QStringLiteral("\\\\PC9\\D\\data\\lib"), 5000,
                                          [](const QString &path) { return path.endsWith(QStringLiteral("/库存库.edb")); }));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
