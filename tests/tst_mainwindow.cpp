// The main window frame: placement, menu rights and single instances, the
// operator display, the help page, and a run through the real login.
#include "app/helpwindow.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/otherwindows.h"
#include "data/session.h"
#include "app/startup.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/gui/screen.h"
#include "platform/gui/units.h"
#include "testsupport.h"
#include "upkeep/gui/exitbackuphandlers.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace kv;

// Each private slot is one QTest test. init and cleanup run around every one of them, and a slot
// whose name ends in _data supplies rows to the slot of the same name, which then runs once per
// row.
class TestMainWindow : public QObject {
    Q_OBJECT

    static void closeLoaded()
    {
        // Windows opened by clicks are reached only through loadedWindow and are held by no local
        // here, so cleanup deletes them through the test support before the next test starts.
        kvtest::deleteLoadedWindows();
    }

private Q_SLOTS:
    // The session is reset before each test because tests here write into session(), such as
    // rightsLevel, and startProgram logs in through it.
    void init() { resetSession(); }
    void cleanup()
    {
        closeLoaded();
        // After every test, whether or not it forced a size, an empty QSize goes to the same call
        // that fitToScreenPlacesMainWindow uses to force a screen size.
        screen::setSizeForTests(QSize());
    }

    void layout()
    {
        // The folder is declared before the window, and locals are destroyed in reverse order, so
        // the window is destroyed while its data folder still exists.
        kvtest::DataFolder folder;
        MainWindow w;
        // The window is built at a fixed 800 by 570, the size that the placement rows of
        // fitToScreenPlacesMainWindow are worked from.
        QCOMPARE(w.size(), QSize(800, 570));
        QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Korvanel"));
        // Each entry holds an object name, the expected geometry and the caption.
        // QWidget::geometry is relative to the parent, so rectangles of buttons in different
        // containers cannot be compared with each other.
        const struct { const char *name; QRect rect; const char *text; } units[] = {
            {"按钮10", {407, 18, 80, 20}, "生产计算"},
            {"按钮6", {486, 18, 80, 20}, "换算比重"},
            {"按钮2", {565, 18, 72, 20}, "智能配平"},
            {"按钮13", {119, 231, 60, 20}, "原料"},
            {"按钮7", {178, 231, 60, 20}, "信息"},
            {"按钮3", {410, 14, 80, 20}, "增加原料"},
            {"按钮5", {567, 14, 80, 20}, "删除原料"},
            {"按钮14", {345, 22, 64, 48}, "生产单"},
            {"按钮12", {344, 86, 64, 48}, "领料单"},
            {"按钮1", {97, 117, 80, 20}, "打印报表"},
        };
        for (const auto &u : units) {
            auto *b = w.findChild<QPushButton *>(QString::fromUtf8(u.name));
            // Failing with the name stops a missing button before the pointer is used on the next
            // lines.
            QVERIFY2(b, u.name);
            QCOMPARE(b->geometry(), u.rect);
            QCOMPARE(b->text(), QString::fromUtf8(u.text));
        }
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("选择框1"))->isChecked());
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("选择框4"))->isChecked());
        QCOMPARE(w.findChild<EditBox *>(QStringLiteral("编辑框10"))->text(), QStringLiteral("100"));
        QCOMPARE(w.findChild<EditBox *>(QStringLiteral("编辑框7"))->text(), QStringLiteral("0"));
        QCOMPARE(w.findChild<EditBox *>(QStringLiteral("编辑框1"))->text(), QStringLiteral("原料配方表"));
        QCOMPARE(w.findChild<EditBox *>(QStringLiteral("编辑框8"))->geometry(), QRect(80, 11, 568, 20));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("标签13"))->text(), QStringLiteral("无"));
        QCOMPARE(w.findChild<ComboBox *>(QStringLiteral("组合框1"))->currentText(), QStringLiteral("在此输入库存原料编号"));
        QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("分组框4"))->title(), QStringLiteral("配方打印、成本核算"));
        QVERIFY(w.findChild<Canvas *>(QStringLiteral("画板6"))->isHidden());
        QVERIFY(w.findChild<Grid *>(QStringLiteral("表格2"))->isHidden());
        QVERIFY(w.units().数据源3->isReadOnly());
        QCOMPARE(w.units().数据源3->rows(), 0);
    }

    // Each row gives a forced screen size and the top-left corner expected after show. The
    // 1024x768 row is the 800x570 window centred: (1024 − 800) / 2 = 112 and (768 − 570) / 2 = 99.
    // An 800x600 screen expects the corner (0, 0) rather than a centred y of 15. A 640x480 screen,
    // smaller than the window, expects the position set by move to stay.
    void fitToScreenPlacesMainWindow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("800x600") << QSize(800, 600) << QPoint(0, 0);
        QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(112, 99);
        QTest::newRow("640x480 unchanged") << QSize(640, 480) << QPoint(37, 41);
    }
    void fitToScreenPlacesMainWindow()
    {
        QFETCH(QSize, screen);
        QFETCH(QPoint, expected);
        kvtest::DataFolder folder;
        screen::setSizeForTests(screen);
        MainWindow w;
        // The window is moved before it is shown, so the 640x480 row can tell a kept position from
        // a placed one.
        w.move(37, 41);
        w.show();
        QCOMPARE(w.pos(), expected);
    }

    // Only level 0 is refused; both other levels open the settings window.
    void settingsNeedRights_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no rights") << 0 << false;
        QTest::newRow("administrator") << 1 << true;
        QTest::newRow("user with rights") << 2 << true;
    }
    void settingsNeedRights()
    {
        QFETCH(int, level);
        QFETCH(bool, opens);
        kvtest::DataFolder folder;
        // The recorder catches every box shown while it lives, so a refusal becomes a recorded
        // text instead of a modal box that would block the test.
        kvtest::MessageRecorder boxes;
        session().rightsLevel = RightsLevel(level);
        MainWindow w;
        w.show();
        QVERIFY(kvtest::clickUnit(w.findChild<PictureButton *>(QStringLiteral("图形按钮5"))));
        QCOMPARE(loadedWindow<SettingsWindow>() != nullptr, opens);
        // With rights the recorder must have seen no box at all; without them it must have seen
        // exactly the one refusal text.
        QCOMPARE(boxes.texts(), opens ? QStringList{} : QStringList{QStringLiteral("无设置权限！")});
    }

    // A second press must not build a second query window, and a hidden window is shown again as
    // the same object.
    void oneQueryWindowAfterTwoPresses()
    {
        kvtest::DataFolder folder;
        MainWindow w;
        w.show();
        auto *button = w.findChild<PictureButton *>(QStringLiteral("图形按钮3"));
        QVERIFY(kvtest::clickUnit(button));
        QVERIFY(kvtest::clickUnit(button));
        int count = 0;
        // loadedWindow yields a single window, so every top-level widget is counted instead, which
        // catches a second QueryWindow that loadedWindow would not report.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QueryWindow *>(top))
                ++count;
        QCOMPARE(count, 1);
        QueryWindow *query = loadedWindow<QueryWindow>();
        QVERIFY(query->isVisible());
        // After hideAndReturn the window is hidden but kept, and the third press must bring back
        // that same pointer.
        query->hideAndReturn();
        QVERIFY(!query->isVisible());
        QVERIFY(kvtest::clickUnit(button));
        QCOMPARE(loadedWindow<QueryWindow>(), query);
        QVERIFY(query->isVisible());
    }

    void operatorShownOnRepaint()
    {
        kvtest::DataFolder folder;
        // The settings table is opened directly, and its row 1, field 5 is set to the operator
        // name before the window exists. Rows and fields are numbered from 1.
        DataSource settings(new DatabaseProvider(QStringLiteral("lib\\设置")));
        settings.setCell(1, 5, QStringLiteral("张三"));
        MainWindow w;
        w.show();
        auto *box = w.findChild<EditBox *>(QStringLiteral("编辑框5"));
        // Other text is put into the box first, so the final compare proves that the repaint wrote
        // the name rather than leaving a value set at start.
        box->setText(QStringLiteral("别人"));
        // QWidget::grab renders the canvas, which runs its painting; that repaint is what must
        // refill 编辑框5.
        w.findChild<Canvas *>(QStringLiteral("画板1"))->grab();
        QCOMPARE(box->text(), QStringLiteral("张三"));
    }

    void helpPage()
    {
        kvtest::DataFolder folder;
        MainWindow w;
        w.show();
        auto *button = w.findChild<PictureButton *>(QStringLiteral("图形按钮7"));
        QVERIFY(kvtest::clickUnit(button));
        HelpWindow *help = loadedWindow<HelpWindow>();
        QVERIFY(help);
        QCOMPARE(help->size(), QSize(580, 382));
        QCOMPARE(help->findChild<PictureButton *>(QStringLiteral("图形按钮1"))->geometry(), QRect(552, 4, 21, 21));
        QCOMPARE(help->browser()->geometry(), QRect(10, 37, 560, 336));
        // The address must be a file URL whose tail uses backslashes, and the page text must
        // contain the title of the help file.
        QVERIFY(help->browser()->address().startsWith(QStringLiteral("file:///")));
        QVERIFY(help->browser()->address().endsWith(QStringLiteral("\\help\\系统说明.htm")));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("系统说明")));
        // A second press of 图形按钮7 must return the same HelpWindow rather than open another.
        QVERIFY(kvtest::clickUnit(button));
        QCOMPARE(loadedWindow<HelpWindow>(), help);
    }

    void missingDataFolderIsReported()
    {
        QTemporaryDir empty;
        // The program folder points at an empty temporary directory, which has no data folder, so
        // dataFolderProblem must name the missing folder.
        paths::setProgramFolder(empty.path());
        QVERIFY(dataFolderProblem().contains(QStringLiteral("找不到数据文件夹")));
        // Creating a DataFolder afterwards is enough for dataFolderProblem to return an empty
        // text.
        kvtest::DataFolder folder;
        QVERIFY(dataFolderProblem().isEmpty());
    }

    // Enter moves the focus on from a box, and presses a focused button.
    void enterMovesOnOrPresses_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("pressed"); // empty: the focus moves on instead
        QTest::newRow("生产计算") << QStringLiteral("按钮10") << QStringLiteral("按钮10");
        QTest::newRow("增加原料") << QStringLiteral("按钮3") << QStringLiteral("按钮3");
        QTest::newRow("生产量 box") << QStringLiteral("编辑框10") << QString();
        QTest::newRow("表名 box") << QStringLiteral("编辑框1") << QString();
    }
    void enterMovesOnOrPresses()
    {
        QFETCH(QString, focus);
        QFETCH(QString, pressed);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        MainWindow w;
        w.show();
        w.activateWindow();
        // Key events reach the focused widget only in an active window, so the test waits for
        // activation before moving the focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList clicked;
        // Every button of the window is logged, not only the expected one. The compare therefore
        // also fails if Enter presses some other button, such as a default button.
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            connect(b, &QAbstractButton::clicked, this, [&clicked, b] { clicked << b->objectName(); });
        QWidget *unit = w.findChild<QWidget *>(focus);
        unit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(unit, Qt::Key_Return);
        QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
        // For a box, Enter must press no button and must take the focus away from it.
        if (pressed.isEmpty())
            QVERIFY(!unit->hasFocus());
    }

    // The real start: the login window, a login, the main window, its exit.
    void loginIntoMainWindow()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        // sawMain and typed make each step run only once, because the timer keeps firing every 20
        // ms while a window stays visible.
        bool sawMain = false;
        bool typed = false;
        QString operatorShown;
        // The windows are modal: a timer plays the user inside their loops.
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            if (auto *login = loadedWindow<LoginWindow>(); login && login->isVisible() && !typed) {
                typed = true;
                login->findChild<ComboBox *>(QStringLiteral("组合框1"))->setEditText(QStringLiteral("管理员"));
                auto *box = login->findChild<EditBox *>(QStringLiteral("编辑框2"));
                // The password box is cleared first, so the typed text replaces anything the
                // window put there.
                box->clear();
                QTest::keyClicks(box, QStringLiteral("admin"));
                // Return in the password box is the login itself; no login button is clicked.
                QTest::keyClick(box, Qt::Key_Return);
            } else if (auto *main = loadedWindow<MainWindow>(); main && main->isVisible() && !sawMain) {
                sawMain = true;
                // The canvas is rendered before the text is read, so its repaint fills 编辑框5 with
                // the logged-in operator, as operatorShownOnRepaint checks.
                main->findChild<Canvas *>(QStringLiteral("画板1"))->grab();
                operatorShown = main->findChild<EditBox *>(QStringLiteral("编辑框5"))->text();
                // 图形按钮2 starts the exit. The recorder answers the question, and the program's
                // loops end, so startProgram returns.
                QVERIFY(kvtest::clickUnit(main->findChild<PictureButton *>(QStringLiteral("图形按钮2"))));
            }
        });
        user.start(20);
        // startProgram returns only when the program ends. It gives 0 after a login and a normal
        // exit, against 1 when the login window is left without a login.
        QCOMPARE(startProgram(), 0);
        QVERIFY(sawMain);
        QCOMPARE(operatorShown, QStringLiteral("管理员"));
        QCOMPARE(session().rightsLevel, RightsLevel::Administrator);
        // The exit asks its question and then reports the backup, so exactly these two texts are
        // recorded, in this order.
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("真的要退出吗？正常退出会自动备份数据库。"), QStringLiteral("数据库已安全备份！")}));
        QVERIFY(QFile::exists(folder.path() + QStringLiteral("/backup/设置.edb")));
    }

    // A backup that could not be made is not reported as made.
    void exitReportsAFailedBackup_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("backupFolder");
        QTest::addColumn<QString>("report");
        QTest::newRow("cancel") << false << true << QString();
        QTest::newRow("backed up") << true << true << QStringLiteral("数据库已安全备份！");
        QTest::newRow("no backup folder") << true << false << QStringLiteral("数据库备份失败");
    }
    void exitReportsAFailedBackup()
    {
        QFETCH(bool, answer);
        QFETCH(bool, backupFolder);
        QFETCH(QString, report);
        kvtest::DataFolder folder;
        // Without the backup folder the backup cannot be written, and the third row expects that
        // to be reported as a failure.
        if (!backupFolder)
            QVERIFY(QDir(folder.path() + QStringLiteral("/backup")).removeRecursively());
        // The recorder answers the exit question with answer: false stands for Cancel, true for
        // OK.
        kvtest::MessageRecorder boxes(answer);
        // The window is made on the heap and watched through QPointer because an accepted exit may
        // delete it. A deleted window turns alive into null, so alive && alive->isVisible() counts
        // a deleted window and a hidden one alike as closed.
        auto *w = new MainWindow;
        QPointer<MainWindow> alive = w;
        w->show();
        QVERIFY(kvtest::clickUnit(w->findChild<PictureButton *>(QStringLiteral("图形按钮2"))));
        QCOMPARE(boxes.shown.first().title, QStringLiteral("提示"));
        // Cancel leaves only the question; OK adds the backup report.
        QCOMPARE(boxes.shown.size(), answer ? 2 : 1);
        if (answer)
            QVERIFY(boxes.lastText().startsWith(report));
        QCOMPARE(alive && alive->isVisible(), !answer);
        // The backup copy of the settings table exists only when the exit went ahead and the
        // backup folder was there.
        QCOMPARE(QFile::exists(folder.path() + QStringLiteral("/backup/设置.edb")), answer && backupFolder);
        // delete on a null pointer does nothing, so this line holds whether or not the exit
        // deleted the window.
        delete alive.data();
    }

    // A close request from the window system (Alt+F4, a window manager's
    // close box) or the end of the desktop session runs the exit: Cancel
    // keeps the program running; OK backs up, reports and closes. A session
    // end that allows no question backs up without one.
    void closeRequestRunsTheExit_data()
    {
        QTest::addColumn<bool>("sessionEnd");
        QTest::addColumn<bool>("mayAsk");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("messages");
        const QString question = QStringLiteral("真的要退出吗？正常退出会自动备份数据库。");
        const QString done = QStringLiteral("数据库已安全备份！");
        QTest::newRow("close request, cancel") << false << true << false << QStringList{question};
        QTest::newRow("close request, OK") << false << true << true << QStringList{question, done};
        QTest::newRow("session end, cancel") << true << true << false << QStringList{question};
        QTest::newRow("session end, OK") << true << true << true << QStringList{question, done};
        QTest::newRow("session end without questions") << true << false << true << QStringList{};
    }
    void closeRequestRunsTheExit()
    {
        QFETCH(bool, sessionEnd);
        QFETCH(bool, mayAsk);
        QFETCH(bool, answer);
        QFETCH(QStringList, messages);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes(answer);
        auto *w = new MainWindow;
        QPointer<MainWindow> alive = w;
        w->show();
        // The window must be exposed so that windowHandle exists and a close request can reach it
        // by the window system's path.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (sessionEnd)
            QCOMPARE(exitOnSessionEnd(w, mayAsk), answer);
        else
            w->windowHandle()->close(); // as the window manager asks it
        QCOMPARE(boxes.texts(), messages);
        if (!messages.isEmpty())
            QCOMPARE(boxes.shown.first().title, QStringLiteral("提示"));
        QCOMPARE(alive && alive->isVisible(), !answer);
        // The backup file exists in exactly the rows where the exit went ahead.
        QCOMPARE(QFile::exists(folder.path() + QStringLiteral("/backup/设置.edb")), answer);
        delete alive.data();
    }

    void closingLoginWithoutLoginGivesOne()
    {
        kvtest::DataFolder folder;
        // The zero-delay timer fires only once startProgram has entered its event loop with the
        // login window up; Escape is then sent to that window.
        QTimer::singleShot(0, this, [] {
            auto *login = loadedWindow<LoginWindow>();
            QVERIFY(login);
            QTest::keyClick(login, Qt::Key_Escape);
        });
        // Leaving the login window without a login makes startProgram return 1.
        QCOMPARE(startProgram(), 1);
    }
};

// QTEST_MAIN creates the QApplication that the window tests need and runs every slot of
// TestMainWindow.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
