#include "platform/gui/messagebox.h"
#include "platform/gui/window.h"

#include <QMessageBox>

namespace kv::msg {

namespace {

Responder &currentResponder()
{
    static Responder responder;
    return responder;
}

// A box that belongs to no window and blocks the whole program until answered.
bool showBox(QMessageBox::Icon icon, const QString &text, const QString &title, bool withCancel)
{
    // The window under the box is not left by the user.
    const OwnDialog own;
    if (const Responder &responder = currentResponder())
        return responder(Shown{title, text, withCancel});

    const QMessageBox::StandardButtons buttons =
        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(icon, title, text, buttons);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    if (withCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

// The icon says what the title says: an error, a warning, or else a plain
// message or a question.
QMessageBox::Icon iconFor(const QString &title, bool question)
{
    if (title.startsWith(QStringLiteral("错误")))
        return QMessageBox::Critical;
    if (title.startsWith(QStringLiteral("警告")))
        return QMessageBox::Warning;
    return question ? QMessageBox::Question : QMessageBox::Information;
}

} // namespace

void info(const QString &text, const QString &title)
{
    showBox(iconFor(title, false), text, title, false);
}

bool question(const QString &text, const QString &title)
{
    return showBox(iconFor(title, true), text, title, true);
}

void setResponder(Responder responder)
{
    currentResponder() = std::move(responder);
}

} // namespace kv::msg
