/*
 * Test helpers that drive windows the way a user would. coveredBy finds which widget lies on top
 * at a point of a unit. clickUnit uses it to refuse clicks on covered, hidden or disabled units,
 * and tabCycle uses it to mark focus stops that cannot be seen. focusedUnit walks up from Qt's
 * focus widget to the nearest named widget that is not internal, so tabCycle names one stop per
 * unit. MessageRecorder installs a responder when it is built and clears it when it is destroyed,
 * so destroying any recorder removes whatever responder is current at that moment.
 */
#include "testsupport.h"
#include "platform/gui/window.h"
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace kvtest {

void leaveAndComeBack(QWidget *w)
{
    // A second window takes the activation first, so that activating w again really moves the
    // focus back; other is destroyed when this function returns.
    kv::Window other(QStringLiteral("OtherWindow"), QSize(200, 100), kv::titledStyle(QStringLiteral("其他")));
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    w->activateWindow();
    QTRY_VERIFY(w->isActiveWindow());
}

void deleteLoadedWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<kv::Window *>(w))
            windows.append(w);
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
}

QString coveredBy(QWidget *unit, QPoint at)
{
    if (!unit)
        return QStringLiteral("no unit");
    if (!unit->isVisible())
        return QStringLiteral("%1 is not visible").arg(unit->objectName());
    // (-1, -1) means the centre. A 100×40 unit is probed at (49, 19), because QRect::center of
    // 0..99 and 0..39 rounds down.
    if (at == QPoint(-1, -1))
        at = unit->rect().center();
    QWidget *top = unit->window();
    QWidget *hit = top->childAt(unit->mapTo(top, at));
    // A top-level unit whose own area has no child at the point is itself what lies on top.
    if (!hit && top == unit)
        return {};
    if (hit && (hit == unit || unit->isAncestorOf(hit)))
        return {};
    if (!hit)
        return QStringLiteral("nothing at %1's spot").arg(unit->objectName());
    return QStringLiteral("%1 lies under %2 (%3)")
        .arg(unit->objectName(), hit->objectName(), QString::fromLatin1(hit->metaObject()->className()));
}

bool clickUnit(QWidget *unit, QPoint at, Qt::MouseButton button)
{
    const QString cover = coveredBy(unit, at);
    if (!cover.isEmpty()) {
        qWarning("cannot click: %s", qPrintable(cover));
        return false;
    }
    if (!unit->isEnabled()) {
        qWarning("cannot click: %s is disabled", qPrintable(unit->objectName()));
        return false;
    }
    if (at == QPoint(-1, -1))
        at = unit->rect().center();
    QTest::mouseClick(unit, button, {}, at);
    return true;
}

namespace {

QWidget *focusedUnit()
{
    QWidget *unit = QApplication::focusWidget();
    // Qt's internal children have names starting with qt_, and unnamed widgets carry no layout
    // name. Both give way to their parent, and null stops the walk.
    while (unit && (unit->objectName().isEmpty() || unit->objectName().startsWith(QLatin1String("qt_"))))
        unit = unit->parentWidget();
    return unit;
}

} // namespace

QStringList tabCycle(bool backwards, int maxPresses)
{
    QStringList names;
    QWidget *start = focusedUnit();
    QWidget *last = start;
    for (int i = 0; start && i < maxPresses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *unit = focusedUnit();
        // A press that leaves the focus on nothing, or inside the unit named last, adds no name
        // but still counts toward maxPresses.
        if (!unit || unit == last)
            continue;
        last = unit;
        // Reaching start again ends the loop after naming it, so a full cycle ends with the
        // starting unit.
        names.append(coveredBy(unit).isEmpty() ? unit->objectName() : QLatin1Char('!') + unit->objectName());
        if (unit == start)
            break;
    }
    return names;
}

MessageRecorder::MessageRecorder(bool reply) : answer(reply)
{
    // The lambda reads answer on each box, so a test can change the answer between clicks.
    kv::msg::setResponder([this](const kv::msg::Shown &box) {
        shown.append(box);
        return this->answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    kv::msg::setResponder({});
}

QStringList MessageRecorder::texts() const
{
    QStringList list;
    for (const auto &box : shown)
        list.append(box.text);
    return list;
}

} // namespace kvtest
