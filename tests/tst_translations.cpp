// Qt's own words in Chinese: the buttons of the message boxes, the calendar
// of the date boxes, the print dialog and the print preview's tool tips.
#include "platform/gui/messagebox.h"
#include "platform/core/translations.h"
#include "platform/gui/units.h"
#include "testsupport.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace kv;

// Every slot depends on the translator that initTestCase installs, and a QSKIP in initTestCase
// skips every test of the class, not just that one function.
class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void calendarSpeaksChinese();
    void printWords_data();
    void printWords();
};

void TestTranslations::initTestCase()
{
    // An empty path means the Chinese .qm file was not found, so the class is skipped rather than
    // failed on machines without that package.
    if (translations::qtChineseFile().isEmpty())
        QSKIP("Qt's Chinese translation qtbase_zh_CN.qm is not installed (Debian package qt6-translations-l10n)");
    // installQtChinese must report success; otherwise each comparison below would only see Qt's
    // English source strings.
    QVERIFY(translations::installQtChinese());
}

void TestTranslations::messageBoxButtons_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QStringList>("buttons");
    // An information box offers Ok alone, so one label is expected; a question expects Ok then
    // Cancel, the order in which the timer callback reads them.
    QTest::newRow("info") << false << QStringList{QStringLiteral("确定")};
    QTest::newRow("question") << true << QStringList{QStringLiteral("确定"), QStringLiteral("取消")};
}

// The real box, as the program shows it; a person reads its buttons and
// presses the first.
void TestTranslations::messageBoxButtons()
{
    QFETCH(bool, question);
    QFETCH(QStringList, buttons);
    QStringList seen;
    // The timer plays the user. The callback looks the box up as the active modal widget, so the
    // checks run from timer ticks that fire while the box is open.
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer can fire before the box is up; it then waits for the next tick, 10 ms later.
        if (!box)
            return;
        // Stopped first, so a later tick cannot read the buttons again or click twice while the
        // box closes.
        user.stop();
        for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Cancel})
            if (QAbstractButton *button = box->button(b))
                seen.append(button->text().remove(QLatin1Char('&')));
        QVERIFY(kvtest::clickUnit(box->button(QMessageBox::Ok)));
    });
    user.start(10);
    if (question)
        QVERIFY(msg::question(QStringLiteral("真的要退出吗？")));
    else
        msg::info(QStringLiteral("数据库已安全备份！"));
    // The labels are compared in the order Ok, Cancel, whatever order the box lays them out in.
    QCOMPARE(seen, buttons);
}

void TestTranslations::calendarSpeaksChinese()
{
    DateBox box;
    QCOMPARE(box.calendarWidget()->locale().language(), QLocale::Chinese);
    // The first month's stand-alone name shows that the calendar uses Chinese locale data, not
    // only the Chinese language code.
    QCOMPARE(box.calendarWidget()->locale().standaloneMonthName(1), QStringLiteral("一月"));
}

// Words of the print dialog and the print preview, looked up as Qt looks
// them up: each reads other than its English source.
void TestTranslations::printWords_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::newRow("preview: next page") << QStringLiteral("QPrintPreviewDialog") << QStringLiteral("Next page");
    QTest::newRow("preview: zoom in") << QStringLiteral("QPrintPreviewDialog") << QStringLiteral("Zoom in");
    QTest::newRow("preview: print") << QStringLiteral("QPrintPreviewDialog") << QStringLiteral("Print");
    QTest::newRow("preview: page setup") << QStringLiteral("QPrintPreviewDialog") << QStringLiteral("Page setup");
    QTest::newRow("dialog: print") << QStringLiteral("QPrintDialog") << QStringLiteral("Print");
    QTest::newRow("dialog: options") << QStringLiteral("QPrintDialog") << QStringLiteral("&Options >>");
    QTest::newRow("dialog: printer") << QStringLiteral("QPrintWidget") << QStringLiteral("Printer");
    QTest::newRow("dialog: copies") << QStringLiteral("QPrintSettingsOutput") << QStringLiteral("Copies");
}

void TestTranslations::printWords()
{
    QFETCH(QString, context);
    QFETCH(QString, english);
    // translate takes C strings for the context and the source, so both are converted to UTF-8.
    // With no matching entry it returns the source unchanged, and that result is what this test
    // rules out.
    const QString shown = QCoreApplication::translate(context.toUtf8().constData(), english.toUtf8().constData());
    // On failure the message names the English word that stayed untranslated.
    QVERIFY2(shown != english, qPrintable(english));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
