// Login: the check against the user table, the rights, the login settings
// and what the login writes into the settings record.
#include "app/login.h"
#include "app/loginwindow.h"
#include "data/session.h"
#include "data/datafolder.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/password.h"
#include "platform/core/recordstore.h"
#include "platform/gui/units.h"
#include "testsupport.h"
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

// Each test sets up its own data folder through kvtest::DataFolder. The folder's user table
// already holds one record before addUsers runs, so the first added user lands in row 2.
class TestLogin : public QObject {
    Q_OBJECT

    struct User { QString name, password, flag; bool hashed = true; };

    // Appends one row per user. After appendRows(1), rows() is the new last row. Column 1 holds
    // the name, column 2 the password, and column 3 the rights flag. With hashed false the
    // password is stored exactly as given, whether clear text or a string already hashed.
    static void addUsers(const QList<User> &users)
    {
        DataSource table(new DatabaseProvider(tables::userTable()));
        for (const User &u : users) {
            table.appendRows(1);
            const int r = table.rows();
            table.setCell(r, 1, u.name);
            table.setCell(r, 2, u.hashed ? password::hash(u.password) : u.password);
            table.setCell(r, 3, u.flag);
        }
    }

    // The settings table is a single record at row 1. The tests use field 2 for the date, 4 for
    // the weight unit, 5 for the operator name and 8 for the decimal places.
    static void setSetting(int field, const QString &text)
    {
        DataSource settings(new DatabaseProvider(tables::settingsRecord()));
        settings.setCell(1, field, text);
    }

    static QString setting(int field)
    {
        DataSource settings(new DatabaseProvider(tables::settingsRecord()));
        return settings.cell(1, field);
    }

    // Types into the real login window and presses Enter in the password box.
    static bool loginThroughWindow(const QString &name, const QString *typedPassword)
    {
        // QPointer becomes null if the window is destroyed while the key is handled. deleteLater
        // then runs only on a live window.
        QPointer<LoginWindow> window = new LoginWindow;
        window->show();
        auto *user = window->findChild<ComboBox *>(QStringLiteral("组合框1"));
        auto *box = window->findChild<EditBox *>(QStringLiteral("编辑框2"));
        user->setEditText(name);
        // A null password leaves the box's initial text in place, so Enter submits that text as it
        // is.
        if (typedPassword) {
            box->clear();
            QTest::keyClicks(box, *typedPassword);
        }
        QTest::keyClick(box, Qt::Key_Return);
        const bool ok = session().loggedIn;
        if (window)
            window->deleteLater();
        // Runs the pending deleteLater at once, so no window is left over into the next row or
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ok;
    }

private Q_SLOTS:
    // Runs before every test function and data row, so login state and rights never carry over
    // between them.
    void init() { resetSession(); }

    // The administrator name gives level 1 whatever the flag. Any other name gives 2 only for the
    // exact flag text "真", and 0 otherwise, so "True" counts as no rights.
    void rights_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("level");
        QTest::newRow("administrator whatever the flag") << QStringLiteral("管理员") << QStringLiteral("假") << 1;
        QTest::newRow("user with rights") << QStringLiteral("张三") << QStringLiteral("真") << 2;
        QTest::newRow("user without rights") << QStringLiteral("李四") << QStringLiteral("假") << 0;
        QTest::newRow("flag text other than 真") << QStringLiteral("王五") << QStringLiteral("True") << 0;
    }
    void rights()
    {
        QFETCH(QString, name);
        QFETCH(QString, flag);
        QFETCH(int, level);
        QCOMPARE(int(rightsFor(name, flag)), level);
    }

    // Passwords are compared case-sensitively. "empty password" clears the box and types nothing,
    // so Enter submits an empty string. The administrator is not among the rows addUsers adds
    // here.
    void loginFromTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("level");
        QTest::newRow("administrator") << QStringLiteral("管理员") << QStringLiteral("admin") << true << 1;
        QTest::newRow("hashed user with rights") << QStringLiteral("张三") << QStringLiteral("zs123") << true << 2;
        QTest::newRow("clear-text user without rights") << QStringLiteral("李四") << QStringLiteral("ls") << true << 0;
        QTest::newRow("wrong password") << QStringLiteral("张三") << QStringLiteral("zs124") << false << 0;
        QTest::newRow("case matters") << QStringLiteral("管理员") << QStringLiteral("ADMIN") << false << 0;
        QTest::newRow("unknown name") << QStringLiteral("赵六") << QStringLiteral("admin") << false << 0;
        QTest::newRow("empty password") << QStringLiteral("李四") << QStringLiteral("") << false << 0;
    }
    // A success shows no box and records the rights, the operator name and settings field 5. A
    // failure shows exactly one box with that text and title, and leaves field 5 empty.
    void loginFromTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, succeeds);
        QFETCH(int, level);
        kvtest::DataFolder folder;
        QVERIFY(folder.ok());
        // 张三 is stored hashed, the default, and 李四 in clear text, so both ways of storing a
        // password are checked through the window.
        addUsers({{QStringLiteral("张三"), QStringLiteral("zs123"), QStringLiteral("真")},
                  {QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("假"), false}});
        kvtest::MessageRecorder boxes;
        QCOMPARE(loginThroughWindow(name, &typed), succeeds);
        if (succeeds) {
            QVERIFY(boxes.shown.isEmpty());
            QCOMPARE(int(session().rightsLevel), level);
            QCOMPARE(session().login.operatorName, name);
            QCOMPARE(setting(5), name);
        } else {
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("用户名错或密码不正确")});
            QCOMPARE(boxes.lastTitle(), QStringLiteral("信息："));
            QCOMPARE(setting(5), QString());
        }
    }

    // The box starts with eight mask characters in password echo mode and holds at most 8
    // characters. Typing, Backspace, Tab, and Enter in the user box show nothing. Only Enter in
    // the password box runs the check, and after the failed check the text "ab" is left as typed.
    void onlyEnterChecks()
    {
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        LoginWindow window;
        window.show();
        auto *box = window.findChild<EditBox *>(QStringLiteral("编辑框2"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("********"));
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        QCOMPARE(box->maxLength(), 8);
        box->clear();
        QTest::keyClicks(box, QStringLiteral("abc"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(boxes.shown.isEmpty());
        // Enter in the user box does nothing either.
        QTest::keyClick(window.findChild<ComboBox *>(QStringLiteral("组合框1")), Qt::Key_Return);
        QVERIFY(boxes.shown.isEmpty());
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(!session().loggedIn);
        QCOMPARE(box->text(), QStringLiteral("ab"));
    }

    // The stored password is literally the mask text. With nothing typed, the untouched initial
    // text is what gets checked.
    void untouchedInitialTextIsThePassword()
    {
        kvtest::DataFolder folder;
        addUsers({{QStringLiteral("仓管"), QStringLiteral("********"), QStringLiteral("真")}});
        kvtest::MessageRecorder boxes;
        QVERIFY(loginThroughWindow(QStringLiteral("仓管"), nullptr));
        QCOMPARE(session().rightsLevel, RightsLevel::WithRights);
    }

    // A person clicks (or tabs) into the box showing "********" and types:
    // the typing replaces the mask, as the box holds at most 8 characters.
    void typedPasswordReplacesTheMask_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("click into the box") << true;
        QTest::newRow("Tab into the box") << false;
    }
    void typedPasswordReplacesTheMask()
    {
        QFETCH(bool, byMouse);
        kvtest::DataFolder folder;
        kvtest::MessageRecorder boxes;
        LoginWindow window;
        window.show();
        window.activateWindow();
        // Focus moves only inside an active window. Without this wait, the click or the Tab could
        // leave the focus where it was.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *user = window.findChild<ComboBox *>(QStringLiteral("组合框1"));
        auto *box = window.findChild<EditBox *>(QStringLiteral("编辑框2"));
        user->setFocus();
        user->setEditText(QStringLiteral("管理员"));
        if (byMouse)
            QVERIFY(kvtest::clickUnit(box));
        else
            QTest::keyClick(user, Qt::Key_Tab);
        // Confirms the keys will reach the password box before they are typed.
        QVERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("admin"));
        QCOMPARE(box->text(), QStringLiteral("admin"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(boxes.texts(), QStringList{});
        QVERIFY(session().loggedIn);
    }

    // The list holds the administrator first, then each name from the table, in order. No entry is
    // preselected, so the edit text starts empty.
    void userListFilledFromTable()
    {
        kvtest::DataFolder folder;
        addUsers({{QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("真")}});
        LoginWindow window;
        auto *user = window.findChild<ComboBox *>(QStringLiteral("组合框1"));
        QCOMPARE(user->count(), 2);
        QCOMPARE(user->itemText(0), QStringLiteral("管理员"));
        QCOMPARE(user->itemText(1), QStringLiteral("张三"));
        QCOMPARE(user->currentText(), QString());
    }

    // The user table's first row is already taken, so 张三 lands in rows 2 (假) and 3 (真).
    // findLoginRecord returns 2, the first match, and the login through the window gets that
    // record's rights, None.
    void lowerRecordDecides()
    {
        kvtest::DataFolder folder;
        addUsers({{QStringLiteral("张三"), QStringLiteral("pw"), QStringLiteral("假")},
                  {QStringLiteral("张三"), QStringLiteral("pw"), QStringLiteral("真")}});
        DataSource users(new DatabaseProvider(tables::userTable()));
        QCOMPARE(findLoginRecord(users, QStringLiteral("张三"), QStringLiteral("pw")), 2);
        kvtest::MessageRecorder boxes;
        const QString pw = QStringLiteral("pw");
        QVERIFY(loginThroughWindow(QStringLiteral("张三"), &pw));
        QCOMPARE(session().rightsLevel, RightsLevel::None);
    }

    // 甲 lands in rows 2 and 3, and 乙 in row 4, after the folder's own first row. A return of 0
    // means no record matched.
    void hashedAndClearTextRecords()
    {
        kvtest::DataFolder folder;
        const QString stored = password::hash(QStringLiteral("pw"));
        addUsers({{QStringLiteral("甲"), stored, QStringLiteral("真"), false},
                  {QStringLiteral("甲"), stored, QStringLiteral("假"), false}});
        DataSource users(new DatabaseProvider(tables::userTable()));
        // Both records carry the hashed form: the first one decides, and the
        // stored hash typed as a password verifies against neither.
        QCOMPARE(findLoginRecord(users, QStringLiteral("甲"), QStringLiteral("pw")), 2);
        QCOMPARE(findLoginRecord(users, QStringLiteral("甲"), stored), 0);
        addUsers({{QStringLiteral("乙"), QStringLiteral("plain"), QStringLiteral("真"), false}});
        // A clear-text record matches only the exact text, so "Plain" finds nothing.
        QCOMPARE(findLoginRecord(users, QStringLiteral("乙"), QStringLiteral("plain")), 4);
        QCOMPARE(findLoginRecord(users, QStringLiteral("乙"), QStringLiteral("Plain")), 0);
    }

    // A user row just added in the settings (no name, no password yet)
    // opens nothing.
    void emptyNameOrPasswordMatchesNothing()
    {
        kvtest::DataFolder folder;
        DataSource users(new DatabaseProvider(tables::userTable()));
        // An empty name finds nothing, even against an empty table. The rows added next keep an
        // empty name or an empty password from ever matching.
        QCOMPARE(findLoginRecord(users, QString(), QStringLiteral("admin")), 0);
        addUsers({{QString(), QString(), QStringLiteral("假"), false}});
        QCOMPARE(findLoginRecord(users, QString(), QString()), 0);
        addUsers({{QStringLiteral("新"), QString(), QStringLiteral("真"), false}});
        QCOMPARE(findLoginRecord(users, QStringLiteral("新"), QString()), 0);
    }

    void dateWrittenOnlyOnANewDay_data()
    {
        QTest::addColumn<bool>("sameDay");
        QTest::newRow("same day") << true;
        QTest::newRow("new day") << false;
    }
    // The spy records field numbers in write order. A login always writes field 5. It writes field
    // 2 only when the stored date text differs from the given day, and then after field 5. Either
    // way the date field ends holding that day's text.
    void dateWrittenOnlyOnANewDay()
    {
        QFETCH(bool, sameDay);
        kvtest::DataFolder folder;
        const QDate today(2026, 3, 5);
        setSetting(2, sameDay ? QStringLiteral("2026年3月5日") : QStringLiteral("2026年3月4日"));
        DataSource settings(new DatabaseProvider(tables::settingsRecord()));
        QList<int> written;
        connect(settings.provider(), &Provider::cellChanged, this, [&](int, int field) { written.append(field); });
        applyLogin(settings, QStringLiteral("管理员"), QStringLiteral("真"), today);
        QCOMPARE(written, (sameDay ? QList<int>{5} : QList<int>{5, 2}));
        QCOMPARE(settings.cell(1, 2), QStringLiteral("2026年3月5日"));
    }

    // Field 8 gives the decimal places: "2" gives 2, "3.9" is truncated to 3, and empty or
    // non-numeric text gives 0. Field 4 is copied as the weight unit unchanged, including when it
    // is empty.
    void loginSettings_data()
    {
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("decimalPlaces");
        QTest::newRow("two") << QStringLiteral("2") << QStringLiteral("kg") << 2;
        QTest::newRow("3.9 truncates") << QStringLiteral("3.9") << QStringLiteral("公斤") << 3;
        QTest::newRow("empty") << QString() << QString() << 0;
        QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("吨") << 0;
    }
    void loginSettings()
    {
        QFETCH(QString, places);
        QFETCH(QString, unit);
        QFETCH(int, decimalPlaces);
        kvtest::DataFolder folder;
        setSetting(8, places);
        setSetting(4, unit);
        DataSource settings(new DatabaseProvider(tables::settingsRecord()));
        applyLogin(settings, QStringLiteral("管理员"), QStringLiteral("真"), QDate::currentDate());
        QCOMPARE(session().login.decimalPlaces, decimalPlaces);
        QCOMPARE(session().login.weightUnit, unit);
    }

    // The data-folder builder: the administrator's password is the one given,
    // and a data folder in any case is never built over.
    void builderAdminPassword_data()
    {
        QTest::addColumn<QString>("existing"); // a folder made beforehand
        QTest::addColumn<QString>("adminPassword");
        QTest::addColumn<bool>("built");
        QTest::newRow("eight characters") << QString() << QStringLiteral("密码123456") << true;
        QTest::newRow("nine characters") << QString() << QStringLiteral("123456789") << false;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("lib exists") << QStringLiteral("lib") << QStringLiteral("secret") << false;
        QTest::newRow("Lib exists") << QStringLiteral("Lib") << QStringLiteral("secret") << false;
    }
    // "密码123456" is eight QString characters and builds, while nine characters or an empty
    // password are refused. A folder already named "lib" or "Lib" also stops the build. The error
    // is set exactly when the build fails.
    void builderAdminPassword()
    {
        QFETCH(QString, existing);
        QFETCH(QString, adminPassword);
        QFETCH(bool, built);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!existing.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(existing));
        datafolder::Options options;
        options.adminPassword = adminPassword;
        QString error;
        QCOMPARE(datafolder::build(dir.path(), options, &error), built);
        QCOMPARE(error.isEmpty(), built);
        // A refused build creates no lib folder. Only a "lib" made beforehand is still there.
        QCOMPARE(QDir(dir.path()).exists(QStringLiteral("lib")), built || existing == QStringLiteral("lib"));
        if (!built)
            return;
        // On success, row 1 of the new user table is the administrator. Column 2 holds a hashed
        // password that verifies against the one given.
        auto users = RecordTable::open(dir.filePath(QStringLiteral("lib/用户设置.edb")));
        QVERIFY(users);
        QCOMPARE(users->cell(1, 1), QStringLiteral("管理员"));
        QVERIFY(password::isHashed(users->cell(1, 2)));
        QVERIFY(password::verify(users->cell(1, 2), adminPassword));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
