#pragma once
// A progress dialog for work the program does on the GUI thread, or waits
// for there: shown and painted from its construction, and painted again
// whenever tick() is called at least every few hundredths of a second. It
// takes no input (nothing may touch the data meanwhile), so it need not be
// modal: a modal one would take input in setValue(). `parent` null: over
// the active window.
#include "platform/gui/window.h"
#include <QElapsedTimer>
#include <QProgressDialog>

class QWidget;

namespace kv {

class WorkDialog {
public:
    WorkDialog(const QString &text, QWidget *parent);
    // `done` of `total` steps made; a total of 0 shows a busy bar.
    void tick(int done = 0, int total = 0);

private:
    // The window under the dialog keeps what it shows when the dialog gives
    // the activation back.
    OwnDialog m_own;
    QProgressDialog m_dialog;
    QElapsedTimer m_sincePaint;
};

// Shows a WorkDialog while a large table's first-write check runs for more
// than a quarter of a second (see setCheckWaiter()).
void showLongChecks();

} // namespace kv
