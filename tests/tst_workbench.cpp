// The formula catalogue of the main window driven through its widgets:
// choosing a formula, the lock and its guards, the masked copy and deleting.
#include "data/foldernames.h"
#include "app/otherwindows.h"
#include "formulas/gui/addformulawindow.h"
#include "formulas/newformula.h"
#include "formulas/gui/saveformulaasdialog.h"
#include "production/gui/productionorderwindow.h"
#include "platform/core/recordnames.h"
#include "testsupport.h"
#include "upkeep/datacopies.h"
#include "workbenchfixture.h"
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCursor>
#include <QWindow>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

using namespace kv;
using namespace kvtest;

namespace {
// Whole contents of the file, or an empty array if it cannot be opened. Used to check that a fault
// left a formula file unchanged, byte for byte.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Damage that reading does not meet but the check before the first write
// does: a page the file counts that no tree uses.
bool addUnusedPage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // Reads the 100-byte SQLite header. Bytes 16 and 17 hold the page size, big-endian.
    const QByteArray header = f.read(100);
    const qint64 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
    // Example: a file of 12288 bytes with 4096-byte pages has 3 pages, so the new count is 4,
    // taking in the page appended below.
    const quint32 pages = quint32(f.size() / pageSize) + 1;
    const quint32 stored = qToBigEndian(pages);
    // Appends one zero-filled page, then writes the new count big-endian at offset 28, so the file
    // counts a page no tree uses. Returns false if the open, either seek or either write fails.
    return f.seek(f.size()) && f.write(QByteArray(pageSize, '\0')) == pageSize && f.seek(28)
           && f.write(reinterpret_cast<const char *>(&stored), 4) == 4;
}

// Every field of every catalogue record, read afresh from the file.
Rows catalogueAsStored(const QString &file = tables::formulaCatalog())
{
    // Reads through a fresh DataSource rather than the window's, so the rows are what the file
    // holds.
    return rowsOf(DataSource(new DatabaseProvider(file)), 6);
}

QStringList unitNames(const QString &names)
{
    // SkipEmptyParts drops the empty pieces that the trailing spaces of the joined strings would
    // leave.
    return names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// init starts a workbench session before every test function and data row. cleanup deletes
// leftover add and save-as windows and then every loaded window, so each run builds its own Main.
class TestWorkbench : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { startWorkbenchSession(); }
    void cleanup()
    {
        // These two window types are deleted by their type here; the rest go through
        // deleteLoadedWindows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<AddFormulaWindow *>(w) || qobject_cast<SaveFormulaAsDialog *>(w))
                delete w;
        kvtest::deleteLoadedWindows();
    }

    // A price typed into a cell whose editor is still open when the user
    // exits (the exit box, or a close request as Alt+F4 sends it) is stored
    // before the exit backup copies the formula, so the backup holds what
    // the user saw. A typed figure that cannot be stored refuses the exit:
    // the program stays with the edit open.
    void openEditorReachesTheExitBackup_data()
    {
        QTest::addColumn<bool>("closeRequest");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: the exit is refused
        // The first two rows differ only in how the exit is asked for. An empty stored value marks
        // the row whose exit must be refused.
        QTest::newRow("exit box") << false << u"99.5"_s << u"99.5"_s;
        QTest::newRow("close request") << true << u"99.5"_s << u"99.5"_s;
        // 3e308 cannot be stored as a price, so the exit has to stop with the edit still open.
        QTest::newRow("close request, price out of range") << true << u"3e308"_s << QString();
    }
    void openEditorReachesTheExitBackup()
    {
        QFETCH(bool, closeRequest);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        // A level with rights lets unlock succeed, so the grid shows the real file lib\PF-1 and
        // the typed value can reach it.
        session().rightsLevel = RightsLevel::WithRights;
        Main m;
        QVERIFY(m.active);
        m.choose(QStringLiteral("PF-1"));
        m.unlock();
        QCOMPARE(m.gridFile(), QStringLiteral("lib\\PF-1"));
        Grid *grid = m.u().表格1;
        grid->setFocus(Qt::MouseFocusReason);
        // The cell at row 1, column 2 is the one compared in the backup. The first typed key opens
        // its editor, which then holds focus for the rest of the text.
        grid->setCursor(1, 2);
        QTest::keyClick(grid, typed.at(0).toLatin1());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClicks(editor, typed.mid(1));

        kvtest::MessageRecorder boxes;
        // A close on the native window is how a close request arrives. Otherwise 图形按钮2 asks for
        // the exit.
        if (closeRequest)
            m.window->windowHandle()->close();
        else
            m.click(m.u().图形按钮2);
        const QString backup = folder.path() + QStringLiteral("/backup/PF-1.edb");
        if (stored.isEmpty()) {
            // Refused: two boxes, the last titled 错误. The window stays, no backup is written, the
            // editor stays on the same cell and the cell keeps its old value.
            QCOMPARE(boxes.shown.size(), 2);
            QCOMPARE(boxes.shown.last().title, QStringLiteral("错误"));
            QVERIFY(m.window->isVisible());
            QVERIFY(!QFile::exists(backup));
            QCOMPARE(grid->indexWidget(grid->currentIndex()), editor);
            QCOMPARE(m.u().数据源3->cell(1, 2), threeMaterials[0][1]);
            QTest::keyClick(editor, Qt::Key_Escape); // the user gives the edit up
            return;
        }
        // Accepted: the exit question and then the backup notice. The window hides and the backup
        // copy holds the typed price in that cell.
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("真的要退出吗？正常退出会自动备份数据库。"),
                                            QStringLiteral("数据库已安全备份！")}));
        QVERIFY(!m.window->isVisible());
        auto copy = RecordTable::open(backup);
        QVERIFY(copy);
        QCOMPARE(copy->cell(1, 2), stored);
    }

    // Twelve guarded units are tried at levels 0 and 2, making 24 rows. 按钮16's message differs
    // from the others by its last mark, and 组合框1 answers with a rights message instead of the lock
    // message.
    void lockGuards_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("message");
        const struct { const char *unit, *message; } guards[] = {
            {"按钮4", "配方库被锁定！"}, {"按钮13", "配方库被锁定！"}, {"按钮7", "配方库被锁定！"},
            {"按钮15", "配方库被锁定！"}, {"按钮19", "配方库被锁定！"}, {"按钮3", "配方库被锁定！"},
            {"按钮5", "配方库被锁定！"}, {"按钮18", "配方库被锁定！"}, {"按钮16", "配方库被锁定"},
            {"按钮17", "配方库被锁定！"}, {"组合框1", "没有更改配方的权限！"}, {"列表框1", "配方库被锁定！"},
        };
        for (int level : {0, 2})
            for (const auto &g : guards)
                QTest::addRow("level %d %s", level, g.unit) << level << QString::fromUtf8(g.unit) << QString::fromUtf8(g.message);
    }
    void lockGuards()
    {
        QFETCH(int, level);
        QFETCH(QString, unit);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        addStock(QStringLiteral("钛白粉"), QStringLiteral("500"), QStringLiteral("TB-101"), QStringLiteral("18.6"));
        // unlock is never called, so the library stays locked and every unit has to refuse,
        // whatever the level.
        session().rightsLevel = RightsLevel(level);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        m.u().表格1->setCursor(2, 1);
        // The grid's rows and file are captured before the action, to prove afterwards that the
        // refusal changed nothing.
        const Rows before = rowsOf(*m.u().数据源3);
        const QString file = m.gridFile();

        kvtest::MessageRecorder boxes;
        if (unit == QStringLiteral("组合框1")) {
            m.pick(m.u().组合框1, 0);
        } else if (unit == QStringLiteral("列表框1")) {
            // 列表框1 is in the panel that 按钮8 opens. A click on the centre of its first item meets
            // the guard.
            m.click(m.u().按钮8);
            ListBox *list = m.u().列表框1;
            QVERIFY(kvtest::clickUnit(list->viewport(), list->visualItemRect(list->item(0)).center()));
        } else {
            m.click(m.window->findChild<QPushButton *>(unit));
        }
        // After the refusal there is one box titled 信息：, the lock is still checked, the grid file,
        // rows and visibility are unchanged, the catalogue still has one record, the formula file
        // exists and no AddFormulaWindow is loaded.
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("信息："));
        QVERIFY(m.u().选择框1->isChecked());
        QCOMPARE(m.gridFile(), file);
        QCOMPARE(rowsOf(*m.u().数据源3), before);
        QVERIFY(m.u().表格1->isVisible());
        QCOMPARE(m.u().数据源2->rows(), 1);
        QVERIFY(QFile::exists(foldernames::formulaFilePath(QStringLiteral("PF-1"))));
        QVERIFY(!loadedWindow<AddFormulaWindow>());
    }

    void unlockNeedsRights_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("messages");
        // Level 0 is refused with a message, while levels 1 and 2 unlock silently.
        QTest::newRow("no rights") << 0 << QStringList{QStringLiteral("没有解除锁定的权限！")};
        QTest::newRow("administrator") << 1 << QStringList{};
        QTest::newRow("user with rights") << 2 << QStringList{};
    }
    void unlockNeedsRights()
    {
        QFETCH(int, level);
        QFETCH(QStringList, messages);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        session().rightsLevel = RightsLevel(level);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        kvtest::MessageRecorder boxes;
        // 选择框1 is the lock, checked while the library is locked. Clicking it asks to unlock.
        m.click(m.u().选择框1);
        QCOMPARE(boxes.texts(), messages);
        const bool unlocked = messages.isEmpty();
        QCOMPARE(m.u().选择框1->isChecked(), !unlocked);
        QCOMPARE(m.u().数据源3->isReadOnly(), !unlocked);
        // Unlocked, the grid shows the real file. Refused, it stays on the masked copy
        // lib\temp0000, which is read-only.
        QCOMPARE(m.gridFile(), unlocked ? QStringLiteral("lib\\PF-1") : QStringLiteral("lib\\temp0000"));
        if (unlocked)
            QCOMPARE(rowsOf(*m.u().数据源3), threeMaterials);
    }

    // A formula file that cannot be shown says why, when chosen and again
    // at each calculation, instead of judging the empty grid; the grid never
    // keeps the last formula's rows. Read-only and a full disk stand in
    // through SQLite's own limits, so the test does not depend on its user.
    void formulaFaultsSaid_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged file") << u"damaged"_s << u"配方文件已损坏，不能打开！"_s;
        QTest::newRow("held by another program") << u"locked"_s << u"配方文件正被其他程序使用，请稍后再选！"_s;
        QTest::newRow("damaged page") << u"damaged page"_s << u"配方文件已损坏，不能打开！"_s;
        QTest::newRow("data folder read-only") << u"readonly"_s << u"配方不能显示：数据目录不可写入！"_s;
        QTest::newRow("disk full") << u"full"_s << u"配方不能显示：磁盘已满！"_s;
    }
    void formulaFaultsSaid()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        // PF-0 is shown first with 3 rows, so a grid that kept the last formula's rows would show
        // 3, not 0.
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-0"), threeMaterials);
        // Enough rows that the masked copy must grow.
        Rows many;
        // 100 repeats of three materials give 300 rows for the masked copy to take.
        for (int i = 0; i < 100; ++i)
            many += threeMaterials;
        addCatalogRecord(QStringLiteral("我的配方"), QStringLiteral("PF-1"));
        const QString file = foldernames::formulaFilePath(QStringLiteral("PF-1"));
        QVERIFY(RecordTable::create(file, tables::formulaFields()));
        QVERIFY(RecordTable::open(file)->appendFilledRecords(many));
        // Taken before any fault, to prove that the faults which only block access leave the
        // file's bytes as they were.
        const QByteArray before = bytesOf(file);

        Main m;
        m.choose(QStringLiteral("PF-0"));
        QCOMPARE(m.u().数据源3->rows(), 3);
        sqlite3 *other = nullptr;
        std::optional<kvtest::ReadFault> pageDamage;
        std::shared_ptr<RecordTable> copy = RecordTable::open(paths::resolveDatabase(tables::maskedFormulaCopy()));
        if (fault == u"damaged"_s) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(100);
            // 4000 filler bytes written just after the 100-byte header overwrite the start of the
            // file's first page.
            f.write(QByteArray(4000, '\xA5'));
        } else if (fault == u"damaged page"_s) {
            // ReadFault makes the file read as damaged until end is called. ok confirms that the
            // fault took hold.
            pageDamage.emplace(file, kvtest::ReadFault::Damaged);
            QVERIFY(pageDamage->ok());
        } else if (fault == u"locked"_s) {
            // A second connection holding an exclusive transaction keeps the file locked until the
            // rollback below.
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else if (fault == u"readonly"_s) {
            // query_only on the masked copy's connection makes writes to it fail.
            QCOMPARE(sqlite3_exec(copy->connection(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            // A max_page_count of 2 keeps the masked copy from growing to hold the 300 rows.
            QCOMPARE(sqlite3_exec(copy->connection(), "PRAGMA max_page_count = 2", nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        kvtest::MessageRecorder boxes;
        m.choose(QStringLiteral("PF-1"));
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastTitle(), u"错误"_s);
        // The grid is emptied instead of keeping PF-0's three rows.
        QCOMPARE(m.u().数据源3->rows(), 0);
        // The calculations say the same, and nothing is opened again.
        m.click(m.u().按钮10);
        m.click(m.u().按钮6);
        QCOMPARE(boxes.texts(), QStringList(3, message));
        if (other) {
            // Releases the exclusive lock and closes the second connection, so nothing stays held
            // after the test.
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        if (pageDamage)
            pageDamage->end();
        // Only the two damage rows wrote into the formula file, so every other row must find it
        // byte for byte as before.
        if (fault != u"damaged"_s && fault != u"damaged page"_s)
            QCOMPARE(bytesOf(file), before);
    }

    // The stock panel says when the stock table is held or damaged instead
    // of opening on no stock; opened again once the fault ends, it lists it.
    void unreadableStockPanelSaid_data()
    {
        // The fault kind travels as an int in the data table and is cast back to ReadFault::Kind
        // in the test.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("held") << int(kvtest::ReadFault::Held) << u"库存库正被其他程序使用，库存不能显示，请稍后再打开！"_s;
        QTest::newRow("damaged page") << int(kvtest::ReadFault::Damaged) << u"库存库已损坏，库存不能显示！"_s;
    }
    void unreadableStockPanelSaid()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        const QString path = paths::resolveDatabase(tables::stockTable());
        {
            QVector<QStringList> stock;
            // 300 stock rows, so the reopened panel's row count shows the whole table was read.
            for (int i = 1; i <= 300; ++i)
                stock.append({u"原料%1"_s.arg(i)});
            QVERIFY(RecordTable::open(path)->appendFilledRecords(stock));
        }
        std::optional<kvtest::ReadFault> unreadable;
        unreadable.emplace(path, kvtest::ReadFault::Kind(fault));
        QVERIFY(unreadable->ok());
        Main m;
        kvtest::MessageRecorder boxes;
        m.click(m.u().按钮8);
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastTitle(), u"错误"_s);
        QVERIFY(!m.u().画板6->isVisible());
        // Ending the fault before the second click shows that the panel reads the table afresh
        // when opened again.
        unreadable.reset();
        m.click(m.u().按钮8);
        // Still only the first box: the second opening says nothing.
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(m.u().画板6->isVisible());
        QCOMPARE(m.u().数据源6->rows(), 300);
    }

    // A typed text the formula file refuses (here: a read-only file) is
    // said, not dropped silently; the cell keeps what the file holds.
    void refusedEditSaid()
    {
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        m.unlock();
        QCOMPARE(m.gridFile(), u"lib\\PF-1"_s);
        std::shared_ptr<RecordTable> table = RecordTable::open(foldernames::formulaFilePath(QStringLiteral("PF-1")));
        // query_only on this connection to PF-1's file makes the typed value fail to store.
        QCOMPARE(sqlite3_exec(table->connection(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        kvtest::MessageRecorder boxes;
        m.typeIntoCell(1, 3, u"55"_s);
        QCOMPARE(boxes.texts(), QStringList{u"修改没有保存：数据目录不可写入！"_s});
        QCOMPARE(boxes.lastTitle(), u"错误"_s);
        // The cell keeps the file's value, not the refused "55".
        QCOMPARE(m.u().数据源3->cell(1, 3), threeMaterials[0][2]);
        // Once the file takes writes again, the same typing is stored.
        sqlite3_exec(table->connection(), "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
        // With query_only off again, the same typing reaches the file and no new box appears.
        m.typeIntoCell(1, 3, u"55"_s);
        QCOMPARE(table->cell(1, 3), u"55"_s);
        QCOMPARE(boxes.texts().size(), 1);
    }

    // A formula file refused as damaged at the first write names the damage
    // at that refusal and at every one after it.
    void damagedFileNamedAtEveryRefusal()
    {
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        // The unused page goes unnoticed while reading, so choosing and unlocking still show the
        // rows. Each of the two edits is refused with the same damage message, two boxes for two
        // edits.
        QVERIFY(addUnusedPage(foldernames::formulaFilePath(QStringLiteral("PF-1"))));
        Main m;
        m.choose(QStringLiteral("PF-1"));
        m.unlock();
        QCOMPARE(m.gridFile(), u"lib\\PF-1"_s);
        QCOMPARE(m.u().数据源3->cell(1, 3), threeMaterials[0][2]);
        kvtest::MessageRecorder boxes;
        m.typeIntoCell(1, 3, u"55"_s);
        m.typeIntoCell(2, 3, u"56"_s);
        QCOMPARE(boxes.texts(), QStringList(2, u"修改没有保存：文件已损坏！"_s));
        QCOMPARE(m.u().数据源3->cell(1, 3), threeMaterials[0][2]);
    }

    // The masked copy is the program's own scratch table: damaged, it is
    // made anew and the formula shows; only when that fails is the damage
    // named.
    void damagedMaskedCopyMadeAnew_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("remakeFails");
        QTest::newRow("refused at its first write") << u"unused page"_s << false;
        QTest::newRow("not a database") << u"garbage"_s << false;
        QTest::newRow("cannot be made anew") << u"unused page"_s << true;
    }
    void damagedMaskedCopyMadeAnew()
    {
        QFETCH(QString, damage);
        QFETCH(bool, remakeFails);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        const QString copy = paths::resolveDatabase(tables::maskedFormulaCopy());
        if (damage == u"unused page"_s) {
            // Damage met only at the first write, as addUnusedPage makes it.
            QVERIFY(addUnusedPage(copy));
        } else {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 8192 filler bytes replace the whole file, so it is not a database at all.
            f.write(QByteArray(8192, '\xA5'));
        }
        // Something in the way of the new file's name.
        if (remakeFails)
            QVERIFY(QDir().mkpath(recordnames::storeCopyOf(copy)));
        Main m;
        kvtest::MessageRecorder boxes;
        m.choose(QStringLiteral("PF-1"));
        // With a folder in the way of the new file's name, the copy cannot be made again. The
        // damage is then named and the grid stays empty.
        if (remakeFails) {
            QCOMPARE(boxes.texts(), QStringList{u"配方不能显示：文件已损坏！"_s});
            QCOMPARE(m.u().数据源3->rows(), 0);
            return;
        }
        QCOMPARE(boxes.texts(), QStringList());
        // Made anew, the copy is what the grid shows: 3 rows, column 1 as in the formula, column 2
        // masked, and the file sound afterwards.
        QCOMPARE(m.gridFile(), QStringLiteral("lib\\temp0000"));
        QCOMPARE(m.u().数据源3->rows(), 3);
        QCOMPARE(m.u().数据源3->cell(1, 1), threeMaterials[0][0]);
        QCOMPARE(m.u().数据源3->cell(1, 2), QStringLiteral("********"));
        QVERIFY(recordFileSound(copy));
        // The calculations go on from it.
        m.click(m.u().按钮10);
        QCOMPARE(boxes.texts(), QStringList());
    }

    void maskedCopyAfterChoice()
    {
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials, QStringLiteral("内墙乳胶漆"));
        Main m;
        // A calculation state is set before the choice, so the choice can be seen to reset it.
        m.u().标签13->setText(QStringLiteral("PF-0"));
        m.u().编辑框10->setText(QStringLiteral("250"));
        session().handoff = {QStringLiteral("PF-0"), {}, {}, {}, 250, QStringLiteral("2026 年 3 月 5 日 "),
                             QStringLiteral("客户甲"), QDateTime(QDate(2026, 3, 9), QTime(8, 30)), 0, {}};
        m.choose(QStringLiteral("PF-1"));
        QCOMPARE(m.gridFile(), QStringLiteral("lib\\temp0000"));
        QVERIFY(m.u().数据源3->isReadOnly());
        const DataSource &copy = *m.u().数据源3;
        QCOMPARE(copy.rows(), 3);
        for (int r = 1; r <= 3; ++r) {
            const QStringList &real = threeMaterials[r - 1];
            // Columns 2, 5 and 10 are masked, and the rest copy the real rows. Column 10's mask is
            // one asterisk longer than the others.
            for (int c : {1, 3, 4, 6, 7, 8, 9})
                QCOMPARE(copy.cell(r, c), real[c - 1]);
            QCOMPARE(copy.cell(r, 2), QStringLiteral("********"));
            QCOMPARE(copy.cell(r, 5), QStringLiteral("********"));
            QCOMPARE(copy.cell(r, 10), QStringLiteral("*********"));
        }
        // The formula's own file is untouched.
        DataSource real(new DatabaseProvider(tables::formulaFile(QStringLiteral("PF-1"))));
        // The masking went into the copy only. The formula's own file still holds the three
        // original rows.
        QCOMPARE(rowsOf(real), threeMaterials);
        // The choice resets the calculation and shows the catalogue texts,
        // which the production documents take on when they open.
        QCOMPARE(m.u().标签13->text(), QStringLiteral("无"));
        QVERIFY(!session().calculation.done);
        QCOMPARE(m.u().编辑框10->text(), QStringLiteral("100"));
        QCOMPARE(m.u().编辑框8->text(), QStringLiteral("内墙乳胶漆"));
        QCOMPARE(m.u().编辑框4->toPlainText(), QStringLiteral("内墙乳胶漆 指标"));
        QCOMPARE(m.u().编辑框3->toPlainText(), QStringLiteral("内墙乳胶漆 工艺"));
        const CalculationHandoff &handoff = session().handoff;
        QCOMPARE(handoff.formulaName, QString());
        QCOMPARE(handoff.specificationText, QString());
        QCOMPARE(handoff.processText, QString());
        // supplyDate goes back to today at midnight. orderDateText is the one handoff field set
        // above that survives.
        QCOMPARE(handoff.supplyDate, QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(handoff.formulaCode, QString());
        QCOMPARE(handoff.customerName, QString());
        QCOMPARE(handoff.productionQuantity, 0.0f);
        QCOMPARE(handoff.orderDateText, QStringLiteral("2026 年 3 月 5 日 "));
        QCOMPARE(QApplication::focusWidget(), m.u().按钮13);
    }

    // Choosing a category empties the code list and the grid and resets the
    // calculation as choosing a formula does.
    void chooseCategoryResets()
    {
        kvtest::DataFolder folder;
        // The formula is added under the category in the first record of the category table.
        const QString category = DataSource(new DatabaseProvider(tables::categoryTable())).cell(1, 1);
        addFormula(category, QStringLiteral("PF-1"), threeMaterials);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        m.u().标签13->setText(QStringLiteral("PF-1"));
        m.u().标签20->setText(QStringLiteral("306  元"));
        m.u().编辑框7->setText(QStringLiteral("2"));
        session().handoff.formulaCode = QStringLiteral("PF-1");
        session().handoff.customerName = QStringLiteral("客户甲");
        session().handoff.orderDateText = QStringLiteral("2026 年 3 月 5 日 ");
        // Picking a category clears the code list, the chosen code and the grid file, and resets
        // 标签13, 标签20 and 编辑框7. In the handoff only orderDateText is kept.
        m.pick(m.u().类别组合框, 0);
        QCOMPARE(m.u().配方组合框->count(), 0);
        QCOMPARE(m.bench()->code(), QString());
        QCOMPARE(m.gridFile(), QString());
        QCOMPARE(m.u().标签13->text(), QStringLiteral("无"));
        QCOMPARE(m.u().标签20->text(), QStringLiteral("0"));
        QCOMPARE(m.u().编辑框7->text(), QStringLiteral("0"));
        const CalculationHandoff &handoff = session().handoff;
        QCOMPARE(handoff.formulaCode, QString());
        QCOMPARE(handoff.formulaName, QString());
        QCOMPARE(handoff.customerName, QString());
        QCOMPARE(handoff.orderDateText, QStringLiteral("2026 年 3 月 5 日 "));
        QCOMPARE(handoff.supplyDate, QDateTime(QDate::currentDate(), QTime(0, 0)));
    }

    void maskedCopyAfterLocking_data()
    {
        QTest::addColumn<bool>("chooseWhileUnlocked");
        QTest::addColumn<bool>("withCode");
        QTest::newRow("from the real file") << false << true;
        QTest::newRow("from the copy itself") << true << true;
        QTest::newRow("from no file") << false << false;
    }
    void maskedCopyAfterLocking()
    {
        QFETCH(bool, chooseWhileUnlocked);
        QFETCH(bool, withCode);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        // First row: chosen while locked, then unlocked, so locking rebuilds the copy from
        // lib\PF-1. Second row: chosen after unlocking, when the grid is already on the copy but
        // writable. Third row: nothing chosen.
        if (withCode && !chooseWhileUnlocked)
            m.choose(QStringLiteral("PF-1"));
        m.unlock();
        if (chooseWhileUnlocked) {
            m.choose(QStringLiteral("PF-1"));
            QCOMPARE(m.gridFile(), QStringLiteral("lib\\temp0000"));
            QVERIFY(!m.u().数据源3->isReadOnly());
        }
        m.click(m.u().选择框1);
        QVERIFY(m.u().选择框1->isChecked());
        QCOMPARE(m.gridFile(), QStringLiteral("lib\\temp0000"));
        QVERIFY(m.u().数据源3->isReadOnly());
        const DataSource &copy = *m.u().数据源3;
        // With no code chosen the copy is empty, and the loop below checks nothing.
        QCOMPARE(copy.rows(), withCode ? 3 : 0);
        for (int r = 1; r <= copy.rows(); ++r) {
            const QStringList &real = threeMaterials[r - 1];
            for (int c : {1, 3, 4, 6, 7, 8, 9})
                QCOMPARE(copy.cell(r, c), real[c - 1]);
            // After locking, column 2 shows "0", not the asterisks that a choice gives.
            QCOMPARE(copy.cell(r, 2), QStringLiteral("0"));
            QCOMPARE(copy.cell(r, 5), QStringLiteral("********"));
            QCOMPARE(copy.cell(r, 10), QStringLiteral("*********"));
        }
    }

    // Reverse catalogue order; the first record of a repeated code wins.
    void codeListOrderAndDuplicates_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("codes");
        // Records in order are A, B, C and a second A. Reversed and kept to 涂料, they give A (the
        // second), C, A (the first). "涂" is only part of 涂料 and matches no record.
        QTest::newRow("涂料") << QStringLiteral("涂料") << QStringList{u"A"_s, u"C"_s, u"A"_s};
        QTest::newRow("胶粘剂") << QStringLiteral("胶粘剂") << QStringList{u"B"_s};
        QTest::newRow("typed, in no record") << QStringLiteral("涂") << QStringList{};
    }
    void codeListOrderAndDuplicates()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, codes);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("涂料"), QStringLiteral("A"), threeMaterials, QStringLiteral("first A"));
        addFormula(QStringLiteral("胶粘剂"), QStringLiteral("B"), {threeMaterials[0]});
        addFormula(QStringLiteral("涂料"), QStringLiteral("C"), {threeMaterials[1]});
        addCatalogRecord(QStringLiteral("涂料"), QStringLiteral("A"), QStringLiteral("second A"));
        Main m;
        m.u().类别组合框->setEditText(category);
        ComboBox *list = m.u().配方组合框;
        list->setEditText(QStringLiteral("typed"));
        // moves counts record changes on 数据源2 while the popup fills the list.
        QSignalSpy moves(m.u().数据源2, &DataSource::currentRecordChanged);
        list->showPopup();
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemText(i));
        QCOMPARE(shown, codes);
        QCOMPARE(list->currentText(), QString());
        // The panel ends on the last record, refreshed once, not per record.
        QCOMPARE(moves.count(), 1);
        // The walk ends on record 4, the second A, so the panel shows its text.
        QCOMPARE(m.u().数据源2->currentRecord(), 4);
        QCOMPARE(m.u().编辑框8->text(), QStringLiteral("second A"));
        list->hidePopup();
        if (category != QStringLiteral("涂料"))
            return;
        // Choosing A moves to record 1, the first A, and shows its formula.
        m.choose(QStringLiteral("A"));
        QCOMPARE(m.u().数据源2->currentRecord(), 1);
        QCOMPARE(m.u().编辑框8->text(), QStringLiteral("first A"));
        QCOMPARE(m.u().数据源3->rows(), 3);
    }

    void codeListNeedsCategory()
    {
        kvtest::DataFolder folder;
        // Removes the first category record, after which the bench starts with an empty category.
        DataSource(new DatabaseProvider(tables::categoryTable())).deleteRows(1, 1);
        Main m;
        QCOMPARE(m.bench()->category(), QString());
        kvtest::MessageRecorder boxes;
        m.u().配方组合框->showPopup();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选择配方类别！")});
        QCOMPARE(m.u().配方组合框->count(), 0);
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("codesAfter");
        QTest::addColumn<bool>("filesGone");
        // Confirmed A drops one A record and its files. Cancelled keeps all. C has files but no
        // record, and its files still go. The other spellings name no listed code exactly and
        // delete nothing.
        QTest::newRow("confirmed") << true << "A" << QStringList{u"B"_s, u"A"_s} << true;
        QTest::newRow("cancelled") << false << "A" << QStringList{u"A"_s, u"B"_s, u"A"_s} << false;
        QTest::newRow("code without record") << true << "C" << QStringList{u"A"_s, u"B"_s, u"A"_s} << true;
        // The files match "a" in any case, but they are the listed A's.
        QTest::newRow("listed code in another case") << true << "a" << QStringList{u"A"_s, u"B"_s, u"A"_s} << false;
        // A spelling no record lists never reaches another formula's files,
        // nor files it does not name exactly.
        QTest::newRow("listed code with the extension") << true << "A.edb" << QStringList{u"A"_s, u"B"_s, u"A"_s}
                                                        << false;
        QTest::newRow("other code, case and extension") << true << "b.EDB" << QStringList{u"A"_s, u"B"_s, u"A"_s}
                                                        << false;
        QTest::newRow("unlisted files, other spelling") << true << "c.EDB" << QStringList{u"A"_s, u"B"_s, u"A"_s}
                                                        << false;
    }
    void deleting()
    {
        QFETCH(bool, answer);
        QFETCH(QString, code);
        QFETCH(QStringList, codesAfter);
        QFETCH(bool, filesGone);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("A"), threeMaterials);
        addFormula(QStringLiteral("我的配方"), QStringLiteral("B"), threeMaterials);
        addCatalogRecord(QStringLiteral("我的配方"), QStringLiteral("A"));
        // C gets a formula file and its companion, but no catalogue record.
        writeFormulaFile(QStringLiteral("C"), threeMaterials);
        const QString edb = foldernames::formulaFilePath(code);
        const QString edt = paths::companionOf(edb);
        QVERIFY(QFile::exists(edb) && QFile::exists(edt));
        Main m;
        m.unlock();
        // Only A is chosen through the list. The other codes are typed as edit text, so the delete
        // acts on a code the list may not hold.
        if (code == QLatin1String("A"))
            m.choose(code);
        else
            m.u().配方组合框->setEditText(code);
        const QString fileBefore = m.gridFile();
        // The recorder answers the confirmation box with the row's answer.
        kvtest::MessageRecorder boxes(answer);
        m.click(m.u().按钮15);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("删除配方是不可恢复！还要继续吗？")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("警告"));
        QVERIFY(boxes.shown.last().withCancel);
        // For the confirmed A row, A, B, A becomes B, A: the first A record is the one removed.
        QCOMPARE(columnOf(*m.u().数据源2, 2), codesAfter);
        QCOMPARE(QFile::exists(edb), !filesGone);
        QCOMPARE(QFile::exists(edt), !filesGone);
        // B's file and the masked copy temp0000.edb survive in every row.
        QVERIFY(QFile::exists(foldernames::formulaFilePath(QStringLiteral("B"))));
        QVERIFY(QFile::exists(folder.lib() + QStringLiteral("/temp0000.edb")));
        const bool recordRemoved = answer && code == QLatin1String("A");
        // The chosen code is cleared only when an A record was removed. Any confirmed delete
        // empties the grid file, while a cancelled one keeps it.
        QCOMPARE(m.bench()->code(), recordRemoved ? QString() : code);
        QCOMPARE(m.gridFile(), answer ? QString() : fileBefore);
    }

    // A formula deleted and made again under its code, while a window that
    // showed the old one stays open: the main window shows the new file and
    // its edits go there.
    void remadeFormulaShowsItsNewFile_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("byCopy");
        // The holder row picks which window stays open while the formula is deleted, and byCopy
        // picks how it is made again.
        QTest::newRow("order window, copy") << "order" << true;
        QTest::newRow("order window, add") << "order" << false;
        QTest::newRow("add window, copy") << "add" << true;
        QTest::newRow("add window, add") << "add" << false;
    }
    void remadeFormulaShowsItsNewFile()
    {
        QFETCH(QString, holder);
        QFETCH(bool, byCopy);
        kvtest::DataFolder folder;
        const QString code = QStringLiteral("TL-001");
        const Rows twoMaterials = namedRows({u"乳液"_s, u"水"_s}, 3, {u"50"_s, u"50"_s});
        addFormula(QStringLiteral("我的配方"), QStringLiteral("TL-002"), twoMaterials);
        Main m;
        QPointer<AddFormulaWindow> adder;
        if (holder == QLatin1String("order")) {
            addFormula(QStringLiteral("我的配方"), code, threeMaterials);
            m.choose(code);
            m.click(m.u().按钮10);
            m.click(m.u().按钮14);
            // 按钮10 and then 按钮14 open a ProductionOrderWindow for the code. QTRY waits for its
            // serial number, and 图形按钮1 then hides it while it stays loaded.
            auto *order = loadedWindow<ProductionOrderWindow>();
            QVERIFY(order);
            QTRY_VERIFY(!order->serialNumber().isEmpty());
            QVERIFY(clickUnit(order->findChild<QAbstractButton *>(QStringLiteral("图形按钮1"))));
            QVERIFY(!order->isVisible());
        } else {
            // The add window makes TL-001 from the code typed into 编辑框1 and 按钮1, and it stays
            // open.
            adder = new AddFormulaWindow;
            adder->show();
            adder->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(adder));
            adder->units().编辑框1->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(adder->units().编辑框1, code);
            QVERIFY(clickUnit(adder->units().按钮1));
            adder->move(4000, 4000); // left open, out of the main window's way
        }
        // Lets pending work from the other window finish before the main window unlocks and
        // chooses the code.
        m.settle();
        m.unlock();
        m.choose(code);
        {
            // The recorder answers yes to the delete confirmation, and its scope ends right after
            // the click.
            kvtest::MessageRecorder boxes(true);
            m.click(m.u().按钮15);
        }
        QVERIFY(!formulas::formulaFilesPresent(code));
        const QStringList fields{QStringLiteral("我的配方"), code};
        // Made again either as a copy of TL-002, with two named rows, or as a new formula with one
        // row whose name is empty.
        QVERIFY(byCopy ? formulas::addFormulaCopy(*m.u().数据源2, QStringLiteral("TL-002"), fields)
                       : formulas::addNewFormula(*m.u().数据源2, fields));
        const QStringList names = byCopy ? QStringList{u"乳液"_s, u"水"_s} : QStringList{QString()};
        QCOMPARE(columnOf(DataSource(new DatabaseProvider(tables::formulaFile(code))), 1), names);
        m.choose(code);
        QCOMPARE(columnOf(*m.u().数据源3, 1), names);
        m.click(m.u().按钮13); // the file itself, unlocked
        QCOMPARE(m.gridFile(), tables::formulaFile(code));
        // The edit must land in the remade file: its row count matches the remade rows and cell
        // 1,1 reads X1.
        m.typeIntoCell(1, 1, QStringLiteral("X1"));
        DataSource file(new DatabaseProvider(tables::formulaFile(code)));
        QCOMPARE(file.rows(), int(names.size()));
        QCOMPARE(file.cell(1, 1), QStringLiteral("X1"));
        delete adder;
    }

    // A restore brings back the masked copy of the formula chosen when the
    // copy was made: the main window starts over as before a choice.
    void restoreShowsNoOtherFormula_data()
    {
        QTest::addColumn<bool>("history");
        QTest::newRow("backup") << false;
        QTest::newRow("history") << true;
    }
    void restoreShowsNoOtherFormula()
    {
        QFETCH(bool, history);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("A"), threeMaterials);
        addFormula(QStringLiteral("我的配方"), QStringLiteral("B"), namedRows({u"乳液"_s, u"水"_s}, 3, {u"50"_s, u"50"_s}));
        Main m;
        m.choose(QStringLiteral("A"));
        // A history snapshot goes to a subfolder of history, and a backup to the backup folder.
        // The parent folder is made first in both cases.
        const QString source = history ? folder.path() + QStringLiteral("/history/20260305") : datacopies::backupFolder();
        QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
        if (!history)
            QVERIFY(QDir().mkpath(source));
        QVERIFY(history ? datacopies::saveSnapshot(source).ok : datacopies::backupDataFolder().ok);
        m.choose(QStringLiteral("B"));
        QCOMPARE(m.u().数据源3->rows(), 2);
        // The restored data was saved while A was chosen. The window must still show no formula
        // afterwards, neither A nor B.
        QVERIFY(datacopies::restoreDataFolder(source).ok);
        QCOMPARE(m.bench()->code(), QString());
        QCOMPARE(m.u().数据源3->rows(), 0);
        QCOMPARE(m.u().标签13->text(), QStringLiteral("无"));
        QVERIFY(!session().calculation.done);
    }

    // A code that names no formula file inside the data folder deletes no file.
    void deletingUnsafeCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("target");
        // target is the .edb file, under the data folder, that the code would reach if joined
        // under lib. For "..", "lib/" plus ".." plus ".edb" gives lib/...edb. Every target must
        // survive the delete.
        QTest::newRow("parent folder") << QStringLiteral("..\\outside") << QStringLiteral("outside");
        QTest::newRow("slash") << QStringLiteral("../outside") << QStringLiteral("outside");
        QTest::newRow("through lib") << QStringLiteral("..\\lib\\设置") << QStringLiteral("lib/设置");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("lib/..");
    }
    void deletingUnsafeCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, target);
        kvtest::DataFolder folder;
        // An empty outside.edb is copied to outside.edt and lib/...edb, so every target and
        // companion exists before the delete.
        QFile outside(folder.path() + QStringLiteral("/outside.edb"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        QVERIFY(QFile::copy(outside.fileName(), folder.path() + QStringLiteral("/outside.edt")));
        QVERIFY(QFile::copy(outside.fileName(), folder.path() + QStringLiteral("/lib/...edb")));
        addCatalogRecord(QStringLiteral("我的配方"), code);
        Main m;
        m.unlock();
        m.u().配方组合框->setEditText(code);
        kvtest::MessageRecorder boxes(true);
        m.click(m.u().按钮15);
        // Only the confirmation box appears.
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(QFile::exists(folder.path() + QLatin1Char('/') + target + QStringLiteral(".edb")));
        QVERIFY(QFile::exists(folder.path() + QStringLiteral("/outside.edt")));
        QVERIFY(QFile::exists(folder.lib() + QStringLiteral("/设置.edt")));
        // The catalogue record of the code is still removed.
        QCOMPARE(m.u().数据源2->rows(), 0);
    }

    // Tab walks the units a person sees, in the order the layout lists them:
    // never into the information panel behind the grid or under the stock
    // panel; the multi-line boxes pass it on, and the grid hands it to the
    // next unit. Shift+Tab walks back. While the library is locked nothing
    // typed into the panel's boxes reaches the catalogue; a walk and the next
    // record move leave the catalogue as it was.
    void tabReachesShownUnitsInLayoutOrder_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("cycle");
        // The three parts are joined with trailing spaces: head, then the grid or the four panel
        // boxes, then design and rest. The stock row drops several units of that order and adds
        // 列表框1 and 图形按钮9.
        const QString head = u"配方组合框 按钮4 按钮15 按钮19 "_s;
        const QString design = u"按钮13 按钮7 图形按钮3 图形按钮4 图形按钮5 图形按钮6 图形按钮7 选择框1 按钮16 按钮17 按钮3 "
                               u"按钮18 按钮5 编辑框6 "_s;
        const QString rest = u"组合框1 按钮8 编辑框10 编辑框7 按钮10 按钮6 按钮2 组合框2 日期框1 按钮14 按钮12 选择框4 选择框6 "
                           u"选择框5 选择框7 编辑框1 编辑框5 按钮1 图形按钮1 图形按钮2 类别组合框"_s;
        const QString grid = head + u"表格1 "_s + design + rest;
        const QString panel = head + u"编辑框8 编辑框4 编辑框3 编辑框2 "_s + design + rest;
        QTest::newRow("locked, grid shown") << u"locked"_s << unitNames(grid);
        QTest::newRow("unlocked, information shown") << u"information"_s << unitNames(panel);
        QTest::newRow("locked, information shown") << u"information locked"_s << unitNames(panel);
        QTest::newRow("stock panel shown")
            << u"stock panel"_s
            << unitNames(u"配方组合框 按钮4 按钮15 按钮19 表格1 按钮13 按钮7 图形按钮3 图形按钮4 图形按钮5 图形按钮6 图形按钮7 选择框1 "
                         u"按钮16 按钮17 按钮3 按钮18 按钮5 编辑框6 编辑框10 编辑框7 按钮10 组合框2 日期框1 按钮14 按钮12 选择框4 "_s
                         u"选择框6 选择框5 选择框7 列表框1 图形按钮9 图形按钮1 图形按钮2 类别组合框"_s);
    }
    void tabReachesShownUnitsInLayoutOrder()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, cycle);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials, QStringLiteral("内墙乳胶漆"));
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-2"), threeMaterials, QStringLiteral("外墙涂料"));
        Main m;
        QVERIFY(m.active);
        kvtest::MessageRecorder boxes;
        if (state.startsWith(u"information"_s))
            m.unlock();
        m.choose(QStringLiteral("PF-1"));
        if (state.startsWith(u"information"_s))
            m.click(m.u().按钮7);
        if (state == u"information locked"_s)
            m.click(m.u().选择框1);
        if (state == u"stock panel"_s)
            m.click(m.u().按钮8);
        const Rows stored = catalogueAsStored();

        // Focus starts on 类别组合框, the last unit of every cycle, so the first Tab reaches 配方组合框.
        QVERIFY(kvtest::clickUnit(m.u().类别组合框));
        QCOMPARE(kvtest::tabCycle(), cycle);
        // The backward cycle from the same start is the list reversed, with its first entry moved
        // to the end. For A B C starting on C, Shift+Tab gives B, A, C.
        QStringList back = cycle;
        std::reverse(back.begin(), back.end());
        back = back.mid(1) << back.first();
        QCOMPARE(kvtest::tabCycle(true), back);
        // Keys typed into the panel's boxes while locked change nothing.
        if (m.u().选择框1->isChecked())
            for (QWidget *box : std::initializer_list<QWidget *>{m.u().编辑框8, m.u().编辑框4, m.u().编辑框3, m.u().编辑框2}) {
                // Each panel box takes focus and a typed "x". While the lock is checked, none of
                // it may reach the catalogue.
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClicks(box, QStringLiteral("x"));
            }
        // The next record move writes whatever the boxes took.
        m.u().配方组合框->showPopup();
        // Opening and closing the popup moves the record. settle lets any write it would cause
        // finish before the catalogue is compared.
        m.u().配方组合框->hidePopup();
        m.settle();
        QCOMPARE(catalogueAsStored(), stored);
        QCOMPARE(boxes.texts(), QStringList{});
    }

    // Text typed into a bound box of the information panel is stored before
    // the exit backup, before another window opens and before another
    // formula is chosen (here by the arrow key, without the list's walk).
    void typedPanelTextStored_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("exit") << u"exit"_s;
        QTest::newRow("settings") << u"settings"_s;
        QTest::newRow("query window") << u"query"_s;
        QTest::newRow("another formula chosen by key") << u"choice"_s;
    }
    void typedPanelTextStored()
    {
        QFETCH(QString, route);
        kvtest::DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials, QStringLiteral("内墙乳胶漆"));
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-2"), threeMaterials, QStringLiteral("外墙涂料"));
        Main m;
        QVERIFY(m.active);
        kvtest::MessageRecorder boxes;
        m.unlock();
        m.choose(QStringLiteral("PF-1"));
        m.click(m.u().按钮7);
        QVERIFY(kvtest::clickUnit(m.u().编辑框8));
        // Select all, then type, replaces the name. For 编辑框4, moving to the end appends to the
        // existing text.
        m.u().编辑框8->selectAll();
        QTest::keyClicks(m.u().编辑框8, QStringLiteral("Renamed"));
        m.u().编辑框4->moveCursor(QTextCursor::End);
        QTest::keyClicks(m.u().编辑框4, QStringLiteral(" plus"));

        if (route == u"exit"_s) {
            // release takes the window out of m, so the test deletes it itself after the exit and
            // reads the backup made on that exit.
            QPointer<MainWindow> w = m.window.release();
            QVERIFY(kvtest::clickUnit(w->units().图形按钮2));
            QCOMPARE(boxes.texts().last(), QStringLiteral("数据库已安全备份！"));
            delete w.data();
            // The backup's copy of the catalogue must hold the typed name in field 6 of its first
            // record.
            const Rows backup = catalogueAsStored(folder.path() + QStringLiteral("/backup/配方类别库.edb"));
            QCOMPARE(backup.value(0).value(5), QStringLiteral("Renamed"));
        } else if (route == u"settings"_s) {
            m.click(m.u().图形按钮5);
            QVERIFY(loadedWindow<SettingsWindow>());
        } else if (route == u"query"_s) {
            m.click(m.u().图形按钮3);
            QVERIFY(loadedWindow<QueryWindow>());
        } else {
            m.u().配方组合框->setFocus(Qt::MouseFocusReason);
            // In the reversed list, Up from PF-1 reaches PF-2. Choosing by key must still store
            // the typed panel text first.
            QTest::keyClick(m.u().配方组合框, Qt::Key_Up);
            QCOMPARE(m.u().配方组合框->currentText(), QStringLiteral("PF-2"));
        }
        // Every route leaves record 1 with the new name and the appended text, while record 2,
        // PF-2, keeps its own name.
        const Rows stored = catalogueAsStored();
        QCOMPARE(stored.value(0).value(1), QStringLiteral("PF-1"));
        QCOMPARE(stored.value(0).value(5), QStringLiteral("Renamed"));
        QCOMPARE(stored.value(0).value(2), QStringLiteral("内墙乳胶漆 指标 plus"));
        QCOMPARE(stored.value(1).value(5), QStringLiteral("外墙涂料"));
    }
};

QTEST_MAIN(TestWorkbench)
#include "tst_workbench.moc"
