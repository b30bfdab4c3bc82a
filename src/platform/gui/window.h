#pragma once
// Base of every window of the program: a fixed-size window without a system
// frame, painted with a background and a title strip, dragged by its surface,
// optionally closed by Esc and by a picture-button close box.
//
// Event rules the handlers rely on:
// - activated() runs every time the window becomes the active window; an
//   activation that happens while an activated or deactivated handler of any
//   window runs raises no event.
// - gotFocus() runs on each activation (after activated()) and whenever code
//   gives the window the focus.
// - created() runs once, before the first shown(); shown() on every show.
// - returningFromOwnDialog() tells, inside those handlers, an activation that
//   only comes back from the window's own message box, dialog or preview
//   (see OwnDialog) from the user returning to the window.
//
// Tab and Shift+Tab (and every focusNextChild()) move the focus only to
// units a person sees: shown, enabled and on top at their centre (a unit
// behind a panel or outside its group is passed over), in the order the
// layout places them.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QString>

class QEventLoop;
class QPainter;
class QPushButton;

namespace kv {

class PictureButton;

class Window : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QString title;               // drawn in the title strip; empty: no strip
        QString background = QStringLiteral(":/art/background_blue.svg");
        bool escCloses = false;
        bool inTaskbar = true;
        bool framed = false;         // a normal system frame (the two dialogs)
        bool closeBox = true;        // a close box at the top right
        bool closeBoxHides = false;  // hides and activates the opener instead of closing

        // A small dialog in a normal system frame, plain, closed by Esc.
        static Style framedDialog()
        {
            Style style;
            style.framed = true;
            style.escCloses = true;
            style.closeBox = false;
            style.background.clear();
            return style;
        }
    };
    Window(const QString &objectName, const QSize &size, const Style &style, QWidget *owner = nullptr);
    ~Window() override;

    PictureButton *closeBox() const { return m_closeBox; }
    // The button that Enter presses when the unit with the focus does not
    // take Enter itself (an edit box, a combo box): the dialog's obvious
    // action. Enter on a focused push or picture button presses that button.
    void setDefaultButton(QPushButton *button);
    QPushButton *defaultButton() const { return m_defaultButton; }
    const Style &style() const { return m_style; }

    // Shows the window modally and returns when it has closed or hidden.
    // The window is deleted on close unless it hides itself.
    void loadModal();
    // Shows without blocking. Use openWindow<T>() to keep one instance.
    void loadModeless();
    // Hides and activates the window that opened it (or the main window).
    void hideAndReturn();
    // Sets the window that activation returns to.
    void setOpener(QWidget *opener) { m_opener = opener; }
    QWidget *opener() const { return m_opener; }

    // Raises gotFocus() as when code gives the window the focus.
    void giveFocus();

    static bool activationHandlerRunning();

    // True while activated() and gotFocus() run for an activation that comes
    // back from a dialog the program opened over this window (no other
    // window of the program was active in between). A window that resets on
    // activation keeps what its own dialogs interrupted.
    bool returningFromOwnDialog() const { return m_returningFromOwnDialog; }

Q_SIGNALS:
    void created();
    void shown();
    void activated();
    void deactivated();
    void gotFocus();
    void closed();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool paintBackground(QPainter &painter);

    Style m_style;
    // The background picture drawn once at the window's size: every repaint
    // of a unit (a caret blink) also repaints the window behind it.
    QPixmap m_background;
    PictureButton *m_closeBox = nullptr;
    QWidget *m_opener = nullptr;
    QPushButton *m_defaultButton = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_createdRaised = false;
    class QEventLoop *m_modalLoop = nullptr;

    friend class OwnDialog;
    int m_ownDialogsOpen = 0;
    int m_ownDialogClosedAt = -1; // the program's activation count then
    bool m_returningFromOwnDialog = false;
};

// Held while a message box, progress dialog or preview that the program
// opens is up: the activation that returns to the window under it when it
// closes is no user coming back. `over` is any unit of that window; null
// takes the active window.
class OwnDialog {
public:
    explicit OwnDialog(QWidget *over = nullptr);
    ~OwnDialog();
    OwnDialog(const OwnDialog &) = delete;
    OwnDialog &operator=(const OwnDialog &) = delete;

private:
    QPointer<Window> m_window;
};

// Finds the loaded (top-level, not deleted) window of a type.
template <class W> W *loadedWindow()
{
    extern QWidgetList kvTopLevelWindows();
    for (QWidget *w : kvTopLevelWindows())
        if (auto *t = qobject_cast<W *>(w))
            return t;
    return nullptr;
}

// Makes the window visible and loads it without blocking: a loaded window is
// shown and restored (when minimised) or activated, never created twice.
template <class W, class... Args> W *openWindow(Args &&...args)
{
    if (W *w = loadedWindow<W>()) {
        w->show();
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
        return w;
    }
    W *w = new W(std::forward<Args>(args)...);
    w->loadModeless();
    return w;
}

// The style of an ordinary titled window.
inline Window::Style titledStyle(const QString &title, bool escCloses = false, bool closeBoxHides = false)
{
    Window::Style style;
    style.title = title;
    style.escCloses = escCloses;
    style.closeBoxHides = closeBoxHides;
    return style;
}

} // namespace kv
