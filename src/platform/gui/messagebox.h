#pragma once
// Every error, warning and question of the program goes through here: a
// QMessageBox, application-modal, with the exact text and title. Tests put a
// responder in place to answer boxes and record what was shown.
#include <QString>
#include <functional>

namespace kv::msg {

inline const QString defaultTitle() { return QStringLiteral("信息："); }

// OK only.
void info(const QString &text, const QString &title = defaultTitle());
// OK and Cancel; true for OK.
bool question(const QString &text, const QString &title = defaultTitle());

struct Shown {
    QString title;
    QString text;
    bool withCancel = false;
};
// While set, no box is shown: the responder gets each box and returns the
// answer (true = OK). Pass an empty function to restore real boxes.
using Responder = std::function<bool(const Shown &)>;
void setResponder(Responder responder);

} // namespace kv::msg
