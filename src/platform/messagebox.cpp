/*
 * Shows an information box or an Ok/Cancel question, or passes each box to a settable responder,
 * which answers it without showing any window.
 */
#include "platform/messagebox.h"

#include <QMessageBox>

namespace kv::msg {

namespace {

Responder &currentResponder()
{
    // The static responder starts empty, and an empty one tests false, so real boxes appear until
    // setResponder() installs one; setting an empty responder brings them back.
    static Responder responder;
    return responder;
}

// A box that belongs to no window and blocks the whole program until answered.
bool showBox(QMessageBox::Icon icon, const QString &text, const QString &title, bool withCancel)
{
    if (const Responder &responder = currentResponder())
        return responder(Shown{title, text, withCancel});

    const QMessageBox::StandardButtons buttons =
        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(icon, title, text, buttons);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    if (withCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    // Only Ok gives true; Cancel, Esc or closing the box gives false.
    return box.exec() == QMessageBox::Ok;
}

} // namespace

void info(const QString &text, const QString &title)
{
    showBox(QMessageBox::Information, text, title, false);
}

bool question(const QString &text, const QString &title)
{
    return showBox(QMessageBox::Question, text, title, true);
}

void setResponder(Responder responder)
{
    currentResponder() = std::move(responder);
}

} // namespace kv::msg
