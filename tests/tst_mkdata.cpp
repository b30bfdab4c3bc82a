// The data-folder builder run as a shell user runs it: it creates the whole
// data folder, and speaks Chinese when it asks and when it refuses.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the data-folder builder as a separate process and checks its exit code, its output streams
// and the folder it leaves behind.
class TestMkdata : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsTheDataFolder();
    void asksInChinese_data();
    void asksInChinese();
};

namespace {
struct Run {
    int code = -1;
    QString out, err;
};

// Writes input to the builder's standard input and then closes it, so the prompts read the typed
// lines and then reach end of input. Waits up to 60 s; on a timeout it returns code -1 with empty
// output.
Run runBuilder(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.start(QString::fromUtf8(KORVANEL_MKDATA), arguments);
    p.write(input);
    p.closeWriteChannel();
    Run run;
    if (!p.waitForFinished(60000))
        return run;
    run.code = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}
} // namespace

void TestMkdata::buildsTheDataFolder()
{
    QTemporaryDir dir;
    // With the password given as an argument the builder prompts for nothing, so stderr must stay
    // empty.
    const Run run = runBuilder({QStringLiteral("--folder"), dir.path(), QStringLiteral("--admin-password"), QStringLiteral("admin")});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("数据文件夹已创建于 ")));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("lib/用户设置.edb"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("help/系统说明.htm"))));
    QVERIFY(QDir(dir.filePath(QStringLiteral("backup"))).exists());
}

void TestMkdata::asksInChinese_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    // Passwords that differ exit with 2; a password that is too long or empty exits with 1.
    QTest::newRow("passwords differ") << QByteArray("ab\ncd\n") << 2
                                      << QStringLiteral("两次输入的密码不一致，什么也没有创建。");
    QTest::newRow("too long") << QByteArray("abcdefghi\nabcdefghi\n") << 1
                              << QStringLiteral("管理员密码最多 8 个字符。");
    QTest::newRow("empty") << QByteArray("\n\n") << 1 << QStringLiteral("管理员密码不能为空。");
}

void TestMkdata::asksInChinese()
{
    QFETCH(QByteArray, typed);
    QFETCH(int, code);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const Run run = runBuilder({QStringLiteral("--folder"), dir.path()}, typed);
    QCOMPARE(run.code, code);
    // Both prompts must come on stderr back to back, followed by the refusal and one newline.
    QCOMPARE(run.err, QStringLiteral("管理员的密码 (最多 8 个字符，输入时不显示)：再输入一次密码：") + said + QLatin1Char('\n'));
    // A refused run must leave no lib folder behind.
    QVERIFY(!QDir(dir.filePath(QStringLiteral("lib"))).exists());
}

QTEST_GUILESS_MAIN(TestMkdata)
#include "tst_mkdata.moc"
