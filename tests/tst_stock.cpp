// Customers, categories and stock: the row rules of their grids, the stock
// synchronisation from another installation's file, and the stock list.
#include "admin/gui/masterdatawindow.h"
#include "admin/gui/inventorywindow.h"
#include "admin/stocklist.h"
#include "admin/stocksync.h"
#include "data/session.h"
#include "data/stocklistcells.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/gridtemplate.h"
#include "platform/core/recordstore.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "productionsupport.h"
#include "testsupport.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <optional>
#include <sqlite3.h>

using namespace kv;
using namespace Qt::StringLiterals;
namespace cells = kv::stocklistcells;

namespace {

// Texts from UTF-8 literals (the tree builds without casts from char*).
QStringList strings(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out.append(QString::fromUtf8(s));
    return out;
}

// Looks a widget up by its object name anywhere below `window`; the result is null when no child
// has that name, and clickUnit is handed it as it comes.
QWidget *unit(QWidget *window, const char *name)
{
    return window->findChild<QWidget *>(QString::fromUtf8(name));
}

// Each window keeps its rows in a Grid named "表格1" unless another name is given; a null result
// means no Grid child carries that name.
Grid *grid(QWidget *window, const char *name = "表格1")
{
    return window->findChild<Grid *>(QString::fromUtf8(name));
}

// Rows of ten texts "<tag>r.c" written into a table, replacing its records.
void fill(RecordTable &t, int rows, const QString &tag)
{
    // Earlier records are dropped first so the table holds exactly `rows` records afterwards,
    // whatever it held before.
    t.removeRecords(1, t.recordCount());
    // The texts are set only after the records exist. With tag "S", row 2, column 3 holds "S2.3",
    // and the text before the point ("S2") tells later checks which original row a record came
    // from.
    t.appendRecords(rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 10; ++c)
            t.setCell(r, c, QStringLiteral("%1%2.%3").arg(tag).arg(r).arg(c));
}

// A fresh handle is opened on every call, so the list reflects what the window wrote to the table
// rather than any cached grid; rows are read from 1 to recordCount.
QStringList column(const QString &table, int field)
{
    auto t = kvtest::openTable(table);
    QStringList list;
    for (int r = 1; r <= t->recordCount(); ++r)
        list.append(t->cell(r, field));
    return list;
}

// An unreadable or missing file yields an empty array, so two missing files compare equal;
// otherwise the SHA-256 of the whole content is returned.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Appends `count` blank records to a record file in one statement: a stock
// file larger than a works has, made without the record store.
bool addBlankRecords(const QString &edbPath, int count)
{
    // The statement goes straight to SQLite on the table `kv_records`, bypassing the record store
    // and its limits. This lets a file grow beyond what the store itself would write.
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(edbPath).constData(), &db);
    // The recursive CTE counts i from 1 up to `count`, and each value inserts one record with 'x'
    // in f1. With count 3, three records are added in a single statement.
    const QByteArray sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                           + QByteArray::number(count) + ") INSERT INTO kv_records(f1) SELECT 'x' FROM n";
    // Only SQLITE_OK counts as success; the handle is closed whatever the outcome.
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Another installation's data folder with a stock database of `rows` items,
// in a folder whose name may hold characters that mean something to SQL or
// to a URI.
struct OtherInstallation {
    explicit OtherInstallation(int rows, const QString &folderName = QString())
    {
        // With no folder name the path is <temp>/lib, otherwise <temp>/<folderName>/lib, so an odd
        // name sits inside the path the sync has to open.
        lib = dir.path() + (folderName.isEmpty() ? QString() : QLatin1Char('/') + folderName) + QStringLiteral("/lib");
        QDir().mkpath(lib);
        stockPath = lib + QStringLiteral("/库存库.edb");
        // The file has the local stock fields, so it is a valid stock source whose records are
        // tagged "外" instead of the local "本".
        RecordTable::create(stockPath, tables::stockFields());
        {
            // The inner scope closes the table before its companion file is removed below.
            auto t = RecordTable::open(stockPath);
            fill(*t, rows, QStringLiteral("外"));
        }
        // Its companion is not needed for reading and must not appear.
        QFile::remove(lib + QStringLiteral("/库存库.edt"));
    }
    // The temporary folder and everything under it are deleted when the struct goes out of scope.
    QTemporaryDir dir;
    QString lib, stockPath;
};

} // namespace

class TestStock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test function starts from a reset session with rights granted, so buttons that require
    // rights act instead of refusing.
    void init()
    {
        resetSession();
        session().rightsLevel = RightsLevel::WithRights;
    }
    void cleanup()
    {
        // Windows loaded during a test are deleted here, so none of them survives into the next
        // function.
        kvtest::deleteLoadedWindows();
    }

    // Each row lists the customer names already present and whether 按钮1 appends one more. Only the
    // case ending in a blank row after two named rows is refused; an empty table, a lone blank row
    // and two trailing blanks are all appended.
    void addCustomerRule_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("appended");
        QTest::newRow("named, named, blank: refused") << strings({"甲", "乙", ""}) << false;
        QTest::newRow("third filled in") << strings({"甲", "乙", "丙"}) << true;
        QTest::newRow("empty table") << QStringList{} << true;
        QTest::newRow("one blank row") << strings({""}) << true;
        QTest::newRow("two blank rows") << strings({"甲", "", ""}) << true;
    }
    void addCustomerRule()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, appended);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        {
            auto t = kvtest::openTable(tables::customerTable());
            // Names are written to field 1 of records 1..n; the scope ends before the window opens
            // so the window reads a closed, complete table.
            t->appendRecords(int(names.size()));
            for (int r = 1; r <= names.size(); ++r)
                t->setCell(r, 1, names[r - 1]);
        }
        CustomerWindow w;
        w.show();
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮1")));
        // For {"甲","乙","丙"} the table goes from 3 to 4 records. In the refused case it stays at 3
        // and exactly one box with the refusal text is recorded.
        QCOMPARE(column(tables::customerTable(), 1).size(), names.size() + (appended ? 1 : 0));
        QCOMPARE(boxes.texts(), appended ? QStringList() : QStringList{QStringLiteral("已有新记录！")});
    }

    void deleteCustomerAtCursor()
    {
        // The folder built with `true` already holds customers, so the list read beforehand is not
        // empty.
        kvtest::DataFolder folder(true);
        kvtest::MessageRecorder boxes;
        const QStringList before = column(tables::customerTable(), 1);
        CustomerWindow w;
        w.show();
        // The cursor on grid row 2 corresponds to list index 1, which is why removeAt(1) gives the
        // expected remainder.
        grid(&w)->setCursor(2, 1);
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮2")));
        QStringList expected = before;
        expected.removeAt(1);
        QCOMPARE(column(tables::customerTable(), 1), expected);
    }

    void removeLastCategoryWhateverTheCursor()
    {
        kvtest::DataFolder folder(true);
        kvtest::MessageRecorder boxes;
        QStringList expected = column(tables::categoryTable(), 1);
        CategoryWindow w;
        w.show();
        // The cursor is put on row 1, yet the expected result drops the last category, showing
        // that 按钮2 ignores the cursor in this window.
        grid(&w)->setCursor(1, 1);
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮2")));
        expected.removeLast();
        QCOMPARE(column(tables::categoryTable(), 1), expected);
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮1")));
        QCOMPARE(column(tables::categoryTable(), 1).size(), expected.size() + 1);
        // An empty table stays empty.
        kvtest::openTable(tables::categoryTable())->eraseAll();
        // Deleting from an empty table must neither fail a check nor create a record.
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮2")));
        QCOMPARE(column(tables::categoryTable(), 1).size(), 0);
    }

    void stockRows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("names"); // field 1 afterwards; "" a blank row
        // Each row gives the button, the cursor row, and the field-1 texts expected afterwards.
        // 按钮4 inserts a blank record at the cursor, 按钮2 deletes the cursor row, and 按钮1 appends a
        // blank record at the end whatever the cursor.
        QTest::newRow("insert at row 2") << QStringLiteral("按钮4") << 2 << strings({"S1.1", "", "S2.1", "S3.1", "S4.1"});
        QTest::newRow("insert at the last row") << QStringLiteral("按钮4") << 4 << strings({"S1.1", "S2.1", "S3.1", "", "S4.1"});
        QTest::newRow("delete row 2") << QStringLiteral("按钮2") << 2 << strings({"S1.1", "S3.1", "S4.1"});
        QTest::newRow("add") << QStringLiteral("按钮1") << 1 << strings({"S1.1", "S2.1", "S3.1", "S4.1", ""});
    }
    void stockRows()
    {
        QFETCH(QString, button);
        QFETCH(int, cursor);
        QFETCH(QStringList, names);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        fill(*kvtest::openTable(tables::stockTable()), 4, QStringLiteral("S"));
        InventoryWindow w;
        w.show();
        grid(&w)->setCursor(cursor, 1);
        // The button's name is turned into UTF-8 because unit() takes a char pointer.
        QVERIFY(kvtest::clickUnit(unit(&w, button.toUtf8().constData())));
        QCOMPARE(column(tables::stockTable(), 1), names);
        // Every one of the ten columns moved with its row.
        auto t = kvtest::openTable(tables::stockTable());
        for (int r = 1; r <= names.size(); ++r) {
            // "S3.1" gives tag "S3", so every column c of that record must read "S3.c". A blank
            // record has an empty tag, and all ten of its cells must be empty.
            const QString tag = names[r - 1].section(QLatin1Char('.'), 0, 0);
            for (int c = 1; c <= 10; ++c)
                QCOMPARE(t->cell(r, c), tag.isEmpty() ? QString() : QStringLiteral("%1.%2").arg(tag).arg(c));
        }
        // None of these row operations may raise a message box.
        QVERIFY(boxes.shown.isEmpty());
    }

    // A stock table that cannot be read is said when the window shows, not
    // shown as an empty stock; shown again once the fault ends, it reads.
    void unreadableStockSaid_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("held") << int(kvtest::ReadFault::Held)
                              << QStringLiteral("库存库正被其他程序使用，库存不能显示，请稍后再打开！");
        QTest::newRow("damaged page") << int(kvtest::ReadFault::Damaged) << QStringLiteral("库存库已损坏，库存不能显示！");
    }
    void unreadableStockSaid()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        // 300 records are enough that an empty grid cannot be mistaken for a partly read table.
        fill(*kvtest::openTable(tables::stockTable()), 300, QStringLiteral("S"));
        const QString path = kvtest::openTable(tables::stockTable())->path();
        // The fault lives in an optional so it can be ended partway through by reset(), without
        // leaving the scope.
        std::optional<kvtest::ReadFault> unreadable;
        unreadable.emplace(path, kvtest::ReadFault::Kind(fault));
        // The fault must really be in force; otherwise the message check below would test nothing.
        QVERIFY(unreadable->ok());
        InventoryWindow w;
        w.show();
        // Showing the window raises exactly the fault's own message, and the grid shows no rows
        // instead of an empty stock.
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(grid(&w)->model()->rowCount(), 0);
        w.hide();
        unreadable.reset();
        w.show();
        // Showing again after the fault ends adds no second box, and all 300 records appear.
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(grid(&w)->model()->rowCount(), 300);
    }

    // A write the disk has no room for says the disk is full, in each of
    // the windows that keep these tables; the table keeps what it held.
    void fullDiskSaid_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("button"); // empty: a text typed into cell 1,1
        QTest::addColumn<QString>("message");
        // Each row names the window, its table, the button to press (empty means typing into cell
        // 1,1) and the one message expected under the title "错误".
        QTest::newRow("stock, row inserted") << u"stock"_s << tables::stockTable() << u"按钮4"_s
                                             << u"插入失败：磁盘已满，库存未改变！"_s;
        QTest::newRow("stock, cell typed") << u"stock"_s << tables::stockTable() << QString()
                                           << u"修改没有保存：磁盘已满！"_s;
        QTest::newRow("categories, cell typed") << u"categories"_s << tables::categoryTable() << QString()
                                                << u"修改没有保存：磁盘已满！"_s;
        QTest::newRow("customers, cell typed") << u"customers"_s << tables::customerTable() << QString()
                                               << u"修改没有保存：磁盘已满！"_s;
    }
    void fullDiskSaid()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, button);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        fill(*kvtest::openTable(table), 2, QStringLiteral("S"));
        std::unique_ptr<Window> w;
        // Any window name other than "stock" or "categories" yields a CustomerWindow.
        if (window == u"stock"_s)
            w = std::make_unique<InventoryWindow>();
        else if (window == u"categories"_s)
            w = std::make_unique<CategoryWindow>();
        else
            w = std::make_unique<CustomerWindow>();
        w->show();
        // The disk is filled only after the window has opened its table. The texts captured
        // afterwards are what a failed write must leave untouched.
        kvtest::fillDisk(table);
        const QStringList before = column(table, 1);
        Grid *g = grid(w.get());
        // Focus and a cursor on 1,1 make edit() open the editor on that cell.
        g->setFocus(Qt::MouseFocusReason);
        g->setCursor(1, 1);
        if (!button.isEmpty()) {
            QVERIFY(kvtest::clickUnit(unit(w.get(), button.toUtf8().constData())));
        } else {
            g->edit(g->currentIndex());
            QLineEdit *editor = nullptr; // the open one
            // Of the line edits under the grid, the last visible one is taken as the open cell
            // editor.
            for (QLineEdit *e : g->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
            QVERIFY(editor);
            editor->selectAll();
            // The selection is replaced by sixteen characters, and Return commits them, which
            // starts the write that has no room.
            QTest::keyClicks(editor, u"abcdefghijklmnop"_s);
            QTest::keyClick(editor, Qt::Key_Return);
            // The message may only appear after queued events run, so the count is polled until it
            // reaches one.
            QTRY_COMPARE(boxes.texts().size(), 1);
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastTitle(), u"错误"_s);
        // The table must hold the same field-1 texts as before the failed write.
        QCOMPARE(column(table, 1), before);
    }

    void sync_data()
    {
        // Each row sets where the settings point, the answer given to the warning, whether local
        // stock is replaced, and the boxes expected. Warnings are listed by their title, all other
        // boxes by their text.
        QTest::addColumn<QString>("folder"); // "other", "missing", "own", "unset"
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QStringList>("messages");
        const QString warning = QStringLiteral("警告");
        QTest::newRow("from another installation") << QStringLiteral("other") << true << true << QStringList{warning};
        QTest::newRow("cancelled") << QStringLiteral("other") << false << false << QStringList{warning};
        QTest::newRow("missing folder") << QStringLiteral("missing") << true << false << QStringList{warning, QStringLiteral("数据库连接失败！")};
        QTest::newRow("our own lib") << QStringLiteral("own") << true << false << QStringList{warning, admin::ownDataFolderText()};
        QTest::newRow("folder named with quotes, ?, # and %") << QStringLiteral("odd") << true << true << QStringList{warning};
        QTest::newRow("more items than a works has")
            << QStringLiteral("huge") << true << false
            << QStringList{warning, QStringLiteral("同步失败：外部库存库多于%1条记录，库存未改变！").arg(admin::stockSyncRecordLimit)};
        QTest::newRow("folder not set") << QStringLiteral("unset") << true << false << QStringList{warning, QStringLiteral("数据库连接失败！")};
        QTest::newRow("record database of another kind")
            << QStringLiteral("customers") << true << false << QStringList{warning, admin::notStockTableText()};
        // A stock file another tool left in write-ahead-log mode is read
        // without a shared-memory or log file put beside it.
        QTest::newRow("stock file in WAL mode") << QStringLiteral("wal") << true << true << QStringList{warning};
    }
    void sync()
    {
        QFETCH(QString, folder);
        QFETCH(bool, answer);
        QFETCH(bool, replaced);
        QFETCH(QStringList, messages);
        kvtest::DataFolder data;
        // Only the "odd" case puts its special characters into the folder path; every case gets a
        // seven-record external stock.
        OtherInstallation other(7, folder == QStringLiteral("odd") ? QStringLiteral("it's \"a\" ?x=1#y%41; DROP") : QString());
        if (folder == QStringLiteral("huge"))
            QVERIFY(addBlankRecords(other.stockPath, admin::stockSyncRecordLimit - 6));
        // The stock file is replaced by a record database with customer fields. Its companion is
        // removed so the folder still holds only the .edb file, as the final check requires.
        if (folder == QStringLiteral("customers")) {
            QVERIFY(QFile::remove(other.stockPath));
            QVERIFY(RecordTable::create(other.stockPath, tables::customerFields()));
            QFile::remove(other.lib + QStringLiteral("/库存库.edt"));
        }
        // The file is switched to WAL mode and closed. After the close the folder must hold only
        // the .edb file, so any -wal or -shm file seen later was made by the sync.
        if (folder == QStringLiteral("wal")) {
            sqlite3 *db = nullptr;
            QVERIFY(sqlite3_open(QFile::encodeName(other.stockPath).constData(), &db) == SQLITE_OK);
            QVERIFY(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK);
            sqlite3_close(db);
            QCOMPARE(QDir(other.lib).entryList(QDir::Files), QStringList{QStringLiteral("库存库.edb")});
        }
        // Twelve local records tagged "本" make both outcomes clear: 7 "外" records after
        // replacement, 12 "本" records otherwise.
        fill(*kvtest::openTable(tables::stockTable()), 12, QStringLiteral("本"));
        const bool external = QStringList{QStringLiteral("other"), QStringLiteral("odd"), QStringLiteral("huge"),
                                          QStringLiteral("customers"), QStringLiteral("wal")}.contains(folder);
        // "missing" points at a gone/lib folder that was never made, "own" at the local data
        // folder itself, and "unset" leaves the setting empty.
        const QString stored = external ? other.lib
                             : folder == QStringLiteral("missing") ? other.dir.path() + QStringLiteral("/gone/lib")
                             : folder == QStringLiteral("own") ? data.lib()
                                                               : QString();
        // The folder to synchronise from is read from field 7 of record 1 in the settings record.
        kvtest::openTable(tables::settingsRecord())->setCell(1, 7, stored);
        const QByteArray externalBefore = fileHash(other.stockPath);
        // The answer given to the warning question is handed to the recorder; false stands for
        // pressing cancel.
        kvtest::MessageRecorder boxes(answer);
        InventoryWindow w;
        w.show();
        // 按钮3 starts the synchronisation; every box it raises is recorded, the warning first.
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮3")));
        QStringList shown;
        for (const auto &box : boxes.shown)
            shown.append(box.title == QStringLiteral("警告") ? box.title : box.text);
        QCOMPARE(shown, messages);
        // The first box must offer cancel and open with the warning text, whatever follows it.
        QVERIFY(boxes.shown.first().withCancel);
        QVERIFY(boxes.shown.first().text.startsWith(QStringLiteral("本功能生产管理部门掌握的库存情况")));

        auto local = kvtest::openTable(tables::stockTable());
        QCOMPARE(local->recordCount(), replaced ? 7 : 12);
        // Record 2 checks every field: after replacement it reads "外2.1".."外2.10", otherwise
        // "本2.1".."本2.10".
        for (int c = 1; c <= 10; ++c)
            QCOMPARE(local->cell(2, c), QStringLiteral("%1%2.%3").arg(replaced ? QStringLiteral("外") : QStringLiteral("本")).arg(2).arg(c));
        // The window's own stock source must show the new record count too, not only the table on
        // disk.
        QCOMPARE(w.stock()->rows(), replaced ? 7 : 12);
        // Nothing of the other installation is written, no journal or companion made.
        QCOMPARE(fileHash(other.stockPath), externalBefore);
        QCOMPARE(QDir(other.lib).entryList(QDir::Files), QStringList{QStringLiteral("库存库.edb")});
    }

    // A share that stops answering after the folder check: the read runs
    // aside under a dialog that shows the program alive, and is given up
    // after its bound with a message naming the cause; the stock is as it was.
    void syncGivesUpOnAShareThatStopsAnswering()
    {
        kvtest::DataFolder data;
        OtherInstallation other(7);
        fill(*kvtest::openTable(tables::stockTable()), 12, QStringLiteral("本"));
        kvtest::openTable(tables::settingsRecord())->setCell(1, 7, other.lib);
        kvtest::MessageRecorder boxes;
        InventoryWindow w;
        w.show();
        // The flag is shared by pointer so the blocked read can still see it, even if its thread
        // is still running when this scope ends.
        auto release = std::make_shared<std::atomic<bool>>(false);
        admin::SyncWaits waits;
        // The read is given up after 1500 ms, while beforeRead keeps spinning until the flag is
        // set, so the bound always runs out first.
        waits.boundMs = 1500;
        waits.beforeRead = [release] {
            while (!*release)
                QThread::msleep(5);
        };
        w.setSyncWaits(waits);
        QStringList shown;
        // At 800 ms, inside the bound and while the click is still blocking, any visible progress
        // dialog's label is sampled.
        QTimer::singleShot(800, qApp, [&shown] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QProgressDialog *>(top); dialog && dialog->isVisible())
                    shown << dialog->labelText();
        });
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮3")));
        *release = true;
        QCOMPARE(shown, QStringList{QStringLiteral("正在读取外部库存库，请稍候……")});
        QCOMPARE(boxes.lastText(), QStringLiteral("同步失败：外部库存库没有响应，库存未改变！"));
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        auto local = kvtest::openTable(tables::stockTable());
        QCOMPARE(local->recordCount(), 12);
        QCOMPARE(local->cell(1, 1), QStringLiteral("本1.1"));
        // Answering again, the same synchronisation goes through.
        w.setSyncWaits({});
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮3")));
        QCOMPARE(local->recordCount(), 7);
    }

    // A fault halfway through the write leaves the old stock entirely.
    void syncFaultKeepsOldStock()
    {
        kvtest::DataFolder data;
        OtherInstallation other(40);
        fill(*kvtest::openTable(tables::stockTable()), 12, QStringLiteral("本"));
        kvtest::openTable(tables::settingsRecord())->setCell(1, 7, other.lib);
        kvtest::MessageRecorder boxes;
        InventoryWindow w;
        w.show();
        // The seam answers false from row 20 on, so the copy of 40 rows fails halfway through.
        w.setSyncRowSeam([](int row) { return row < 20; });
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮3")));
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        auto local = kvtest::openTable(tables::stockTable());
        QCOMPARE(local->recordCount(), 12);
        // Field 10 of each of the 12 records still holds its own "本" text, so no row was partly
        // overwritten.
        for (int r = 1; r <= 12; ++r)
            QCOMPARE(local->cell(r, 10), QStringLiteral("本%1.10").arg(r));
        // Without the fault the same synchronisation goes through.
        w.setSyncRowSeam({});
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮3")));
        QCOMPARE(local->recordCount(), 40);
    }

    // A stock file of ours whose fields differ in type or width from the
    // local ones: those fields are converted as a typed-in text would be,
    // the others copied as they are.
    void syncConvertsDifferingFields()
    {
        kvtest::DataFolder data;
        QTemporaryDir other;
        const QString lib = other.path() + QStringLiteral("/lib");
        QDir().mkpath(lib);
        QVector<FieldDef> fields = tables::stockFields();
        // Field 1 is widened to 200, field 3 becomes Double, and an extra field "附注" is added that
        // the local table lacks.
        fields[0].width = 200;
        fields[2].type = FieldType::Double;
        fields.append(FieldDef{QStringLiteral("附注"), FieldType::Text, 20});
        // Seven characters repeated five times gives 35 characters, more than the local field 1
        // keeps, so the text must come back shortened.
        const QString name = QStringLiteral("很长的原料名称").repeated(5);
        QVERIFY(RecordTable::create(lib + QStringLiteral("/库存库.edb"), fields));
        {
            auto t = RecordTable::open(lib + QStringLiteral("/库存库.edb"));
            // The second record fills eleven fields; the eleventh lands in "附注" and has no local
            // field to go to.
            QVERIFY(t->appendFilledRecords({{name, QStringLiteral("规格"), QStringLiteral("12.5")},
                                            {QStringLiteral("乙"), QString(), QStringLiteral("3"), QStringLiteral("M-2"),
                                             QString(), QString(), QString(), QString(), QString(), QStringLiteral("助剂"),
                                             QStringLiteral("不同步")}}));
        }
        auto local = kvtest::openTable(tables::stockTable());
        fill(*local, 3, QStringLiteral("本"));
        QCOMPARE(admin::syncStock(local.get(), lib), admin::SyncOutcome::Done);
        // What the same texts become when typed into the local table.
        QVERIFY(local->createLike(data.lib() + QStringLiteral("/typed.edb")));
        auto typed = RecordTable::open(data.lib() + QStringLiteral("/typed.edb"));
        QVERIFY(typed);
        QVERIFY(typed->appendFilledRecords({{name, QStringLiteral("规格"), QStringLiteral("12.5")},
                                            {QStringLiteral("乙"), QString(), QStringLiteral("3"), QStringLiteral("M-2"),
                                             QString(), QString(), QString(), QString(), QString(), QStringLiteral("助剂")}}));
        QCOMPARE(local->recordCount(), 2);
        // Every field of both records must match what typing produced, converted fields and copied
        // ones alike.
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= local->fieldCount(); ++c)
                QCOMPARE(local->cell(r, c), typed->cell(r, c));
        QVERIFY(local->cell(1, 1).size() < name.size());
    }

    // A record database of another kind is no stock database, and the
    // refusal says so.
    void syncRefusesOtherTables()
    {
        kvtest::DataFolder data;
        QTemporaryDir other;
        QDir().mkpath(other.path() + QStringLiteral("/lib"));
        QVERIFY(RecordTable::create(other.path() + QStringLiteral("/lib/库存库.edb"), tables::customerFields()));
        fill(*kvtest::openTable(tables::stockTable()), 3, QStringLiteral("本"));
        auto local = kvtest::openTable(tables::stockTable());
        // A customer-field database is answered with NotStockTable, and the three local records
        // are left in place.
        QCOMPARE(admin::syncStock(local.get(), other.path() + QStringLiteral("/lib")), admin::SyncOutcome::NotStockTable);
        QCOMPARE(local->recordCount(), 3);
    }

    // The stock list: the title row, the template's headings, one row per item.
    void stockListSheet()
    {
        kvtest::DataFolder data;
        fill(*kvtest::openTable(tables::stockTable()), 3, QStringLiteral("S"));
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        InventoryWindow w;
        w.show();
        // The list is printed twice. The second sheet must again hold 1 + headingRows + 3 rows, so
        // it is rebuilt and not appended to.
        for (int print = 1; print <= 2; ++print) {
            QVERIFY(kvtest::clickUnit(unit(&w, "按钮5")));
            QCOMPARE(previews.count, print);
            const DataSource &sheet = *w.stockListSheet();
            QCOMPARE(sheet.rows(), 1 + cells::headingRows + 3); // never piled onto the last print
            QCOMPARE(sheet.cell(cells::titleRow, 1), QStringLiteral("库 存 列 表 清 单"));
            // Column 5 of the title row lies inside the title's span, which must be {1,1,1,10}
            // across the ten columns.
            const CellSpan *title = sheet.format().spanAt(cells::titleRow, 5);
            QVERIFY(title);
            QCOMPARE(*title, (CellSpan{1, 1, 1, 10}));
            QCOMPARE(sheet.format().rowHeight(cells::titleRow), 120);
            QCOMPARE(sheet.format().cell(1, 1).fontSize, 80);
            QCOMPARE(sheet.format().cell(1, 1).alignment, int(Qt::AlignCenter));
            QCOMPARE(sheet.cell(1 + cells::namesRow, 1), QStringLiteral("原料名称"));
            // Item i appears at sheet row firstItemRow + i − 1 with the same ten texts as stock
            // record i.
            for (int i = 1; i <= 3; ++i)
                for (int c = 1; c <= 10; ++c)
                    QCOMPARE(sheet.cell(cells::firstItemRow + i - 1, c), QStringLiteral("S%1.%2").arg(i).arg(c));
            // Margins of 15, zoom −2 and job name "库存表" are the list's fixed settings, compared as
            // a whole.
            PrintSettings expected;
            expected.leftMargin = expected.topMargin = expected.rightMargin = 15;
            expected.zoom = -2;
            expected.jobName = QStringLiteral("库存表");
            QCOMPARE(sheet.printSettings(), expected);
            QCOMPARE(previews.jobName, QStringLiteral("库存表"));
        }
        QVERIFY(boxes.shown.isEmpty());
    }

    // The print settings are the list's own, whatever the template carries.
    void stockListIgnoresTemplateSettings()
    {
        kvtest::DataFolder data;
        const QString file = data.lib() + QStringLiteral("/库存表.grd");
        GridTemplate t;
        QVERIFY(readGridTemplate(file, &t));
        // The template is saved with orientation 1, zoom 50 and left margin 300. The list must
        // still use 0, −2 and 15.
        t.print.orientation = 1;
        t.print.zoom = 50;
        t.print.leftMargin = 300;
        QVERIFY(writeGridTemplate(file, t));
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        InventoryWindow w;
        w.show();
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮5")));
        QCOMPARE(w.stockListSheet()->printSettings().orientation, 0);
        QCOMPARE(w.stockListSheet()->printSettings().zoom, -2);
        QCOMPARE(w.stockListSheet()->printSettings().leftMargin, 15);
    }

    void stockListWithoutTemplate()
    {
        kvtest::DataFolder data;
        // Without the template file, 按钮5 reports an error box, and no preview is opened.
        QVERIFY(QFile::remove(data.lib() + QStringLiteral("/库存表.grd")));
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        InventoryWindow w;
        w.show();
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮5")));
        QCOMPARE(boxes.lastText(), QStringLiteral("找不到表格模板!"));
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        QCOMPARE(previews.count, 0);
    }

    void stockListPdf()
    {
        // The folder built with `true` holds the items whose texts must appear in the PDF.
        kvtest::DataFolder data(true);
        kvtest::MessageRecorder boxes;
        kvtest::PreviewRecorder previews;
        InventoryWindow w;
        w.show();
        QVERIFY(kvtest::clickUnit(unit(&w, "按钮5")));
        const QString pdf = data.path() + QStringLiteral("/stock.pdf");
        // printToPdf is expected to return 1 for the list sheet printed to stock.pdf.
        QCOMPARE(printToPdf(*w.stockListSheet(), pdf), 1);
        QString text = kvtest::pdfText(pdf);
        // A null text means the text extractor could not run, so the check is skipped rather than
        // failed.
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        // With every space removed, the title is searched as "库存列表清单" although the cell holds it
        // with spaces between the characters.
        text.remove(QLatin1Char(' ')); // pdftotext drops and adds blanks at will
        for (const char *expected : {"库存列表清单", "原料名称", "库存数量", "钛白粉", "TB-101", "攀西钛业"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
};

// QTEST_MAIN provides main(), which creates the application and runs each private slot of
// TestStock with its _data rows.
QTEST_MAIN(TestStock)
#include "tst_stock.moc"
