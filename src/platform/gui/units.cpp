#include "platform/gui/units.h"
#include "platform/core/art.h"
#include "platform/core/convert.h"
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QUrl>
#include <QValidator>

namespace kv {

namespace {

// Refuses input that would pass the byte limit or, for numeric boxes, any
// character but digits, "-" and ".". Text set by code is not validated.
class BoxValidator : public QValidator {
public:
    using QValidator::QValidator;
    int maxBytes = 0;
    bool numericOnly = false;

    State validate(QString &input, int &) const override
    {
        if (maxBytes > 0 && byteLength(input) > maxBytes)
            return Invalid;
        if (numericOnly) {
            static const QRegularExpression allowed(QStringLiteral("^[0-9.\\-]*$"));
            if (!allowed.match(input).hasMatch())
                return Invalid;
        }
        return Acceptable;
    }
};

BoxValidator *validatorOf(QLineEdit *box)
{
    if (auto *v = box->findChild<BoxValidator *>(QString(), Qt::FindDirectChildrenOnly))
        return v;
    auto *v = new BoxValidator(box);
    box->setValidator(v);
    return v;
}

} // namespace

QWidget *placeUnit(QWidget *unit, QAnyStringView name, QWidget *parent, int left, int top, UnitWidth width, int height)
{
    // The text's width is taken before the unit joins its parent, in the
    // font it was made with.
    const int pixels = width.ofText ? unit->sizeHint().width() + width.pixels : width.pixels;
    unit->setObjectName(name);
    if (unit->parentWidget() != parent) {
        unit->setParent(parent);
        if (parent && parent->isVisible())
            unit->show();
    }
    unit->setGeometry(left, top, pixels, height);
    return unit;
}

// ---------------------------------------------------------------- picture button

PictureButton::PictureButton(const QString &picture, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_picture(picture)
{
    art::ensureResources();
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PictureButton::setPicture(const QString &picture)
{
    m_picture = picture;
    update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = rect();
    if (!art::paint(p, m_picture, isDown() ? face.translated(0.5, 0.5) : face)) {
        p.fillRect(rect(), palette().button());
        p.setPen(palette().buttonText().color());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (!text().isEmpty()) {
        p.setFont(art::cjkFont(13));
        p.setPen(palette().buttonText().color());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    // States are drawn over the picture, so one picture serves all three;
    // the overlay follows the rounded face the pictures share.
    const qreal radius = qMin(width(), height()) * 0.18;
    QPainterPath faceShape;
    faceShape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (isDown() || isChecked()) {
        p.fillPath(faceShape, QColor(0, 25, 70, 55));
    } else if (m_hover && isEnabled()) {
        p.fillPath(faceShape, QColor(255, 255, 255, 45));
        p.strokePath(faceShape, QPen(QColor(0x2b, 0x7f, 0xe0), 1.2));
    }
    if (!isEnabled())
        p.fillPath(faceShape, QColor(230, 230, 230, 140));
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x1f, 0x55, 0x9e), 1, Qt::DotLine));
        p.drawPath(faceShape);
    }
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas(QWidget *parent, const QString &picture) : QWidget(parent), m_picture(picture)
{
    art::ensureResources();
}

void Canvas::setPicture(const QString &picture)
{
    m_picture = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent *event)
{
    if (!m_picture.isEmpty()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        art::paint(p, m_picture, rect());
    }
    Q_EMIT redraw(event->rect());
}

// ---------------------------------------------------------------- edit boxes

NumberLabel::NumberLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

QFont NumberLabel::fittedFont() const
{
    QFont f = font();
    const int room = contentsRect().width() - 2 * margin() - 1;
    if (room <= 0 || QFontMetrics(f).horizontalAdvance(text()) <= room)
        return f;
    // Shrinks a point at a time: a dozen steps at most for any figure.
    qreal size = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    while (size > 6) {
        size -= 1;
        f.setPixelSize(int(size));
        if (QFontMetrics(f).horizontalAdvance(text()) <= room)
            break;
    }
    return f;
}

void NumberLabel::paintEvent(QPaintEvent *event)
{
    const QFont fitted = fittedFont();
    if (fitted == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(fitted);
    p.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    p.drawText(room, int(alignment()) | Qt::TextSingleLine,
               QFontMetrics(fitted).elidedText(text(), Qt::ElideRight, room.width()));
}

EditBox::EditBox(QWidget *parent) : QLineEdit(parent) {}

void EditBox::setMaxBytes(int bytes)
{
    m_maxBytes = qMax(0, bytes);
    validatorOf(this)->maxBytes = m_maxBytes;
}

void EditBox::setNumericOnly(bool on)
{
    validatorOf(this)->numericOnly = on;
}

void EditBox::setPasswordMode(bool on)
{
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    // The style sheet is the one place Qt lets a box choose its mask.
    setStyleSheet(on ? QStringLiteral("QLineEdit { lineedit-password-character: 42; }") : QString());
}

void EditBox::keyPressEvent(QKeyEvent *event)
{
    QPointer<EditBox> self(this);
    Q_EMIT keyDown(event->key(), int(event->modifiers()));
    // The handler may have closed the window or run a whole modal window.
    if (self)
        QLineEdit::keyPressEvent(event);
}

void EditBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_selectAllOnFocus && event->reason() != Qt::PopupFocusReason) {
        m_selectAllOnFocus = false;
        selectAll();
        // A mouse press gives the focus before it places the cursor.
        m_selectAllOnPress = event->reason() == Qt::MouseFocusReason;
    }
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT gotFocus();
}

void EditBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_selectAllOnPress) {
        m_selectAllOnPress = false;
        selectAll();
    }
}

TextBox::TextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        if (!isReadOnly())
            insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT gotFocus();
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT lostFocus();
}

// ---------------------------------------------------------------- combo box

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // No inline completion: what the user types is what the box holds.
    setCompleter(nullptr);
    connect(this, &QComboBox::activated, this, &ComboBox::itemChosen);
}

void ComboBox::setMaxBytes(int bytes)
{
    if (lineEdit())
        validatorOf(lineEdit())->maxBytes = qMax(0, bytes);
}

void ComboBox::showPopup()
{
    QPointer<ComboBox> self(this);
    Q_EMIT aboutToDropDown();
    if (self)
        QComboBox::showPopup();
}

void ComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT gotFocus();
}

// ---------------------------------------------------------------- list box

namespace {

bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Runs the base handling of an input event with the unit's input counter
// raised, so that changes it makes count as the user's.
template <class Unit, class Base> bool handleAsUserInput(Unit *unit, int &counter, Base base)
{
    QPointer<Unit> alive(unit);
    ++counter;
    const bool handled = base();
    if (alive)
        --counter;
    return handled;
}

// Raises a user-choice signal with the counter cleared, so that rows or
// dates its handler changes by code do not raise it again.
template <class Unit, class Emit> void emitAsChoice(Unit *unit, int &counter, Emit emitChoice)
{
    QPointer<Unit> alive(unit);
    const int saved = counter;
    counter = 0;
    emitChoice();
    if (alive)
        counter = saved;
}

} // namespace

ListBox::ListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_userInput > 0)
            emitAsChoice(this, m_userInput, [&] { Q_EMIT itemChosen(row); });
    });
}

bool ListBox::event(QEvent *event)
{
    if (!isUserInput(event))
        return QListWidget::event(event);
    return handleAsUserInput(this, m_userInput, [&] { return QListWidget::event(event); });
}

bool ListBox::viewportEvent(QEvent *event)
{
    if (!isUserInput(event))
        return QListWidget::viewportEvent(event);
    return handleAsUserInput(this, m_userInput, [&] { return QListWidget::viewportEvent(event); });
}

// ---------------------------------------------------------------- date box

DateBox::DateBox(QWidget *parent) : QDateTimeEdit(QDateTime::currentDateTime(), parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // A date-only format drops the time; the box still starts at this moment.
    setTimeSpec(Qt::LocalTime);
    setDateTime(QDateTime::currentDateTime());
    m_fullFont = font();
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &when) {
        // A day picked in the calendar popup arrives while the popup shows.
        QCalendarWidget *calendar = calendarWidget();
        const bool fromPopup = calendar && calendar->window()->isVisible();
        if (m_userInput > 0 || fromPopup)
            emitAsChoice(this, m_userInput, [&] { Q_EMIT dateChosen(when); });
    });
}

void DateBox::setLatestDay(const QDate &day)
{
    m_latestDay = day;
    // The popup takes the box's range each time it opens; the latest day is
    // put on top of it then.
    QWidget *popup = calendarWidget()->window();
    popup->removeEventFilter(this);
    popup->installEventFilter(this);
    if (popup->isVisible())
        limitCalendar();
}

void DateBox::limitCalendar()
{
    QCalendarWidget *calendar = calendarWidget();
    // Clamping the calendar's own selection must not reach the value.
    const QSignalBlocker quiet(calendar);
    calendar->setMaximumDate(m_latestDay.isValid() ? qMax(m_latestDay, minimumDate()) : maximumDate());
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == calendarWidget()->window())
        limitCalendar();
    return QDateTimeEdit::eventFilter(watched, event);
}

void DateBox::changeEvent(QEvent *event)
{
    QDateTimeEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_fullFont = font();
        fitFont();
    }
}

void DateBox::resizeEvent(QResizeEvent *event)
{
    QDateTimeEdit::resizeEvent(event);
    fitFont();
}

void DateBox::fitFont()
{
    // Measured against the widest day of the format: two-digit month and day.
    const QString widest = textFromDateTime(QDateTime(QDate(2000, 12, 28), QTime(0, 0)));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    // The line edit keeps a margin of two pixels on either side and a caret.
    const int room = field.width() - 5;
    QFont fitted = m_fullFont;
    const bool points = fitted.pointSizeF() > 0;
    qreal size = points ? fitted.pointSizeF() : fitted.pixelSize();
    while (size > 6 && QFontMetrics(fitted).horizontalAdvance(widest) > room) {
        size -= points ? 0.5 : 1;
        if (points)
            fitted.setPointSizeF(size);
        else
            fitted.setPixelSize(int(size));
    }
    if (fitted == font())
        return;
    const QScopedValueRollback<bool> guard(m_fitting, true);
    setFont(fitted);
}

bool DateBox::event(QEvent *event)
{
    if (!isUserInput(event))
        return QDateTimeEdit::event(event);
    return handleAsUserInput(this, m_userInput, [&] { return QDateTimeEdit::event(event); });
}

// ---------------------------------------------------------------- html view

HtmlView::HtmlView(QWidget *parent) : QTextBrowser(parent)
{
    setOpenExternalLinks(false);
}

void HtmlView::setAddress(const QString &address)
{
    m_address = address;
    QString rest = address;
    if (!rest.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        setSource(QUrl(address));
        return;
    }
    // The folder part comes with whichever separator the system uses.
    rest = rest.mid(5).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:(/|$)"));
    const QString path = drive.match(rest).hasMatch() ? rest : QLatin1Char('/') + rest;
    setSource(QUrl::fromLocalFile(path));
}

} // namespace kv
