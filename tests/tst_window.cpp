// Windows: loading, activation events, Esc, close box, modal loads.
#include "platform/core/art.h"
#include "platform/gui/units.h"
#include "platform/core/waitcursor.h"
#include "testsupport.h"
#include "platform/gui/window.h"
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace kv;

// Minimal Window at 300 by 200 that most tests use. The name argument lets a test build a second
// instance beside the first, as the modal test does with "later" and the resize test with
// "FreshWindow".
class PlainWindow : public Window {
    Q_OBJECT
public:
    explicit PlainWindow(const Style &style = {}, const QString &name = QStringLiteral("PlainWindow"))
        : Window(name, QSize(300, 200), style)
    {
    }
};

// A second Window type at 200 by 150. It lets tests check that lookups by type keep two kinds
// apart, and it gives somewhere to move activation away from a PlainWindow.
class OtherWindow : public Window {
    Q_OBJECT
public:
    OtherWindow() : Window(QStringLiteral("OtherWindow"), QSize(200, 150), Style{}) {}
};

namespace {

// Runs pending deleteLater calls at once. A QPointer to a window that closed itself therefore
// turns null within the same test function, not only after the event loop next turns.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows the widget, asks for activation and waits for it. Returns false if the window never
// becomes active, so callers wrap it in QVERIFY.
bool activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

} // namespace

// Each slot is a test function. Rows of the _data slots run the same body once per row, and
// cleanup removes the windows every run leaves.
class TestWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void openWindowKeepsOneInstance();
    void closedWindowIsNotLoaded();
    void createdOnceBeforeShown();
    void activationRaisesActivatedThenGotFocus();
    void noActivationEventsInsideActivationHandler();
    void escapeCloses_data();
    void escapeCloses();
    void enterPressesAButton_data();
    void enterPressesAButton();
    void closeBoxClosesOrHides_data();
    void closeBoxClosesOrHides();
    void hideAndReturnActivatesOpener();
    void dragBySurfaceMovesWindow();
    void modalLoadBlocksEarlierWindowsOnly();
    void resizedWindowDrawsPictureAtNewSize();
    void iconDrawnAtAskedSizes_data();
    void iconDrawnAtAskedSizes();
    void loginBackgroundPreparedAtBuild();
    void waitCursorWhileWorking();
};

// Runs after every test function and every data row. It deletes each top-level Window still alive,
// so openWindow and loadedWindow lookups and activation start from no windows. Other top-level
// widgets are left alone.
void TestWindow::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<Window *>(w))
            delete w;
}

void TestWindow::openWindowKeepsOneInstance()
{
    // openWindow returns the loaded instance of a type if there is one. The second call therefore
    // hands back first instead of building another, while the other type still finds nothing.
    PlainWindow *first = openWindow<PlainWindow>();
    QVERIFY(first->isVisible());
    QCOMPARE(openWindow<PlainWindow>(), first);
    QCOMPARE(loadedWindow<PlainWindow>(), first);
    QCOMPARE(loadedWindow<OtherWindow>(), nullptr);

    // hideAndReturn only hides. The same instance is still found by type, and openWindow shows it
    // again.
    first->hideAndReturn();
    QVERIFY(!first->isVisible());
    QCOMPARE(loadedWindow<PlainWindow>(), first); // hidden windows stay loaded
    QCOMPARE(openWindow<PlainWindow>(), first);
    QVERIFY(first->isVisible());
}

void TestWindow::closedWindowIsNotLoaded()
{
    QPointer<PlainWindow> first = openWindow<PlainWindow>();
    QSignalSpy closed(first.data(), &Window::closed);
    // close is expected to raise closed exactly once and drop the window from the loaded set
    // straight away. The object itself goes only when the deferred delete is flushed, which the
    // QPointer reveals.
    first->close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(loadedWindow<PlainWindow>(), nullptr); // even before the deferred delete
    flushDeletes();
    QVERIFY(first.isNull());
    // With the old instance gone, openWindow has to build a new one, and the QVERIFY checks that
    // it did.
    PlainWindow *second = openWindow<PlainWindow>();
    QVERIFY(second);
}

void TestWindow::createdOnceBeforeShown()
{
    auto *w = new PlainWindow;
    QStringList events;
    connect(w, &Window::created, this, [&] { events << QStringLiteral("created"); });
    connect(w, &Window::shown, this, [&] { events << QStringLiteral("shown"); });
    // created should fire only at the first show. Every show, including the one after hide, fires
    // shown, giving created, shown, shown.
    w->show();
    w->hide();
    w->show();
    QCOMPARE(events, (QStringList{u"created"_s, u"shown"_s, u"shown"_s}));
}

void TestWindow::activationRaisesActivatedThenGotFocus()
{
    auto *a = new PlainWindow;
    auto *b = new OtherWindow;
    QStringList events;
    connect(a, &Window::activated, this, [&] { events << QStringLiteral("activated"); });
    connect(a, &Window::deactivated, this, [&] { events << QStringLiteral("deactivated"); });
    connect(a, &Window::gotFocus, this, [&] { events << QStringLiteral("gotFocus"); });
    // Traced order: a becomes active (activated, gotFocus), then b takes activation from a
    // (deactivated), then a returns (activated, gotFocus). That makes five events.
    QVERIFY(activate(a));
    QVERIFY(activate(b));
    QVERIFY(activate(a));
    QCOMPARE(events, (QStringList{u"activated"_s, u"gotFocus"_s, u"deactivated"_s, u"activated"_s, u"gotFocus"_s}));
    // giveFocus raises gotFocus alone, with no activated before it, so the list grows to six.
    a->giveFocus();
    QCOMPARE(events.last(), QStringLiteral("gotFocus"));
    QCOMPARE(events.size(), 6);
}

void TestWindow::noActivationEventsInsideActivationHandler()
{
    auto *a = new PlainWindow;
    auto *box = new OtherWindow; // stands in for a message box the handler shows
    int aActivated = 0, boxActivated = 0, aDeactivated = 0;
    bool guardSeen = false;
    connect(box, &Window::activated, this, [&] { ++boxActivated; });
    connect(a, &Window::deactivated, this, [&] { ++aDeactivated; });
    // The body runs only the first time. A second activated would mean the guard let an event
    // through, and aActivated would show it.
    connect(a, &Window::activated, this, [&] {
        ++aActivated;
        if (aActivated > 1)
            return;
        // Records whether the activation guard is set while this handler itself is running.
        guardSeen = Window::activationHandlerRunning();
        // The handler shows the box, the user answers it, and the window
        // becomes active again, all before the handler returns.
        QVERIFY(activate(box));
        // Both activations happen before the handler returns, so they are nested inside it.
        QVERIFY(activate(a));
    });
    // Nothing that happens inside the handler, neither box's activation nor a's return, may raise
    // an event. The counts must stay at 1, 0 and 0.
    QVERIFY(activate(a));
    // The guard may clear only after the event loop turns, so it is polled rather than read once.
    QTRY_VERIFY(!Window::activationHandlerRunning());
    QVERIFY(guardSeen);
    QCOMPARE(aActivated, 1);
    QCOMPARE(aDeactivated, 0);
    QCOMPARE(boxActivated, 0);

    // Outside a handler every activation raises its event again.
    QVERIFY(activate(box));
    // Now that no handler runs, activating box fires its own activated and a's deactivated, once
    // each.
    QCOMPARE(boxActivated, 1);
    QCOMPARE(aDeactivated, 1);
    QVERIFY(activate(a));
    QCOMPARE(aActivated, 2);
}

// The first three rows put focus in a different kind of unit with escCloses on. The last keeps it
// off, to show that Esc then leaves the window open.
void TestWindow::escapeCloses_data()
{
    QTest::addColumn<bool>("escCloses");
    QTest::addColumn<QString>("unit");
    QTest::newRow("closes from an edit box") << true << QStringLiteral("edit");
    QTest::newRow("closes from a combo box") << true << QStringLiteral("combo");
    QTest::newRow("closes from a grid") << true << QStringLiteral("grid");
    QTest::newRow("stays") << false << QStringLiteral("edit");
}

void TestWindow::escapeCloses()
{
    QFETCH(bool, escCloses);
    QFETCH(QString, unit);
    Window::Style style;
    style.escCloses = escCloses;
    QPointer<PlainWindow> w = new PlainWindow(style);
    // Builds the unit named by the row. The casts give the conditional operator one common pointer
    // type.
    QWidget *focused = unit == QLatin1String("combo") ? static_cast<QWidget *>(new ComboBox(w))
                       : unit == QLatin1String("grid") ? static_cast<QWidget *>(new Grid(w))
                                                       : new EditBox(w);
    place(focused, QStringLiteral("unit"), w, 10, 40, 100, 60);
    QVERIFY(activate(w));
    focused->setFocus();
    QSignalSpy closed(w.data(), &Window::closed);
    QTest::keyClick(focused, Qt::Key_Escape); // units leave Esc to their window
    // With escCloses the window closes once and is gone after the flush. Without it, the closed
    // count stays zero and the window outlives the flush.
    QCOMPARE(closed.count(), escCloses ? 1 : 0);
    flushDeletes();
    QCOMPARE(w.isNull(), escCloses);
}

void TestWindow::enterPressesAButton_data()
{
    // pressed is the object name of the button whose clicked must fire on Return. The check box
    // row also verifies that Return leaves the box unchecked.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<QString>("pressed"); // empty: no button
    QTest::newRow("edit box: the default button") << u"edit"_s << true << u"ok"_s;
    QTest::newRow("combo box: the default button") << u"combo"_s << true << u"ok"_s;
    QTest::newRow("focused button: itself") << u"back"_s << true << u"back"_s;
    QTest::newRow("focused button, no default: itself") << u"back"_s << false << u"back"_s;
    QTest::newRow("text box: a line break") << u"text"_s << true << QString();
    QTest::newRow("check box: the default button, not toggled") << u"check"_s << true << u"ok"_s;
    QTest::newRow("edit box, no default: nothing") << u"edit"_s << false << QString();
}

void TestWindow::enterPressesAButton()
{
    QFETCH(QString, focus);
    QFETCH(bool, withDefault);
    QFETCH(QString, pressed);
    QPointer<PlainWindow> w = new PlainWindow;
    // Six units in a row. place names each one from names[i], and the later findChild calls look
    // them up by those names.
    QWidget *units[] = {new EditBox, new ComboBox, new TextBox, new QCheckBox, new QPushButton(u"确定"_s),
                        new QPushButton(u"返回"_s)};
    const char *names[] = {"edit", "combo", "text", "check", "ok", "back"};
    QStringList clicked;
    // x = 10 + 48 * i spaces the units 48 apart: the first at 10, the sixth at 250, each 44 wide.
    for (int i = 0; i < 6; ++i) {
        place(units[i], QString::fromLatin1(names[i]), w, 10 + 48 * i, 60, 44, 30);
        // Only the two push buttons connect. clicked gathers object names, so the compared list
        // holds "ok" or "back", not the buttons' texts.
        if (auto *b = qobject_cast<QAbstractButton *>(units[i]))
            connect(b, &QAbstractButton::clicked, this, [&clicked, b] { clicked << b->objectName(); });
    }
    // Without a default button, only a focused button reacts to Return, as the last two rows
    // expect.
    if (withDefault)
        w->setDefaultButton(w->findChild<QPushButton *>(u"ok"_s));
    QVERIFY(activate(w));
    QWidget *focused = w->findChild<QWidget *>(focus);
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_Return);
    // An empty pressed means no button may fire, which is the case for the text box and for the
    // edit box with no default.
    QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    if (focus == u"check"_s)
        QVERIFY(!w->findChild<QCheckBox *>(u"check"_s)->isChecked());
    QTest::keyClick(w->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier); // the keypad's Enter alike
    QCOMPARE(clicked.size(), pressed.isEmpty() ? 0 : 2);
    delete w;
}

void TestWindow::closeBoxClosesOrHides_data()
{
    QTest::addColumn<bool>("hides");
    QTest::newRow("closes") << false;
    QTest::newRow("hides") << true;
}

void TestWindow::closeBoxClosesOrHides()
{
    QFETCH(bool, hides);
    Window::Style style;
    style.closeBoxHides = hides;
    QPointer<PlainWindow> w = new PlainWindow(style);
    w->show();
    PictureButton *box = w->closeBox();
    QVERIFY(box);
    // The close box sits 26 pixels in from the right edge of the 300-wide window, so x = 274, at y
    // = 4 and 21 pixels square.
    QCOMPARE(box->geometry(), QRect(300 - 26, 4, 21, 21));
    QCOMPARE(box->picture(), QStringLiteral("close_box"));
    QVERIFY(kvtest::clickUnit(box));
    // In the closing row the window may already be deleted, so w is checked for null before
    // isVisible.
    QVERIFY(!w || !w->isVisible());
    flushDeletes();
    // Only the closing row deletes the window. The hiding row keeps it alive after the flush.
    QCOMPARE(w.isNull(), !hides);
}

void TestWindow::hideAndReturnActivatesOpener()
{
    auto *opener = new PlainWindow;
    auto *child = new OtherWindow;
    // setOpener links child to opener. After hideAndReturn, the opener is expected to become the
    // active window again.
    child->setOpener(opener);
    QVERIFY(activate(opener));
    QVERIFY(activate(child));
    child->hideAndReturn();
    QVERIFY(!child->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(opener));
}

void TestWindow::dragBySurfaceMovesWindow()
{
    auto *w = new PlainWindow;
    w->move(100, 100);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QPoint start = w->pos();
    const QPointF local(150, 100), global = w->mapToGlobal(local);
    // Events are sent straight to the window so the press, a move of 40 by 25 with the left button
    // held and the release reach its own surface as one drag.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, local + QPointF(40, 25), global + QPointF(40, 25), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(40, 25), global + QPointF(40, 25),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    // The window must move by exactly the drag distance, from its start position plus 40 and 25.
    QCOMPARE(w->pos(), start + QPoint(40, 25));
}

void TestWindow::modalLoadBlocksEarlierWindowsOnly()
{
    auto *earlier = new PlainWindow;
    auto *earlierButton = new QPushButton(QStringLiteral("earlier"), earlier);
    QVERIFY(activate(earlier));
    QSignalSpy earlierClicks(earlierButton, &QPushButton::clicked);

    // modal is a QPointer, so the checks after loadModal can tell a hidden window from a deleted
    // one.
    QPointer<OtherWindow> modal = new OtherWindow;
    QPointer<PlainWindow> later;
    QPushButton *laterButton = nullptr;
    int laterClicks = 0;
    bool returned = false;
    // At zero delay, the lambda runs inside the event loop that loadModal spins. It therefore sees
    // the state while the modal load is still open.
    QTimer::singleShot(0, this, [&] {
        // Inside the modal load: the window shown before it takes no input,
        // a window opened from it does.
        QVERIFY(kvtest::clickUnit(earlierButton));
        later = new PlainWindow(Window::Style{}, QStringLiteral("later"));
        laterButton = new QPushButton(QStringLiteral("later"), later);
        connect(laterButton, &QPushButton::clicked, this, [&] { ++laterClicks; });
        later->show();
        QVERIFY(kvtest::clickUnit(laterButton));
        QVERIFY(!returned);
        // Hiding the modal window ends loadModal. returned still being false just above proves the
        // lambda ran before loadModal returned.
        modal->hideAndReturn();
    });
    modal->loadModal();
    returned = true;
    QVERIFY(modal); // it hid itself: still loaded
    QVERIFY(!modal->isVisible());
    QCOMPARE(earlierClicks.count(), 0);
    QCOMPARE(laterClicks, 1);
    // Once the modal load has ended, the earlier window takes clicks again.
    QVERIFY(kvtest::clickUnit(earlierButton));
    QCOMPARE(earlierClicks.count(), 1);
}

void TestWindow::resizedWindowDrawsPictureAtNewSize()
{
    Window::Style style;
    style.background = QStringLiteral(":/art/background_login.svg");
    style.closeBox = false;
    // One window is grown after its first paint and one is built at the final size, both with the
    // same background. Equal grabs show the picture is drawn again at 420 by 280, not stretched
    // from the 300 by 200 image.
    PlainWindow grown(style);
    grown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grown));
    const QImage small = grown.grab().toImage();
    grown.setFixedSize(420, 280);
    const QImage redrawn = grown.grab().toImage();

    PlainWindow fresh(style, QStringLiteral("FreshWindow"));
    fresh.setFixedSize(420, 280);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QCOMPARE(redrawn.size(), QSize(420, 280));
    QCOMPARE(redrawn, fresh.grab().toImage());
    QCOMPARE(small.size(), QSize(300, 200));
}

void TestWindow::iconDrawnAtAskedSizes_data()
{
    // Sizes 16, 32 and 256 have named rows; 40 falls between them. Each must come out at exactly
    // the asked side.
    QTest::addColumn<int>("side");
    QTest::newRow("window list") << 16;
    QTest::newRow("title bar") << 32;
    QTest::newRow("switcher") << 256;
    QTest::newRow("between the listed sizes") << 40;
}

void TestWindow::iconDrawnAtAskedSizes()
{
    QFETCH(int, side);
    const QIcon icon = art::icon(QStringLiteral("program_icon"));
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(QSize(side, side)).toImage();
    QCOMPARE(image.size(), QSize(side, side));
    // Drawn, not an empty square: the middle of the picture is opaque.
    QVERIFY(qAlpha(image.pixel(side / 2, side / 2)) > 0);
    // An unknown picture name must yield a null icon, not a blank one.
    QVERIFY(art::icon(QStringLiteral("no_such_picture")).isNull());
}

// The login window draws its background from the picture the build drew
// from the SVG: the same picture, at the window's size only.
void TestWindow::loginBackgroundPreparedAtBuild()
{
    const QString picture = QStringLiteral(":/art/background_login.svg");
    // prepared yields a picture only for a name and size the build produced. 360 by 240 is found,
    // while double the size and another name give null.
    const QPixmap prepared = art::prepared(picture, QSize(360, 240));
    QVERIFY(!prepared.isNull());
    QVERIFY(art::prepared(picture, QSize(720, 480)).isNull());
    QVERIFY(art::prepared(QStringLiteral("background_blue"), QSize(360, 240)).isNull());
    QImage drawn(360, 240, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        // Draws the same SVG at run time for comparison. The painter's scope ends before the image
        // is read.
        QVERIFY(art::paint(p, picture, QRectF(0, 0, 360, 240)));
    }
    // Both images are converted to one format, so their pixel values compare directly.
    const QImage image = prepared.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 360; ++x)
            differing += image.pixel(x, y) != drawn.pixel(x, y);
    // Fewer than one percent of pixels may differ: 360 * 240 / 100 = 864. On failure the count is
    // printed.
    QVERIFY2(differing < 360 * 240 / 100, qPrintable(QString::number(differing)));
}

void TestWindow::waitCursorWhileWorking()
{
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    {
        // WaitCursor shows the wait cursor while it lives. A nested one keeps it, and only when
        // the outer one ends is no override left, so each one's end undoes only its own start.
        const WaitCursor outer;
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            const WaitCursor inner; // work inside work
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
