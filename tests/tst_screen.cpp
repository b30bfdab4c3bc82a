// Window placement by the screen size.
#include "platform/gui/screen.h"

#include <QtTest>
#include <QWidget>

using namespace kv;

class TestScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Resets the override with an empty size after every test function, so a size set by one row
    // does not leak into later tests.
    void cleanup() { screen::setSizeForTests(QSize()); }
    void sizeForTests();
    void centre_data();
    void centre();
    void fitToScreen_data();
    void fitToScreen();
};

void TestScreen::sizeForTests()
{
    // An explicit size replaces the screen's; setting an empty QSize again falls back to the
    // primary screen, which is the reset that cleanup relies on.
    screen::setSizeForTests(QSize(1024, 768));
    QCOMPARE(screen::size(), QSize(1024, 768));
    screen::setSizeForTests(QSize());
    QCOMPARE(screen::size(), QGuiApplication::primaryScreen()->size());
}

void TestScreen::centre_data()
{
    QTest::addColumn<QSize>("screenSize");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QPoint>("expected");
    // Each coordinate is half the leftover space, e.g. (1024-800)/2 = 112 and (768-570)/2 = 99;
    // the next row drops the half pixel, (1025-360)/2 = 332 and (769-240)/2 = 264; a window larger
    // than the screen goes negative, (640-800)/2 = -80.
    QTest::newRow("1024x768") << QSize(1024, 768) << QSize(800, 570) << QPoint(112, 99);
    QTest::newRow("odd remainder dropped") << QSize(1025, 769) << QSize(360, 240) << QPoint(332, 264);
    QTest::newRow("800x600") << QSize(800, 600) << QSize(800, 570) << QPoint(0, 15);
    QTest::newRow("window larger than screen") << QSize(640, 480) << QSize(800, 570) << QPoint(-80, -45);
}

void TestScreen::centre()
{
    QFETCH(QSize, screenSize);
    QFETCH(QSize, windowSize);
    QFETCH(QPoint, expected);
    screen::setSizeForTests(screenSize);
    QWidget window;
    window.resize(windowSize);
    // A starting position no row expects, so a window left unmoved fails; the size check after it
    // shows that centring only moves the window.
    window.move(7, 9);
    screen::centre(&window);
    QCOMPARE(window.pos(), expected);
    QCOMPARE(window.size(), windowSize);
}

void TestScreen::fitToScreen_data()
{
    QTest::addColumn<QSize>("screenSize");
    QTest::addColumn<QPoint>("expected");
    // The window is always 800x570: at 600 pixels high it goes to the top left, not the centred
    // (0, 15) or (112, 15); from 1024x768 up it is centred, e.g. (1920-800)/2 = 560; at 640x480
    // and 800x599 it stays at (7, 9).
    QTest::newRow("800x600: top-left") << QSize(800, 600) << QPoint(0, 0);
    QTest::newRow("1024x600: top-left") << QSize(1024, 600) << QPoint(0, 0);
    QTest::newRow("1024x768: centred") << QSize(1024, 768) << QPoint(112, 99);
    QTest::newRow("1920x1080: centred") << QSize(1920, 1080) << QPoint(560, 255);
    QTest::newRow("640x480: unchanged") << QSize(640, 480) << QPoint(7, 9);
    QTest::newRow("800x599: unchanged") << QSize(800, 599) << QPoint(7, 9);
}

void TestScreen::fitToScreen()
{
    QFETCH(QSize, screenSize);
    QFETCH(QPoint, expected);
    screen::setSizeForTests(screenSize);
    QWidget window;
    window.resize(800, 570);
    window.move(7, 9);
    kv::fitToScreen(&window);
    QCOMPARE(window.pos(), expected);
    QCOMPARE(window.size(), QSize(800, 570));
}

QTEST_MAIN(TestScreen)
#include "tst_screen.moc"
