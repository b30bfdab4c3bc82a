#include "platform/gui/window.h"
#include "platform/core/art.h"
#include "platform/gui/units.h"
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSet>

namespace kv {

namespace {

const char *const kClosingProperty = "kvWindowClosing";
constexpr int kTitleStripHeight = 30;

// True while an activated or deactivated handler of any window runs.
bool g_activationHandlerRunning = false;
// Windows whose gotFocus handler runs; a message box shown there must not
// raise it again when it closes.
QSet<const QObject *> g_inGotFocus;
// Activations of the program's windows so far: a window whose own dialog
// closed at the count it still finds comes back from that dialog.
int g_activations = 0;

// A modal load blocks the windows that were on screen when it started, the
// way an owner is disabled under a modal dialog, but not the windows opened
// afterwards: the menu windows opened from the modal main window stay usable.
class ModalBlocker : public QObject {
public:
    struct Entry {
        QPointer<QWidget> modal;
        QList<QPointer<QWidget>> blocked;
    };

    static ModalBlocker &instance()
    {
        static ModalBlocker *blocker = new ModalBlocker;
        return *blocker;
    }

    void push(QWidget *modal)
    {
        Entry entry;
        entry.modal = modal;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != modal && w->isVisible() && !w->isAncestorOf(modal)
                && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
                entry.blocked.append(w);
        if (m_stack.isEmpty())
            qApp->installEventFilter(this);
        m_stack.append(entry);
    }

    void pop(QWidget *modal)
    {
        for (qsizetype i = m_stack.size() - 1; i >= 0; --i)
            if (m_stack[i].modal == modal || m_stack[i].modal.isNull())
                m_stack.removeAt(i);
        if (m_stack.isEmpty())
            qApp->removeEventFilter(this);
    }

    QWidget *topModal(const QWidget *except) const
    {
        for (qsizetype i = m_stack.size() - 1; i >= 0; --i)
            if (m_stack[i].modal && m_stack[i].modal != except && m_stack[i].modal->isVisible())
                return m_stack[i].modal;
        return nullptr;
    }

    QWidget *blockerOf(const QWidget *window) const
    {
        for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
            const Entry &e = m_stack[i];
            if (e.modal.isNull())
                continue;
            for (const QPointer<QWidget> &b : e.blocked)
                if (b == window)
                    return e.modal;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (event->type() == QEvent::Close && !event->spontaneous())
            return false; // the program may close any window
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        QWidget *modal = blockerOf(widget->window());
        if (!modal)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            modal->raise();
            modal->activateWindow();
        }
        event->ignore();
        return true;
    }

private:
    QList<Entry> m_stack;
};

QWidget *deepestFocusProxy(QWidget *w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// Whether Tab may move the focus from `current` to `w` (as Qt decides it,
// focus proxies of compound units included) and `w` is what lies on top at
// its centre.
bool takesTab(QWidget *window, QWidget *w, QWidget *current, bool next)
{
    if (w->isWindow() || !w->isVisibleTo(window) || !w->isEnabled())
        return false;
    QWidget *proxy = w->focusProxy() ? deepestFocusProxy(w) : nullptr;
    QWidget *target = proxy ? proxy : w;
    if (!target->isEnabled() || !(target->focusPolicy() & Qt::TabFocus) || proxy == current)
        return false;
    // A compound unit's part that hands the focus to the unit (a combo
    // box's line edit) is passed over in the direction of the walk.
    if (proxy && (next ? proxy->isAncestorOf(w) : w->isAncestorOf(proxy)))
        return false;
    QWidget *top = window->childAt(w->mapTo(window, w->rect().center()));
    return top && (top == w || w->isAncestorOf(top));
}

void centreOnScreen(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    w->move(area.left() + (area.width() - w->width()) / 2, area.top() + (area.height() - w->height()) / 2);
}

} // namespace

QWidgetList kvTopLevelWindows()
{
    QWidgetList result;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<Window *>(w) && !w->property(kClosingProperty).toBool())
            result.append(w);
    return result;
}

Window::Window(const QString &objectName, const QSize &size, const Style &style, QWidget *owner)
    : QWidget(owner), m_style(style)
{
    art::ensureResources();
    Qt::WindowFlags flags = m_style.inTaskbar ? Qt::Window : Qt::Tool;
    if (m_style.framed)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    else
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);
    setObjectName(objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size);
    if (!m_style.title.isEmpty())
        setWindowTitle(m_style.title);

    if (m_style.closeBox && !m_style.framed) {
        m_closeBox = new PictureButton(QStringLiteral("close_box"), QStringLiteral("关闭"), this);
        place(m_closeBox, QStringLiteral("closeBox"), this, size.width() - 26, 4, 21, 21);
        m_closeBox->setFocusPolicy(Qt::NoFocus);
        connect(m_closeBox, &QAbstractButton::clicked, this, [this] {
            if (m_style.closeBoxHides)
                hideAndReturn();
            else
                close();
        });
    }
}

Window::~Window()
{
    setProperty(kClosingProperty, true);
    g_inGotFocus.remove(this);
    if (m_modalLoop)
        m_modalLoop->quit();
}

bool Window::activationHandlerRunning()
{
    return g_activationHandlerRunning;
}

void Window::loadModal()
{
    QPointer<Window> self(this);
    ModalBlocker::instance().push(this);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    ModalBlocker::instance().pop(this);
    if (self)
        m_modalLoop = nullptr;
}

void Window::loadModeless()
{
    show();
    raise();
    activateWindow();
}

void Window::hideAndReturn()
{
    // The opener is activated before this window hides, so no third window
    // becomes active in between.
    // Without an opener, return to the window held modally (the main window).
    // The opener is checked against the living widgets: it may have closed.
    QWidget *target = m_opener && QApplication::allWidgets().contains(m_opener)
                          ? m_opener->window()
                          : ModalBlocker::instance().topModal(this);
    if (target && target != this && target->isVisible()) {
        target->raise();
        target->activateWindow();
    }
    hide();
}

void Window::giveFocus()
{
    if (g_inGotFocus.contains(this))
        return;
    QPointer<Window> self(this);
    g_inGotFocus.insert(this);
    Q_EMIT gotFocus();
    if (self)
        g_inGotFocus.remove(this);
}

bool Window::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        const bool activate = event->type() == QEvent::WindowActivate;
        const bool handled = QWidget::event(event);
        // Left with no dialog of its own up: the user went elsewhere.
        if (!activate && m_ownDialogsOpen == 0)
            m_ownDialogClosedAt = -1;
        // An activation inside a running activation handler (a message box
        // it shows, a window it opens) raises nothing.
        if (g_activationHandlerRunning)
            return handled;
        QPointer<Window> self(this);
        if (activate) {
            m_returningFromOwnDialog = m_ownDialogsOpen > 0 || m_ownDialogClosedAt == g_activations;
            m_ownDialogClosedAt = -1;
            ++g_activations;
        }
        {
            QScopedValueRollback<bool> guard(g_activationHandlerRunning, true);
            if (activate)
                Q_EMIT activated();
            else
                Q_EMIT deactivated();
        }
        if (activate && self)
            giveFocus();
        if (self)
            m_returningFromOwnDialog = false;
        return handled;
    }
    case QEvent::Hide:
        if (m_modalLoop && !isVisible())
            m_modalLoop->quit();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool Window::focusNextPrevChild(bool next)
{
    QWidget *current = focusWidget() ? focusWidget() : this;
    auto step = [next](QWidget *w) { return next ? w->nextInFocusChain() : w->previousInFocusChain(); };
    for (QWidget *w = step(current); w && w != current; w = step(w)) {
        if (w->window() == this && takesTab(this, w, current, next)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool Window::paintBackground(QPainter &painter)
{
    if (m_style.background.isEmpty())
        return false;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_background.size() != pixels || m_background.devicePixelRatio() != ratio) {
        m_background = art::prepared(m_style.background, pixels);
        if (!m_background.isNull()) {
            m_background.setDevicePixelRatio(ratio);
            painter.drawPixmap(0, 0, m_background);
            return true;
        }
        m_background = QPixmap(pixels);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::transparent);
        QPainter picture(&m_background);
        picture.setRenderHint(QPainter::Antialiasing);
        if (!art::paint(picture, m_style.background, QRectF(rect()))) {
            picture.end();
            m_background = QPixmap();
            return false;
        }
    }
    painter.drawPixmap(0, 0, m_background);
    return true;
}

void Window::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!paintBackground(p))
        p.fillRect(rect(), palette().window());
    if (m_style.framed)
        return;

    if (!m_style.title.isEmpty()) {
        const QRect strip(0, 0, width(), kTitleStripHeight);
        QLinearGradient band(strip.topLeft(), strip.bottomLeft());
        band.setColorAt(0.0, QColor(0x3d, 0x7c, 0xc9));
        band.setColorAt(0.55, QColor(0x1f, 0x55, 0x9e));
        band.setColorAt(1.0, QColor(0x17, 0x43, 0x80));
        p.fillRect(strip, band);
        p.setPen(QColor(0x0f, 0x2f, 0x5c));
        p.drawLine(strip.bottomLeft(), strip.bottomRight());
        p.setPen(QColor(255, 255, 255, 70));
        p.drawLine(strip.topLeft() + QPoint(0, 1), strip.topRight() + QPoint(0, 1));
        int x = 8;
        if (art::paint(p, QStringLiteral("app_icon"), QRectF(x, 5, 20, 20)))
            x += 26;
        p.setFont(art::cjkFont(15, true));
        p.setPen(QColor(0, 0, 0, 90));
        const int textRight = m_closeBox ? m_closeBox->x() - 6 : width() - 8;
        p.drawText(QRect(x + 1, 1, textRight - x, kTitleStripHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   m_style.title);
        p.setPen(Qt::white);
        p.drawText(QRect(x, 0, textRight - x, kTitleStripHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   m_style.title);
    }
    // A frameless window keeps a thin edge so it stands out from what lies
    // behind it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x2a, 0x4f, 0x80));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Window::mousePressEvent(QMouseEvent *event)
{
    if (!m_style.framed && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Window::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void Window::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Window::setDefaultButton(QPushButton *button)
{
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

void Window::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_style.escCloses) {
        event->accept();
        close();
        return;
    }
    // Enter reaches the window only when the unit with the focus left it
    // alone: a button outside a dialog does, and so do edit and combo boxes.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
        QAbstractButton *press = focused && !focused->isCheckable() ? focused : nullptr;
        if (!press && m_defaultButton && m_defaultButton->isVisibleTo(this))
            press = m_defaultButton;
        if (press && press->isEnabled()) {
            event->accept();
            press->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void Window::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // a restore by the window system, not a show by the program
    if (!m_createdRaised) {
        m_createdRaised = true;
        if (!testAttribute(Qt::WA_Moved))
            centreOnScreen(this);
        Q_EMIT created();
    }
    Q_EMIT shown();
}

void Window::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (testAttribute(Qt::WA_DeleteOnClose))
        setProperty(kClosingProperty, true);
    Q_EMIT closed();
    if (m_modalLoop)
        m_modalLoop->quit();
}

OwnDialog::OwnDialog(QWidget *over)
{
    QWidget *top = over ? over->window() : QApplication::activeWindow();
    m_window = qobject_cast<Window *>(top);
    if (m_window)
        ++m_window->m_ownDialogsOpen;
}

OwnDialog::~OwnDialog()
{
    if (!m_window)
        return;
    --m_window->m_ownDialogsOpen;
    m_window->m_ownDialogClosedAt = g_activations;
}

} // namespace kv
