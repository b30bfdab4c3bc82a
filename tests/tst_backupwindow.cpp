// The backup window: its layout, the disk figures, and each button as a
// person uses it, with every message it shows.
#include "app/mainwindow.h"
#include "production/orderqueries.h"
#include "copysupport.h"
#include "data/session.h"
#include "data/foldernames.h"
#include "formulas/newformula.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/gui/folderboxes.h"
#include "platform/gui/units.h"
#include "testsupport.h"
#include "ui/mainunits.h"
#include "upkeep/gui/backupwindow.h"
#include "upkeep/datacopies.h"
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kv;

namespace {

// Finds a child by its UTF-8 object name; the result is null when no child of that type has the
// name.
template <class T> T *unit(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromUtf8(name));
}

QString label(QWidget *w, int n)
{
    // Labels are named 标签 plus a number, so label(w, 3) reads 标签3.
    return unit<QLabel>(w, QStringLiteral("标签%1").arg(n).toUtf8().constData())->text();
}

void writeFile(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file gets exactly size bytes of 'k', and figures() sums these sizes.
    f.write(QByteArray(size, 'k'));
}

// Writes `bytes` over a file from `offset` on.
void overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The page of a record database that holds the root of its records.
qint64 recordsRootOffset(const QString &path)
{
    // Computes (rootpage − 1) × page_size in SQL: with 4096-byte pages and root page 3 the offset
    // is 8192. The result stays -1 when the open fails or no row is returned.
    sqlite3 *db = nullptr;
    qint64 offset = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT (rootpage - 1) * (SELECT page_size FROM pragma_page_size) FROM sqlite_schema"
                           " WHERE name = 'kv_records'",
                           -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW)
            offset = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return offset;
}

// The window shown and active, as the menu button leaves it.
BackupWindow *openBackupWindow()
{
    // The window is left active so that the clicks and keys of each case reach it.
    auto *w = openWindow<BackupWindow>();
    w->giveFocus();
    return w;
}


} // namespace

// Each case builds its own DataFolder, and cleanup deletes every loaded window so that the next
// case opens fresh ones.
class TestBackupWindow : public QObject {
    Q_OBJECT

    static void closeLoaded()
    {
        kvtest::deleteLoadedWindows();
    }

private Q_SLOTS:
    void cleanup() { closeLoaded(); }
    void layout();
    void figures_data();
    void figures();
    void panelsAndClosing();
    void backupButton();
    void backupWithoutBackupFolderClaimsNothing();
    void restoreButtonAsksAndRedisplaysTheMainWindow();
    void snapshotPathBox_data();
    void snapshotPathBox();
    void snapshotSavesAndEndsTheProgram();
    void snapshotExistingFolderCancelCopiesNothing();
    void snapshotUncreatableFolderIsAnError();
    void historyRestoreRefusals_data();
    void historyRestoreRefusals();
    void historyRestoreFromSnapshot();
    void unsoundFileKeepsItsGoodBackup_data();
    void unsoundFileKeepsItsGoodBackup();
    void restoreSetsAsideFormulasItsCatalogueLacks_data();
    void restoreSetsAsideFormulasItsCatalogueLacks();
};

void TestBackupWindow::layout()
{
    kvtest::DataFolder folder;
    BackupWindow w;
    // Sizes and rectangles are fixed pixel values checked exactly, so any layout change must
    // update them here.
    QCOMPARE(w.size(), QSize(580, 382));
    QCOMPARE(w.objectName(), QStringLiteral("BackupWindow"));
    const struct { const char *name; QRect rect; const char *text; } buttons[] = {
        {"按钮7", {24, 341, 96, 20}, "查看磁盘空间"}, {"按钮3", {163, 342, 96, 20}, "保存历史记录"},
        {"按钮5", {258, 342, 88, 20}, "恢复历史记录"}, {"按钮1", {400, 342, 80, 20}, "备份数据库"},
        {"按钮2", {479, 342, 80, 20}, "恢复数据库"},   {"按钮4", {437, 217, 80, 20}, "开始保存"},
        {"按钮6", {437, 220, 80, 20}, "开始恢复"},
    };
    // The button pointer is verified first, so a missing name fails with that name instead of
    // dereferencing null.
    for (const auto &b : buttons) {
        auto *button = unit<QPushButton>(&w, b.name);
        QVERIFY2(button, b.name);
        QCOMPARE(button->geometry(), b.rect);
        QCOMPARE(button->text(), QString::fromUtf8(b.text));
    }
    // All three canvases share one rectangle and lie stacked; which one is on top decides what
    // coveredBy reports in panelsAndClosing.
    for (const char *p : {"画板1", "画板2", "画板3"})
        QCOMPARE(unit<Canvas>(&w, p)->geometry(), QRect(24, 48, 536, 272));
    QCOMPARE(unit<QWidget>(&w, "图形按钮1")->geometry(), QRect(553, 5, 21, 21));
    QCOMPARE(unit<DriveBox>(&w, "驱动器框1")->geometry(), QRect(0, 0, 200, 20));
    QCOMPARE(unit<DirectoryBox>(&w, "目录框1")->geometry(), QRect(0, 20, 200, 252));
    QCOMPARE(unit<EditBox>(&w, "编辑框1")->geometry(), QRect(215, 189, 304, 22));
    QCOMPARE(unit<EditBox>(&w, "编辑框2")->geometry(), QRect(215, 187, 304, 22));
    QVERIFY(unit<EditBox>(&w, "编辑框1")->isReadOnly());
    QCOMPARE(label(&w, 1), QStringLiteral("软件空间尚剩余空间："));
    QVERIFY(unit<QLabel>(&w, "标签11")->text().startsWith(QStringLiteral("    这个功能")));
    // The directory boxes start on the current folder.
    QCOMPARE(unit<DirectoryBox>(&w, "目录框1")->directory(), QDir::currentPath());
}

void TestBackupWindow::figures_data()
{
    QTest::addColumn<int>("databases");
    QTest::addColumn<int>("companions");
    QTest::addColumn<int>("templates");
    QTest::newRow("empty data folder") << 0 << 0 << 0;
    QTest::newRow("12, 12 and 8") << 12 << 12 << 8;
}

void TestBackupWindow::figures()
{
    QFETCH(int, databases);
    QFETCH(int, companions);
    QFETCH(int, templates);
    // A bare temporary folder is used instead of DataFolder, so lib holds only the files made here
    // and the counts and sum are exact.
    QTemporaryDir dir;
    paths::setProgramFolder(dir.path());
    QDir::setCurrent(dir.path());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("lib/子目录")));
    const QString lib = dir.path() + QStringLiteral("/lib/");
    qint64 sum = 0;
    // Each counted file adds its size. For the second row: 12 databases of 1000..1011 give 12066,
    // 12 companions of 2000..2033 in steps of 3 give 24198, 8 templates of 300..307 give 2428, and
    // the sum is 38692.
    auto add = [&](const QString &name, qint64 size) {
        writeFile(lib + name, size);
        sum += size;
    };
    for (int i = 0; i < databases; ++i)
        add(QStringLiteral("表%1.edb").arg(i), 1000 + i);
    // Companion files carry the upper-case .EDT suffix and are still counted.
    for (int i = 0; i < companions; ++i)
        add(QStringLiteral("表%1.EDT").arg(i), 2000 + 3 * i);
    for (int i = 0; i < templates; ++i)
        add(QStringLiteral("模板%1.grd").arg(i), 300 + i);
    writeFile(lib + QStringLiteral("说明.txt"), 77);                 // neither counted nor summed
    writeFile(lib + QStringLiteral("子目录/里面.edb"), 5000);         // a sub-folder is skipped

    BackupWindow *w = openBackupWindow();
    QCOMPARE(label(w, 1), QStringLiteral("软件安装路径 = ") + dir.path());
    QCOMPARE(label(w, 2), QStringLiteral("软件库文件路径 = ") + dir.path() + QStringLiteral("/lib"));
    QCOMPARE(label(w, 3), QStringLiteral("数据库文件总数量 = %1 个").arg(databases));
    QCOMPARE(label(w, 4), QStringLiteral("数据库索引文件总数量 = %1 个").arg(companions));
    QCOMPARE(label(w, 5), QStringLiteral("数据报表文件总数量 = %1 个").arg(templates));
    // Disk figures depend on the machine, so only their form is checked; the total has a space
    // before 字节 and the free figure has none.
    QVERIFY(QRegularExpression(QStringLiteral("^磁盘总空间 = [0-9]+ 字节$")).match(label(w, 6)).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^磁盘剩余空间 = [0-9]+字节$")).match(label(w, 7)).hasMatch());
    QCOMPARE(label(w, 8), QStringLiteral("备份所需磁盘空间 = %1字节").arg(sum));
    QCOMPARE(w->installFolder(), dir.path());
    // The current directory is moved off dir before dir is removed at the end of the scope.
    QDir::setCurrent(QDir::tempPath());
}

void TestBackupWindow::panelsAndClosing()
{
    kvtest::DataFolder folder;
    BackupWindow *w = openBackupWindow();
    auto *save = unit<QPushButton>(w, "按钮4");
    // 按钮4 starts covered. 按钮3 brings its panel to the top, and 按钮5 brings up the panel holding
    // 按钮6, which covers 按钮4 again.
    QVERIFY(!kvtest::coveredBy(save).isEmpty()); // under the statistics panel
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮3")));
    QVERIFY(kvtest::coveredBy(save).isEmpty());
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮5")));
    QVERIFY(kvtest::coveredBy(unit<QPushButton>(w, "按钮6")).isEmpty());
    QVERIFY(!kvtest::coveredBy(save).isEmpty());
    // The close box hides the window; it opens again on the statistics panel.
    QVERIFY(kvtest::clickUnit(unit<QWidget>(w, "图形按钮1")));
    QVERIFY(!w->isVisible());
    // Opening again after the close box gives back the same hidden window object, not a new one.
    QCOMPARE(openBackupWindow(), w);
    QVERIFY(kvtest::coveredBy(unit<QLabel>(w, "标签3")).isEmpty());
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮7")));
    // Esc unloads it: the next opening is a fresh window.
    QPointer<BackupWindow> old(w);
    // Esc leads to the window's deletion. QTRY_VERIFY runs the event loop until the guarded
    // pointer turns null.
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(old.isNull());
}

void TestBackupWindow::backupButton()
{
    kvtest::DataFolder folder;
    // The recorder answers every box with OK and keeps its text and title for the checks.
    kvtest::MessageRecorder messages;
    BackupWindow *w = openBackupWindow();
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮1")));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("数据库已安全备份！")});
    QCOMPARE(messages.lastTitle(), QStringLiteral("信息："));
    // After the backup, the backup folder and lib give the same copiedDigest.
    QCOMPARE(kvtest::copiedDigest(datacopies::backupFolder()), kvtest::copiedDigest(folder.lib()));
}

void TestBackupWindow::backupWithoutBackupFolderClaimsNothing()
{
    kvtest::DataFolder folder;
    // With the backup folder removed, the backup shows one failure message and does not create the
    // folder.
    QVERIFY(QDir(datacopies::backupFolder()).removeRecursively());
    kvtest::MessageRecorder messages;
    BackupWindow *w = openBackupWindow();
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮1")));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.lastText().startsWith(QStringLiteral("数据库备份失败")));
    QVERIFY(!QFileInfo::exists(datacopies::backupFolder()));
    // Restoring from a missing backup changes nothing either.
    const auto before = kvtest::folderDigest(folder.lib());
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮2")));
    QCOMPARE(messages.lastText(), QStringLiteral("找不到备份文件夹 backup，数据库没有恢复！"));
    QCOMPARE(kvtest::folderDigest(folder.lib()), before);
}

void TestBackupWindow::restoreButtonAsksAndRedisplaysTheMainWindow()
{
    kvtest::DataFolder folder(true);
    session().rightsLevel = RightsLevel::Administrator;
    auto *main = new MainWindow;
    main->show();
    // 数据源6 is the main window's stock source. Its row count, read before and after the restore,
    // shows the main window is redisplayed without a restart.
    DataSource *stock = main->units().数据源6;
    const int rows = stock->rows();
    QVERIFY(rows > 0);
    kvtest::MessageRecorder messages;
    BackupWindow *w = openBackupWindow();
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮1")));
    // These two rows are added after the backup, so a restore must drop them.
    stock->appendRows(2);
    QCOMPARE(stock->rows(), rows + 2);

    messages.answer = false; // Cancel changes nothing
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮2")));
    QCOMPARE(messages.lastText(), QStringLiteral("资料恢复将使数据库恢复到上次备分时的数据，还要继续吗？"));
    QCOMPARE(messages.lastTitle(), QStringLiteral("提示"));
    QCOMPARE(stock->rows(), rows + 2);

    messages.answer = true;
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮2")));
    QCOMPARE(messages.lastText(), QStringLiteral("数据库已安全恢复！"));
    QCOMPARE(stock->rows(), rows); // shown without a restart
    QCOMPARE(main->units().组合框1->count(), rows);
}

void TestBackupWindow::snapshotPathBox_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");
    // Names are yyyyMMdd with zero-padded month and day: 5 March 2008 gives 20080305.
    QTest::newRow("5 March 2008") << QDate(2008, 3, 5) << QStringLiteral("20080305");
    QTest::newRow("15 January 2008") << QDate(2008, 1, 15) << QStringLiteral("20080115");
    QTest::newRow("5 November 2008") << QDate(2008, 11, 5) << QStringLiteral("20081105");
}

void TestBackupWindow::snapshotPathBox()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    kvtest::DataFolder folder;
    BackupWindow *w = openBackupWindow();
    // setToday replaces the window's clock, so the folder name does not depend on the real date.
    w->setToday([day] { return day; });
    const QString hist = folder.path() + QStringLiteral("/hist");
    QVERIFY(QDir().mkpath(hist));
    unit<DirectoryBox>(w, "目录框1")->setDirectory(hist);
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮3"))); // the panel paints and fills the box
    // QTRY_COMPARE waits for the panel to fill the box. The path is the chosen folder plus the
    // day's name and a trailing slash.
    QTRY_COMPARE(unit<EditBox>(w, "编辑框1")->text(), hist + QLatin1Char('/') + name + QLatin1Char('/'));
}

void TestBackupWindow::snapshotSavesAndEndsTheProgram()
{
    kvtest::DataFolder folder;
    kvtest::MessageRecorder messages;
    BackupWindow *w = openBackupWindow();
    bool ended = false;
    // setEndProgram replaces the program's exit with a flag, so the test process survives the
    // snapshot.
    w->setEndProgram([&] { ended = true; });
    w->setToday([] { return QDate(2008, 3, 5); });
    unit<DirectoryBox>(w, "目录框1")->setDirectory(folder.path());
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮3")));
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮4")));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("历史记录已安全备份！软件将正常退出！")});
    QVERIFY(ended);
    // The snapshot is made in a folder named for the day, inside the folder chosen in 目录框1.
    QCOMPARE(kvtest::copiedDigest(folder.path() + QStringLiteral("/20080305")), kvtest::copiedDigest(folder.lib()));
}

void TestBackupWindow::snapshotExistingFolderCancelCopiesNothing()
{
    kvtest::DataFolder folder;
    // A recorder built with false answers Cancel to the existing-folder question.
    kvtest::MessageRecorder messages(false);
    const QString snapshot = folder.path() + QStringLiteral("/20080305");
    QVERIFY(QDir().mkpath(snapshot));
    writeFile(snapshot + QStringLiteral("/设置.edb"), 10);
    BackupWindow *w = openBackupWindow();
    bool ended = false;
    w->setEndProgram([&] { ended = true; });
    w->setToday([] { return QDate(2008, 3, 5); });
    unit<DirectoryBox>(w, "目录框1")->setDirectory(folder.path());
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮3")));
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮4")));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("此目录已经存在！是否继续保存？")});
    QCOMPARE(messages.lastTitle(), QStringLiteral("信息："));
    QVERIFY(!ended);
    // After Cancel the folder still holds only the 10-byte file written before.
    QCOMPARE(QDir(snapshot).entryList(QDir::Files), QStringList{QStringLiteral("设置.edb")});
    QCOMPARE(QFileInfo(snapshot + QStringLiteral("/设置.edb")).size(), 10);

    // OK replaces the files of the same names and ends the program.
    messages.answer = true;
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮4")));
    QVERIFY(ended);
    QCOMPARE(kvtest::copiedDigest(snapshot), kvtest::copiedDigest(folder.lib()));
}

void TestBackupWindow::snapshotUncreatableFolderIsAnError()
{
    kvtest::DataFolder folder;
    kvtest::MessageRecorder messages;
    BackupWindow *w = openBackupWindow();
    bool ended = false;
    w->setEndProgram([&] { ended = true; });
    // A folder cannot be made inside a file (nor in a folder without write
    // rights, which root would not feel).
    const QString notAFolder = folder.path() + QStringLiteral("/文件");
    // A 3-byte file stands where the directory box points, so no snapshot folder can be made under
    // it.
    writeFile(notAFolder, 3);
    unit<DirectoryBox>(w, "目录框1")->setDirectory(notAFolder);
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮3")));
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮4")));
    // Exactly one message is shown: the failure, with no success message and no question before
    // it.
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.lastText().startsWith(QStringLiteral("历史记录保存失败，没有保存任何文件")));
    QVERIFY(!ended);
}

void TestBackupWindow::historyRestoreRefusals_data()
{
    QTest::addColumn<QString>("folder"); // relative to the program folder
    QTest::addColumn<QString>("message");
    // help has no order table and lib is the current data folder; both are refused after the
    // confirmation.
    QTest::newRow("no order table") << QStringLiteral("help") << QStringLiteral("该目录不是历史记录数据库目录！");
    QTest::newRow("data folder itself") << QStringLiteral("lib")
                                        << QStringLiteral("该目录就是当前的数据库目录，数据库没有改变！");
}

void TestBackupWindow::historyRestoreRefusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    kvtest::DataFolder data;
    // The digest of lib taken before the click is compared afterwards to show the refusal changed
    // no file.
    const auto before = kvtest::folderDigest(data.lib());
    kvtest::MessageRecorder messages;
    BackupWindow *w = openBackupWindow();
    unit<DirectoryBox>(w, "目录框2")->setDirectory(data.path() + QLatin1Char('/') + folder);
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮5")));
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮6")));
    // The confirmation comes first and is answered OK; the refusal is the second message.
    QCOMPARE(messages.texts(),
             (QStringList{QStringLiteral("历史记录恢复将使数据库恢复到从前的记录，当前的数据库将彻底被刷新，还要继续吗？"), message}));
    QCOMPARE(messages.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(kvtest::folderDigest(data.lib()), before);
}

void TestBackupWindow::historyRestoreFromSnapshot()
{
    kvtest::DataFolder data(true);
    const QString snapshot = data.path() + QStringLiteral("/hist/20240102");
    QVERIFY(QDir().mkpath(data.path() + QStringLiteral("/hist"))); // a snapshot makes no missing parent
    QVERIFY(datacopies::saveSnapshot(snapshot).ok);
    // The table is opened before the restore and stays open. Four records are appended after the
    // snapshot, and afterwards the open table reads 0.
    auto orders = RecordTable::open(paths::resolveDatabase(tables::productionLineTable()));
    orders->appendRecords(4);
    kvtest::MessageRecorder messages;
    BackupWindow *w = openBackupWindow();
    unit<DirectoryBox>(w, "目录框2")->setDirectory(snapshot);
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮5")));
    // This box shows the chosen path without the trailing slash that the save box adds.
    QTRY_COMPARE(unit<EditBox>(w, "编辑框2")->text(), snapshot);
    QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮6")));
    QCOMPARE(messages.lastText(), QStringLiteral("数据库已安全恢复！由于数据库恢复到历史记录，请退出软件，并将系统时间调整到该历史记录的时间后再进入软件！"));
    QCOMPARE(orders->recordCount(), 0);
    QCOMPARE(kvtest::copiedDigest(data.lib()), kvtest::copiedDigest(snapshot));
}

void TestBackupWindow::unsoundFileKeepsItsGoodBackup_data()
{
    QTest::addColumn<QString>("file"); // in lib
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("atExit"); // else 备份数据库
    const QString formula = QStringLiteral("PF-9.edb");
    const QString category = QStringLiteral("配方类别.edb");
    const QString orders = QStringLiteral("生产单库.edb");
    // Eight file-and-damage pairs, each run at exit and by the backup button, give 16 rows.
    const struct { QString file, damage; } cases[] = {
        {formula, QStringLiteral("empty")},
        {formula, QStringLiteral("not a database")},
        {formula, QStringLiteral("header")},
        {formula, QStringLiteral("records")},
        {category, QStringLiteral("header")},
        {category, QStringLiteral("records")},
        {orders, QStringLiteral("odd-day index")},
        {orders, QStringLiteral("day index")},
    };
    for (const auto &c : cases)
        for (const bool atExit : {false, true})
            QTest::addRow("%s, %s, %s", qPrintable(c.file), qPrintable(c.damage), atExit ? "exit" : "backup button")
                << c.file << c.damage << atExit;
}

// Whatever a restore would refuse, a backup never copies over the earlier
// copy: it keeps that copy and names the file.
void TestBackupWindow::unsoundFileKeepsItsGoodBackup()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(bool, atExit);
    kvtest::DataFolder data;
    const QString lib = data.lib();
    const QString path = lib + QLatin1Char('/') + file;
    const QString backedUp = datacopies::backupFolder() + QLatin1Char('/') + file;
    // PF-9.edb is created with three records so that a formula file exists to damage.
    QVERIFY(RecordTable::create(lib + QStringLiteral("/PF-9.edb"), tables::formulaFields()));
    RecordTable::open(lib + QStringLiteral("/PF-9.edb"))->appendRecords(3);
    // Forty order lines with their indexes give the index cases records to leave out of an index.
    kvtest::appendOrderLines(40);
    {
        auto lines = RecordTable::open(kvtest::orderTable());
        QVERIFY(production::ensureLineIndexes(lines.get()));
    }
    // The first backup is taken while every file is sound, and good is the digest of that copy.
    QVERIFY(datacopies::backupDataFolder().ok);
    const auto good = kvtest::folderDigest(datacopies::backupFolder());
    // Every handle is closed before the bytes are changed and reopened after, so no open
    // connection keeps the old pages.
    db::closeAll();
    QVERIFY(closeOpenTables());

    // empty cuts the file to zero bytes; not a database writes 8192 bytes of 'x' from the start;
    // header writes 40 bytes from offset 60, inside the 100-byte header; records writes 512 bytes
    // over the records' root page; the index cases insert a row through leaveRecordOutOfIndex with
    // the named index.
    if (damage == QLatin1String("empty"))
        QVERIFY(QFile::resize(path, 0));
    else if (damage == QLatin1String("not a database"))
        overwrite(path, 0, QByteArray(8192, 'x'));
    else if (damage == QLatin1String("header"))
        overwrite(path, 60, QByteArray(40, '\xa5'));
    else if (damage == QLatin1String("records"))
        overwrite(path, recordsRootOffset(path), QByteArray(512, '\xa5'));
    else if (damage == QLatin1String("odd-day index"))
        kvtest::leaveRecordOutOfIndex(path, "kv_lines_odd_day", "INSERT INTO kv_records(f1, f2) VALUES('不是日期', 'SCD-X')");
    else
        kvtest::leaveRecordOutOfIndex(path, "kv_lines_day", "INSERT INTO kv_records(f1, f2) VALUES('2024-03-05 08:00:00', 'SCD-X')");
    reopenOpenTables();
    // For the header and records damage, the program's own open must already fail and report
    // Damaged.
    if (damage == QLatin1String("header") || damage == QLatin1String("records")) {
        // The program itself finds the file damaged.
        RecordTable::OpenFailure failure = RecordTable::OpenFailure::None;
        QVERIFY(!RecordTable::open(path, nullptr, &failure));
        QCOMPARE(failure, RecordTable::OpenFailure::Damaged);
    }

    kvtest::MessageRecorder messages;
    // At exit the backup is reached by clicking 图形按钮2 on the main window. The window is then
    // deleted through a QPointer, which is null if the click has already deleted it.
    if (atExit) {
        session().rightsLevel = RightsLevel::Administrator;
        auto *main = new MainWindow;
        QPointer<MainWindow> alive = main;
        main->show();
        QVERIFY(kvtest::clickUnit(main->findChild<PictureButton *>(QStringLiteral("图形按钮2"))));
        delete alive.data();
    } else {
        BackupWindow *w = openBackupWindow();
        QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮1")));
    }
    // A good result has no success message and a failure list with the file on a line of its own.
    // The backed-up copy of that file must still match good.
    QVERIFY(!messages.texts().contains(QStringLiteral("数据库已安全备份！")));
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("以下数据表已损坏，没有备份")), qPrintable(messages.lastText()));
    QVERIFY2(messages.lastText().split(QLatin1Char('\n')).contains(file), qPrintable(messages.lastText()));
    QCOMPARE(kvtest::folderDigest(datacopies::backupFolder()).value(file), good.value(file));
    // The restore judges the backup by the same rule: it takes it whole.
    QVERIFY(datacopies::checkRestoreSource(datacopies::backupFolder()).usable());
}

// A formula added after the backup or snapshot loses its record in the
// restore: its files leave lib for a folder the message names, and its code
// can be used again.
void TestBackupWindow::restoreSetsAsideFormulasItsCatalogueLacks_data()
{
    QTest::addColumn<bool>("history");
    QTest::newRow("恢复数据库") << false;
    QTest::newRow("恢复历史记录") << true;
}

void TestBackupWindow::restoreSetsAsideFormulasItsCatalogueLacks()
{
    QFETCH(bool, history);
    kvtest::DataFolder data(true);
    const QString snapshot = data.path() + QStringLiteral("/hist/20240102");
    QVERIFY(QDir().mkpath(data.path() + QStringLiteral("/hist")));
    // The copy is taken before PF-NEW is added, so the catalogue in the copy lacks it.
    QVERIFY(history ? datacopies::saveSnapshot(snapshot).ok : datacopies::backupDataFolder().ok);
    const QStringList fields{QStringLiteral("涂料"), QStringLiteral("PF-NEW")};
    {
        DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
        QVERIFY(formulas::addNewFormula(catalog, fields));
    }
    // added keeps the digests of the new formula's files so that the set-aside copies can be
    // compared with them.
    const auto added = kvtest::folderDigest(data.lib());
    kvtest::MessageRecorder messages;
    BackupWindow *w = openBackupWindow();
    if (history) {
        unit<DirectoryBox>(w, "目录框2")->setDirectory(snapshot);
        QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮5")));
        QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮6")));
    } else {
        QVERIFY(kvtest::clickUnit(unit<QPushButton>(w, "按钮2")));
    }
    const QString shown = messages.lastText();
    QVERIFY2(shown.startsWith(QStringLiteral("数据库已安全恢复！")), qPrintable(shown));
    const QString aside = data.path() + QLatin1Char('/') + foldernames::setAsideFolderName();
    // The set-aside folder must hold exactly one stamped subfolder; the test reads its name
    // instead of predicting it.
    const QStringList stamps = QDir(aside).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(stamps.size(), 1);
    const QString folder = aside + QLatin1Char('/') + stamps.first();
    // The message names the folder with native separators and then lists both files of the
    // formula, one per line.
    QVERIFY2(shown.endsWith(QStringLiteral("\n\n以下配方文件不属于恢复后的配方库，已移到 ") + QDir::toNativeSeparators(folder)
                            + QStringLiteral("：\nPF-NEW.edb\nPF-NEW.edt")),
             qPrintable(shown));
    const auto setAside = kvtest::folderDigest(folder);
    QCOMPARE(setAside.keys(), (QStringList{QStringLiteral("PF-NEW.edb"), QStringLiteral("PF-NEW.edt")}));
    for (auto it = setAside.cbegin(); it != setAside.cend(); ++it)
        QCOMPARE(it.value(), added.value(it.key()));
    QVERIFY(!QFile::exists(data.lib() + QStringLiteral("/PF-NEW.edb")));
    // After the restore, the code PF-NEW counts as usable again, and a second addNewFormula with
    // it succeeds.
    QCOMPARE(formulas::checkNewCodeFiles(QStringLiteral("PF-NEW")), formulas::NewCode::Usable);
    DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
    QVERIFY(formulas::addNewFormula(catalog, fields));
}

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
