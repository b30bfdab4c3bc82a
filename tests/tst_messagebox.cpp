// Message boxes: the real modal box, and the responder that stands in for it.
#include "platform/gui/messagebox.h"
#include "testsupport.h"

#include <QtTest>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace kv;

namespace {
// Answers the next real box once it is up, recording what it showed.
struct BoxSeen {
    // These fields are filled from the box when it is found, so the test can compare them after
    // the blocking call returns.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool parentless = false;
};

// msg::info and msg::question block in the box's modal loop, so the answer must be armed before
// the call. A 10 ms timer parented to context looks at the active modal widget until that widget
// is a QMessageBox.
void answerNextBox(BoxSeen *seen, QMessageBox::StandardButton answer, QObject *context)
{
    auto *timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // While no box is up yet, the timer keeps polling.
        if (!box)
            return;
        // The timer is stopped and released as soon as one box is answered, so it never answers a
        // later box.
        timer->stop();
        timer->deleteLater();
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        seen->modality = box->windowModality();
        seen->parentless = box->parentWidget() == nullptr;
        // Clicking the chosen button ends the modal loop and lets the blocked call return.
        QVERIFY(kvtest::clickUnit(box->button(answer)));
    });
    timer->start();
}
} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty responder is set after every test, and the real* tests rely on it to get a real
    // box.
    void cleanup() { msg::setResponder({}); }
    void responderStandsIn_data();
    void responderStandsIn();
    void realInfo();
    void realQuestion_data();
    void realQuestion();
    void iconMatchesTitle_data();
    void iconMatchesTitle();
};

void TestMessageBox::responderStandsIn_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestMessageBox::responderStandsIn()
{
    QFETCH(bool, answer);
    QList<msg::Shown> shown;
    // The responder records each box and answers with answer. No real box is ever shown, so no
    // modal widget exists when the calls return.
    msg::setResponder([&](const msg::Shown &s) {
        shown.append(s);
        return answer;
    });
    msg::info(QStringLiteral("数据库已安全备份！"));
    QCOMPARE(msg::question(QStringLiteral("真的要退出吗？"), QStringLiteral("退出")), answer);
    QVERIFY(!QApplication::activeModalWidget());

    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].title, QStringLiteral("信息："));
    QCOMPARE(shown[0].text, QStringLiteral("数据库已安全备份！"));
    // An info box offers no Cancel; a question does.
    QVERIFY(!shown[0].withCancel);
    QCOMPARE(shown[1].title, QStringLiteral("退出"));
    QCOMPARE(shown[1].text, QStringLiteral("真的要退出吗？"));
    QVERIFY(shown[1].withCancel);
}

void TestMessageBox::realInfo()
{
    BoxSeen seen;
    // The answer is armed before the call, because msg::info does not return until its box is
    // answered.
    answerNextBox(&seen, QMessageBox::Ok, this);
    msg::info(QStringLiteral("配方库被锁定！"));
    QCOMPARE(seen.title, QStringLiteral("信息："));
    QCOMPARE(seen.text, QStringLiteral("配方库被锁定！"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The real box must be application modal and made without a parent.
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(seen.parentless);
}

void TestMessageBox::realQuestion_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK") << int(QMessageBox::Ok) << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
}

void TestMessageBox::realQuestion()
{
    QFETCH(int, button);
    QFETCH(bool, answer);
    BoxSeen seen;
    answerNextBox(&seen, QMessageBox::StandardButton(button), this);
    QCOMPARE(msg::question(QStringLiteral("真的要删除吗？"), QStringLiteral("删除")), answer);
    QCOMPARE(seen.title, QStringLiteral("删除"));
    QCOMPARE(seen.text, QStringLiteral("真的要删除吗？"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
}

// The icon follows the title before the kind of box. A title with 错误 gives Critical even for a
// question, and 警告 gives Warning. Any other title gives Question for a question and Information
// for a plain message.
void TestMessageBox::iconMatchesTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("icon");
    QTest::newRow("error") << QStringLiteral("错误") << false << int(QMessageBox::Critical);
    QTest::newRow("error!") << QStringLiteral("错误！") << false << int(QMessageBox::Critical);
    QTest::newRow("question titled error") << QStringLiteral("错误！") << true << int(QMessageBox::Critical);
    QTest::newRow("warning question") << QStringLiteral("警告") << true << int(QMessageBox::Warning);
    QTest::newRow("hint question") << QStringLiteral("提示") << true << int(QMessageBox::Question);
    QTest::newRow("plain message") << QStringLiteral("信息：") << false << int(QMessageBox::Information);
    QTest::newRow("plain question") << QStringLiteral("信息：") << true << int(QMessageBox::Question);
}

void TestMessageBox::iconMatchesTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, question);
    QFETCH(int, icon);
    BoxSeen seen;
    answerNextBox(&seen, QMessageBox::Ok, this);
    if (question)
        msg::question(QStringLiteral("还要继续吗？"), title);
    else
        msg::info(QStringLiteral("程序已经在运行！"), title);
    QCOMPARE(seen.title, title);
    QCOMPARE(int(seen.icon), icon);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
