// Adding formulas (AddFormulaWindow) and copying one under a new code
// (SaveFormulaAsDialog), driven through their units: what reaches the
// catalogue and the data folder, and what is refused without a trace.
#include "admin/gui/masterdatawindow.h"
#include "data/foldernames.h"
#include "formulas/gui/addformulawindow.h"
#include "formulas/gui/saveformulaasdialog.h"
#include "testsupport.h"
#include "workbenchfixture.h"
#include <QCryptographicHash>
#include <QDirIterator>
#include <QInputMethodEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <algorithm>

using namespace kv;
using namespace kvtest;

namespace {

// Every file of the data folder with a hash of its content.
QMap<QString, QByteArray> folderState()
{
    // Databases are closed before hashing. Each snapshot is therefore taken with no table open,
    // and two snapshots compare equal when nothing was written in between.
    db::closeAll();
    QMap<QString, QByteArray> state;
    // Hidden files and subfolders are included. Each file is keyed by its bare name and hashed
    // with SHA-1; files that cannot be opened are left out.
    QDirIterator it(paths::resolve(QStringLiteral("lib")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            state.insert(it.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return state;
}

// Returns fields 1 to 6 of one catalogue record, numbered from 1. As textsLandInTheirFields shows,
// they are the category, the code, three texts and then the name. catalogRecord(catalogCount()) is
// the last record.
QStringList catalogRecord(int record)
{
    DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
    QStringList fields;
    for (int f = 1; f <= 6; ++f)
        fields.append(catalog.cell(record, f));
    return fields;
}

int catalogCount()
{
    return DataSource(new DatabaseProvider(tables::formulaCatalog())).rows();
}

// Shows and activates the window and returns the same pointer, so it can wrap a new expression in
// an initializer. An activation that times out only warns.
template <class W> W *shown(W *window)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("window not active");
    return window;
}

// Delivers the text as a user's input would. Only a QLineEdit is emptied first; a multi-line box
// gets the text added at its cursor. ASCII text such as "PF-7" goes in key by key, so length
// limits and other key handling apply, which byteLimits relies on. Any other text, such as "外墙漆",
// arrives as one commit.
void typeInto(QWidget *box, const QString &text)
{
    box->setFocus(Qt::MouseFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->clear();
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(box, text);
        return;
    }
    // Chinese arrives as an input method's commit, as from a person's IME.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

} // namespace

class TestNewFormula : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { startWorkbenchSession(); }
    // cleanup deletes both dialog kinds that are still open, so none carries into the next test.
    void cleanup() { deleteWindows(); }

    // Lists bound to the category table show its records as they are now: a
    // category added in 类别设置 while 添加配方 and the main window are open
    // shows in both lists by its name as soon as it is typed, never as an
    // empty line, and the new formula is filed under it.
    void categoryAddedElsewhereShowsByName()
    {
        DataFolder folder;
        MessageRecorder boxes;
        session().rightsLevel = RightsLevel::Administrator;
        Main m;
        QVERIFY(m.active);
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        AddFormulaUnits &u = w->units();
        CategoryWindow *categories = shown(new CategoryWindow);
        Grid *grid = categories->findChild<Grid *>(QStringLiteral("表格1"));
        // 按钮1 adds a row, and the grid's cursor must land on it: the last row, numbered from 1
        // like the table's rows.
        QVERIFY(clickUnit(categories->findChild<QPushButton *>(QStringLiteral("按钮1"))));
        const int added = categories->categories()->rows();
        QCOMPARE(grid->cursorRow(), added);
        // The key 'N' opens the cell editor with that letter, and the key clicks after it complete
        // "NEW-CAT" in the editor that took the focus.
        QTest::keyClick(grid, 'N');
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClicks(editor, QStringLiteral("EW-CAT"));
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_COMPARE polls because the edited text may reach the table only after Return has
        // been handled.
        QTRY_COMPARE(categories->categories()->cell(added, 1), QStringLiteral("NEW-CAT"));
        // The category window is deleted before the lists are read, so the lists must already hold
        // the new category without it.
        delete categories;

        for (ComboBox *list : {u.类别组合, m.u().类别组合框}) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            // An empty item would be the new category shown as a blank line; on failure the joined
            // items are printed.
            QVERIFY2(!items.contains(QString()), qPrintable(items.join(u',')));
            QCOMPARE(items.last(), QStringLiteral("NEW-CAT"));
        }
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        u.类别组合->setCurrentIndex(u.类别组合->count() - 1);
        typeInto(u.编辑框1, QStringLiteral("PF-7"));
        QVERIFY(clickUnit(u.按钮1));
        // The new formula is the last catalogue record and carries the new category in field 1.
        QCOMPARE(catalogRecord(catalogCount()).mid(0, 2), (QStringList{QStringLiteral("NEW-CAT"), QStringLiteral("PF-7")}));
        QVERIFY(boxes.shown.isEmpty());
        delete w;
    }

    // "继续添加" twice with one code: the second is refused; one record and
    // one blank row stand.
    void continueAddTwiceWithOneCode()
    {
        DataFolder folder;
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        AddFormulaUnits &u = w->units();
        QCOMPARE(u.类别组合->currentText(), QStringLiteral("我的配方"));
        MessageRecorder boxes;
        for (int i = 0; i < 2; ++i) {
            typeInto(u.编辑框1, QStringLiteral("PF-9"));
            typeInto(u.编辑框5, QStringLiteral("外墙漆"));
            QVERIFY(clickUnit(u.按钮1));
            // These checks run after the first press only; the second press is the refused one.
            if (i == 0) {
                // Emptied for the next formula, the category kept, the code box focused.
                QVERIFY(u.编辑框1->text().isEmpty() && u.编辑框5->text().isEmpty());
                QCOMPARE(u.类别组合->currentText(), QStringLiteral("我的配方"));
                QVERIFY(u.编辑框1->hasFocus());
            }
        }
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("配方代号有重复！不能添加")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("信息："));
        QVERIFY(w);
        // The refused second press leaves the catalogue at one record.
        QCOMPARE(catalogCount(), 1);
        QCOMPARE(catalogRecord(1).mid(0, 2), (QStringList{QStringLiteral("我的配方"), QStringLiteral("PF-9")}));
        DataSource file(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-9"))));
        QCOMPARE(file.rows(), 1);
        // The new formula file holds exactly one row, and each of its ten fields is blank or "0".
        for (int c = 1; c <= 10; ++c)
            QCOMPARE(file.cell(1, c).trimmed().isEmpty() || file.cell(1, c) == QStringLiteral("0"), true);
    }

    // The rows cross both answers with both buttons, and none of the four combinations may write.
    void emptyCodeWritesNothing_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("button");
        QTest::newRow("OK, 继续添加") << true << QStringLiteral("按钮1");
        QTest::newRow("Cancel, 继续添加") << false << QStringLiteral("按钮1");
        QTest::newRow("OK, 确定") << true << QStringLiteral("按钮2");
        QTest::newRow("Cancel, 确定") << false << QStringLiteral("按钮2");
    }
    void emptyCodeWritesNothing()
    {
        QFETCH(bool, answer);
        QFETCH(QString, button);
        DataFolder folder;
        // The snapshot is taken before the window opens, so opening the window must not write
        // either.
        const auto before = folderState();
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        typeInto(w->units().编辑框5, QStringLiteral("无代号"));
        MessageRecorder boxes(answer);
        QVERIFY(clickUnit(w->findChild<QPushButton *>(button)));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("还没有输入配方名！")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误！"));
        // The refusal is shown as a box with Cancel, yet neither answer changes the folder.
        QVERIFY(boxes.shown.last().withCancel);
        QVERIFY(w);
        delete w;
        QCOMPARE(folderState(), before);
    }

    // The process box lies above the technical-standards box; each text lands in
    // its own field, and "确定" closes the window.
    void textsLandInTheirFields()
    {
        DataFolder folder;
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        AddFormulaUnits &u = w->units();
        typeInto(u.编辑框1, QStringLiteral("NQ-1"));
        typeInto(u.编辑框5, QStringLiteral("内墙乳胶漆"));
        typeInto(u.编辑框2, QStringLiteral("先低速后高速"));
        typeInto(u.编辑框3, QStringLiteral("细度≤40μm"));
        typeInto(u.编辑框4, QStringLiteral("冬季用"));
        MessageRecorder boxes;
        QVERIFY(clickUnit(u.按钮2));
        QVERIFY(boxes.shown.isEmpty());
        QTRY_VERIFY(!w);
        // The record's field order is category, code, 编辑框3 text, 编辑框2 text, 编辑框4 text, then 编辑框5
        // text. The default category 我的配方 is kept.
        QCOMPARE(catalogRecord(1), (QStringList{QStringLiteral("我的配方"), QStringLiteral("NQ-1"),
                                                QStringLiteral("细度≤40μm"), QStringLiteral("先低速后高速"),
                                                QStringLiteral("冬季用"), QStringLiteral("内墙乳胶漆")}));
    }

    // Tab walks the window's units in layout order and back; the two
    // multi-line boxes pass it on and keep their texts; Ctrl+Tab puts a tab
    // into them.
    void tabWalksTheWindow()
    {
        DataFolder folder;
        MessageRecorder boxes;
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        AddFormulaUnits &u = w->units();
        u.编辑框2->setPlainText(QStringLiteral("先低速后高速"));
        u.编辑框3->setPlainText(QStringLiteral("细度≤40μm"));
        // The focus starts on the category combo, the last unit of the cycle, so the forward walk
        // begins at 编辑框1.
        u.类别组合->setFocus(Qt::MouseFocusReason);
        const QStringList cycle{QStringLiteral("编辑框1"), QStringLiteral("编辑框5"), QStringLiteral("编辑框2"),
                                QStringLiteral("编辑框3"), QStringLiteral("编辑框4"), QStringLiteral("按钮1"),
                                QStringLiteral("按钮2"), QStringLiteral("按钮3"), QStringLiteral("类别组合")};
        // The backward walk from 类别组合 is the same list without its last entry, reversed, and then
        // 类别组合: 按钮3, 按钮2, 按钮1, 编辑框4 and so on down to 编辑框1.
        QCOMPARE(tabCycle(), cycle);
        QStringList back = cycle.mid(0, cycle.size() - 1);
        std::reverse(back.begin(), back.end());
        QCOMPARE(tabCycle(true), back << QStringLiteral("类别组合"));
        // The multi-line boxes still hold their texts, so Tab moved the focus without writing a
        // tab.
        QCOMPARE(u.编辑框2->toPlainText(), QStringLiteral("先低速后高速"));
        QCOMPARE(u.编辑框3->toPlainText(), QStringLiteral("细度≤40μm"));
        u.编辑框2->setFocus(Qt::MouseFocusReason);
        u.编辑框2->moveCursor(QTextCursor::End);
        // With the cursor at the end, Ctrl+Tab must add one tab character there, and the focus
        // must stay in the box.
        QTest::keyClick(u.编辑框2, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(u.编辑框2->toPlainText(), QStringLiteral("先低速后高速\t"));
        QVERIFY(u.编辑框2->hasFocus());
    }

    // The new record is the catalogue's last, so the main window lists it
    // first in its category at the next drop-down.
    void newCodeListedFirst()
    {
        DataFolder folder;
        // PF-1 exists before the main window is made, so PF-2 is the newer record.
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        m.unlock();
        MessageRecorder boxes;
        QVERIFY(clickUnit(m.u().按钮4));
        auto *w = loadedWindow<AddFormulaWindow>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        typeInto(w->units().编辑框1, QStringLiteral("PF-2"));
        QVERIFY(clickUnit(w->units().按钮2));
        QVERIFY(boxes.shown.isEmpty());
        m.settle();
        m.choose(QStringLiteral("PF-2"));
        // The newest record comes first: PF-2 before PF-1 in the drop-down.
        QCOMPARE(m.u().配方组合框->itemText(0), QStringLiteral("PF-2"));
        QCOMPARE(m.u().配方组合框->itemText(1), QStringLiteral("PF-1"));
        // The new formula shows one row, the blank row that a new formula file gets, as
        // continueAddTwiceWithOneCode checks.
        QCOMPARE(m.u().数据源3->rows(), 1);
    }

    // Codes that name no file of a formula of their own are refused by both
    // windows, and nothing in the data folder changes.
    void refusedCodes_data()
    {
        // Each of the fourteen cases runs against both windows, 28 rows in all. Unsafe codes
        // expect the file-name refusal titled 错误！. The other codes expect the window's duplicate
        // refusal titled 信息：, which is the only text that differs between the two windows. For
        // example, "copy Orphan" expects "配方代号不可重复！" followed by orphanNote.
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        const QString unsafe = QStringLiteral("配方代号不能用作文件名！");
        const QString error = QStringLiteral("错误！");
        const QString plain = QStringLiteral("信息：");
        const struct {
            const char *name;
            QString code;
            bool unsafe;
        } cases[] = {
            {"slash", QStringLiteral("a/b"), true},
            {"backslash", QStringLiteral("..\\x"), true},
            {"dots", QStringLiteral("a..b"), true},
            {"drive", QStringLiteral("c:x"), true},
            {"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), true},
            {"settings", QStringLiteral("设置"), false},
            {"masked copy in capitals", QStringLiteral("TEMP0000"), false},
            {"catalogue with extension", QStringLiteral("配方类别库.edb"), false},
            {"query results, missing", QStringLiteral("查询库"), false},
            {"users", QStringLiteral("用户设置"), false},
            {"order lines", QStringLiteral("生产单库"), false},
            {"template formula", QStringLiteral("化工小配方库"), false},
            {"other case of a formula", QStringLiteral("pf-1"), false},
            {"files without a record", QStringLiteral("Orphan"), false},
        };
        // Files that no record names are named in the refusal.
        const QString orphanNote = QStringLiteral("\n数据文件夹 lib 中已有这个代号的配方文件，配方库中却没有它的记录：\n"
                                                  "orphan.edb\norphan.edt\n请将这些文件移出数据文件夹后再使用这个代号。");
        for (bool copy : {false, true})
            for (const auto &c : cases)
                QTest::addRow("%s %s", copy ? "copy" : "add", c.name)
                    << copy << c.code
                    << (c.unsafe ? unsafe
                                 : QString::fromUtf8(copy ? "配方代号不可重复！" : "配方代号有重复！不能添加")
                                       + (c.code == QLatin1String("Orphan") ? orphanNote : QString()))
                    << (c.unsafe ? error : plain);
    }
    void refusedCodes()
    {
        QFETCH(bool, copy);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, title);
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        // Files named "orphan" are written without a catalogue record. The "Orphan" and "pf-1"
        // cases expect a code to be refused when it differs only in letter case from an existing
        // file or record.
        writeFormulaFile(QStringLiteral("orphan"), threeMaterials);
        // A system table is refused by its name even where its files are gone.
        db::closeAll();
        // The 查询库 files are removed after db::closeAll, and the "query results, missing" case
        // still expects that name to be refused.
        for (const char *ext : {".edb", ".edt"})
            QFile::remove(paths::resolve(QStringLiteral("lib/查询库") + QLatin1String(ext)));
        // The snapshot is taken after all the setup, so only the refused press could change it.
        const auto before = folderState();
        MessageRecorder boxes;
        if (copy) {
            // The copy dialog copies session().sourceFormulaCode, so that code is set before the
            // dialog is made.
            session().sourceFormulaCode = QStringLiteral("PF-1");
            QPointer<SaveFormulaAsDialog> d = shown(new SaveFormulaAsDialog);
            d->units().组合框1->setEditText(QStringLiteral("我的配方"));
            d->units().编辑框2->setText(code); // typing cannot enter NUL
            QVERIFY(clickUnit(d->units().按钮1));
            delete d;
        } else {
            QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
            // setText is used here as well, so both windows get exactly the same code, the NUL
            // case included.
            w->units().编辑框1->setText(code);
            QVERIFY(clickUnit(w->units().按钮2));
            // After a refusal the add window stays open.
            QVERIFY(w);
            delete w;
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastTitle(), title);
        QCOMPARE(folderState(), before);
    }

    void missingTemplateAddsNothing()
    {
        DataFolder folder;
        // With the template database gone, no formula file can be made. The refusal is titled 错误,
        // without the exclamation mark, and the folder must stay as it was.
        QVERIFY(QFile::remove(paths::resolveDatabase(tables::formulaTemplateDatabase())));
        const auto before = folderState();
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        typeInto(w->units().编辑框1, QStringLiteral("PF-3"));
        MessageRecorder boxes;
        QVERIFY(clickUnit(w->units().按钮2));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("配方文件建立失败！")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        QVERIFY(w);
        delete w;
        QCOMPARE(folderState(), before);
    }

    // The warning comes once per focus change the user makes: not again when
    // the focus returns as the message box closes.
    void categoryWarnedOncePerFocus()
    {
        DataFolder folder;
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        AddFormulaUnits &u = w->units();
        u.类别组合->setFocus(Qt::MouseFocusReason);
        // The category is emptied while it has the focus; the warning must come when the focus
        // leaves it.
        u.类别组合->clearEditText();
        MessageRecorder boxes;
        u.编辑框1->setFocus(Qt::MouseFocusReason);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("类别不能为空！")});
        // A box over the window takes the focus and gives it back.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // QTRY_VERIFY waits for the focus to come back to 编辑框1 after the window is activated
        // again, and that return must not warn.
        QTRY_VERIFY(u.编辑框1->hasFocus());
        QCOMPARE(boxes.shown.size(), 1);
        // The user moves on and comes back: a second warning.
        u.编辑框5->setFocus(Qt::MouseFocusReason);
        u.编辑框1->setFocus(Qt::MouseFocusReason);
        // A focus move that the test makes itself must warn a second time.
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("信息："));
    }

    // The copy takes the texts of the source code's last record, copies both
    // files and stays open; another copy of the same source follows.
    void copyFormula()
    {
        DataFolder folder;
        // Two records carry PF-1: 旧名 first, then 新名 under 其他. The copy must take the texts of the
        // second one, the last.
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials, QStringLiteral("旧名"));
        addCatalogRecord(QStringLiteral("其他"), QStringLiteral("PF-1"), QStringLiteral("新名"));
        session().sourceFormulaCode = QStringLiteral("PF-1");
        QPointer<SaveFormulaAsDialog> d = shown(new SaveFormulaAsDialog);
        SaveFormulaAsUnits &u = d->units();
        // The copy is filed under the category typed here, not under the source record's category.
        u.组合框1->setEditText(QStringLiteral("外墙"));
        MessageRecorder boxes;
        for (const QString &code : {QStringLiteral("PF-1b"), QStringLiteral("PF-1c")}) {
            typeInto(u.编辑框2, code);
            QVERIFY(clickUnit(u.按钮1));
        }
        // Each copy is reported once, and the dialog stays open for the next one.
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("配方复制成功！"), QStringLiteral("配方复制成功！")}));
        QVERIFY(d->isVisible());
        // Two records of PF-1 plus two copies make four records; the copies are records 3 and 4.
        QCOMPARE(catalogCount(), 4);
        const QStringList texts{QStringLiteral("新名 指标"), QStringLiteral("新名 工艺"), QStringLiteral("新名 说明"),
                                QStringLiteral("新名")};
        // Fields 3 to 6 of both copies must be the texts of the 新名 record.
        QCOMPARE(catalogRecord(3), QStringList({QStringLiteral("外墙"), QStringLiteral("PF-1b")}) + texts);
        QCOMPARE(catalogRecord(4), QStringList({QStringLiteral("外墙"), QStringLiteral("PF-1c")}) + texts);
        for (const QString &code : {QStringLiteral("PF-1b"), QStringLiteral("PF-1c")}) {
            DataSource copy(new DatabaseProvider(tables::formulaFile(code)));
            QCOMPARE(rowsOf(copy), threeMaterials);
        }
        // No .tmp file may be left in lib after the copies.
        QVERIFY(!QDir(paths::resolve(QStringLiteral("lib"))).entryList({QStringLiteral("*.tmp")}).size());
    }

    // Enter in a box of either dialog presses its default button: 另存配方
    // copies and stays open, 添加配方 adds and closes; Esc closes either.
    void enterPressesTheDefaultButton_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("box");
        QTest::newRow("另存配方, code box") << true << QStringLiteral("编辑框2");
        QTest::newRow("另存配方, category box") << true << QStringLiteral("组合框1");
        QTest::newRow("添加配方, code box") << false << QStringLiteral("编辑框1");
        QTest::newRow("添加配方, name box") << false << QStringLiteral("编辑框5");
        QTest::newRow("添加配方, category box") << false << QStringLiteral("类别组合");
    }
    void enterPressesTheDefaultButton()
    {
        QFETCH(bool, saveAs);
        QFETCH(QString, box);
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        session().sourceFormulaCode = QStringLiteral("PF-1");
        // Both dialogs are held through their common Window base, so one QPointer serves either
        // row.
        QPointer<Window> w = saveAs ? static_cast<Window *>(new SaveFormulaAsDialog) : new AddFormulaWindow;
        shown(w.data());
        // The code box has a different name in each dialog.
        auto *code = w->findChild<EditBox *>(saveAs ? QStringLiteral("编辑框2") : QStringLiteral("编辑框1"));
        typeInto(code, QStringLiteral("PF-2"));
        if (saveAs)
            w->findChild<ComboBox *>(QStringLiteral("组合框1"))->setEditText(QStringLiteral("我的配方"));
        MessageRecorder boxes;
        QWidget *focused = w->findChild<QWidget *>(box);
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key_Return);
        // Only the copy dialog reports; the add window closes without a box.
        QCOMPARE(boxes.texts(), saveAs ? QStringList{QStringLiteral("配方复制成功！")} : QStringList());
        // Record 1 is PF-1, so in both dialogs record 2 must be the new PF-2.
        QCOMPARE(catalogRecord(2).at(1), QStringLiteral("PF-2"));
        if (saveAs) {
            QVERIFY(w && w->isVisible());
            // Escape, sent to the focused unit, closes the copy dialog that stayed open.
            QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        }
        // The window counts as closed whether it was deleted or hidden.
        QVERIFY(!w || !w->isVisible());
    }

    void copyRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("title");
        const QString error = QStringLiteral("错误！");
        const QString plain = QStringLiteral("信息：");
        // The first row has a duplicate code and no category, yet only the duplicate refusal
        // appears, so the code is checked before the category. The source's own code counts as a
        // duplicate too, and an empty code is refused under 错误！ rather than 信息：.
        QTest::newRow("duplicate and no category") << QStringLiteral("PF-1") << QString()
                                                   << QStringList{QStringLiteral("配方代号不可重复！")} << plain;
        QTest::newRow("source code itself") << QStringLiteral("PF-1") << QStringLiteral("我的配方")
                                            << QStringList{QStringLiteral("配方代号不可重复！")} << plain;
        QTest::newRow("empty code") << QString() << QStringLiteral("我的配方")
                                    << QStringList{QStringLiteral("还没有输入配方名！")} << error;
        QTest::newRow("no category") << QStringLiteral("PF-5") << QString()
                                     << QStringList{QStringLiteral("配方类别未选择！")} << plain;
    }
    void copyRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, category);
        QFETCH(QStringList, texts);
        QFETCH(QString, title);
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        const auto before = folderState();
        session().sourceFormulaCode = QStringLiteral("PF-1");
        QPointer<SaveFormulaAsDialog> d = shown(new SaveFormulaAsDialog);
        d->units().组合框1->setEditText(category);
        d->units().编辑框2->setText(code);
        MessageRecorder boxes;
        QVERIFY(clickUnit(d->units().按钮1));
        QCOMPARE(boxes.texts(), texts);
        QCOMPARE(boxes.lastTitle(), title);
        delete d;
        // No refused copy may change the folder.
        QCOMPARE(folderState(), before);
    }

    // A source whose files are not whole. Without its record file nothing
    // is left (no record, no partial file) and the message names the file;
    // without its long-text file (files copied in from another
    // installation) the formula opens, so it copies, and the copy gets a
    // new one while the source is left as it was.
    void incompleteSource_data()
    {
        // "*" removes both files of PF-1, ".edb" removes only the record file and ".edt" only its
        // companion: the test removes each file unless the row names the other one.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        const QString failed = QStringLiteral("配方复制失败！\n找不到配方文件：lib\\PF-1.edb");
        QTest::newRow("both files") << QStringLiteral("*") << failed;
        QTest::newRow("record file") << QStringLiteral(".edb") << failed;
        QTest::newRow("long-text file") << QStringLiteral(".edt") << QStringLiteral("配方复制成功！");
    }
    void incompleteSource()
    {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        // The databases are closed before the source files are removed.
        db::closeAll();
        const QString edb = foldernames::formulaFilePath(QStringLiteral("PF-1"));
        if (missing != QStringLiteral(".edt"))
            QVERIFY(QFile::remove(edb));
        if (missing != QStringLiteral(".edb"))
            QVERIFY(QFile::remove(paths::companionOf(edb)));
        const auto before = folderState();
        session().sourceFormulaCode = QStringLiteral("PF-1");
        QPointer<SaveFormulaAsDialog> d = shown(new SaveFormulaAsDialog);
        d->units().组合框1->setEditText(QStringLiteral("我的配方"));
        d->units().编辑框2->setText(QStringLiteral("PF-2"));
        MessageRecorder boxes;
        QVERIFY(clickUnit(d->units().按钮1));
        QCOMPARE(boxes.texts(), QStringList{message});
        delete d;
        if (missing != QStringLiteral(".edt")) {
            // Both failing rows end here, with the title 错误 and the folder unchanged.
            QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
            QCOMPARE(folderState(), before);
            return;
        }
        // In the remaining row the copy must hold the three materials.
        QCOMPARE(rowsOf(DataSource(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-2"))))), threeMaterials);
        const QString copy = foldernames::formulaFilePath(QStringLiteral("PF-2"));
        // The copy's companion file must be a record database made for it, while the source's
        // companion stays missing.
        QVERIFY(RecordTable::isRecordDatabase(paths::companionOf(copy)));
        QVERIFY(!QFile::exists(paths::companionOf(edb)));
        // No kvstage entry may be left in lib after the copy.
        QCOMPARE(QDir(paths::resolve(QStringLiteral("lib"))).entryList({QStringLiteral("kvstage")}, QDir::AllEntries),
                 QStringList());
    }

    // A code no record carries (typed into the main window): its files are
    // copied and the copy's texts stay empty.
    void copyOfAnUncataloguedCode()
    {
        DataFolder folder;
        // The only catalogue record is for PF-1, so the source code "typed" has no record to take
        // texts from.
        addCatalogRecord(QStringLiteral("我的配方"), QStringLiteral("PF-1"));
        writeFormulaFile(QStringLiteral("typed"), threeMaterials);
        session().sourceFormulaCode = QStringLiteral("typed");
        QPointer<SaveFormulaAsDialog> d = shown(new SaveFormulaAsDialog);
        d->units().组合框1->setEditText(QStringLiteral("我的配方"));
        d->units().编辑框2->setText(QStringLiteral("PF-7"));
        MessageRecorder boxes;
        QVERIFY(clickUnit(d->units().按钮1));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("配方复制成功！")});
        // Record 2 is the copy: its category and code are set, and fields 3 to 6 are empty.
        QCOMPARE(catalogRecord(2), (QStringList{QStringLiteral("我的配方"), QStringLiteral("PF-7"), {}, {}, {}, {}}));
        QCOMPARE(rowsOf(DataSource(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-7"))))), threeMaterials);
    }

    void emptyCatalogueCopiesNothing()
    {
        DataFolder folder;
        // The source file exists but the catalogue holds no record at all. The press must show no
        // box and write nothing.
        writeFormulaFile(QStringLiteral("PF-1"), threeMaterials);
        const auto before = folderState();
        session().sourceFormulaCode = QStringLiteral("PF-1");
        QPointer<SaveFormulaAsDialog> d = shown(new SaveFormulaAsDialog);
        d->units().组合框1->setEditText(QStringLiteral("我的配方"));
        d->units().编辑框2->setText(QStringLiteral("PF-2"));
        MessageRecorder boxes;
        QVERIFY(clickUnit(d->units().按钮1));
        QVERIFY(boxes.shown.isEmpty());
        delete d;
        QCOMPARE(folderState(), before);
    }

    void byteLimits()
    {
        DataFolder folder;
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        // Fourteen characters go in and ten stay: the code box keeps at most 10 of these ASCII
        // characters, and the copy dialog's box keeps 30 of 40.
        typeInto(w->units().编辑框1, QStringLiteral("ABCDEFGHIJKLMN"));
        QCOMPARE(w->units().编辑框1->text(), QStringLiteral("ABCDEFGHIJ"));
        QPointer<SaveFormulaAsDialog> d = shown(new SaveFormulaAsDialog);
        typeInto(d->units().编辑框2, QString(40, QLatin1Char('x')));
        QCOMPARE(d->units().编辑框2->text(), QString(30, QLatin1Char('x')));
    }

    void escCloses()
    {
        DataFolder folder;
        QPointer<AddFormulaWindow> w = shown(new AddFormulaWindow);
        QTest::keyClick(w->units().编辑框5, Qt::Key_Escape);
        // QTRY_VERIFY polls until the QPointer is null, so Escape must delete the window, not only
        // hide it, and may do so after the key event returns.
        QTRY_VERIFY(!w);
        QPointer<SaveFormulaAsDialog> d = shown(new SaveFormulaAsDialog);
        QTest::keyClick(d->units().编辑框2, Qt::Key_Escape);
        QTRY_VERIFY(!d);
    }

private:
    // The windows are gathered into QPointers before any is deleted. A window deleted along with
    // another one is then null by its turn, and qDeleteAll's delete on null does nothing.
    static void deleteWindows()
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<AddFormulaWindow *>(w) || qobject_cast<SaveFormulaAsDialog *>(w))
                windows.append(w);
        qDeleteAll(windows);
    }
};

// QTEST_MAIN makes the QApplication and runs every test of TestNewFormula.
QTEST_MAIN(TestNewFormula)
#include "tst_newformula.moc"
