/*
 * Shows a progress dialog while the GUI thread is busy or waiting. The constructor shows the
 * dialog and pumps events until its window is exposed, or for up to a second. tick() updates the
 * range and value and pumps events. showLongChecks() installs a check waiter that creates such a
 * dialog only after a quarter second of waiting and destroys it when the check ends.
 */
#include "platform/gui/workdialog.h"
#include "platform/core/recordstore.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWindow>
#include <memory>

namespace kv {

WorkDialog::WorkDialog(const QString &text, QWidget *parent) : m_own(parent), m_dialog(text, QString(), 0, 0, parent)
{
    m_dialog.setWindowTitle(QStringLiteral("提示"));
    m_dialog.setMinimumDuration(0);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.show();
    // Painted before the work goes on: on a desktop the window manager maps
    // the window a moment after show().
    QDeadlineTimer patience(1000);
    // The loop polls every 5 ms and excludes user input, so nothing can act on the data while the
    // dialog is being mapped.
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (m_dialog.windowHandle() && m_dialog.windowHandle()->isExposed())
            break;
        QThread::msleep(5);
    } while (!patience.hasExpired());
    m_dialog.repaint();
    m_sincePaint.start();
}

void WorkDialog::tick(int done, int total)
{
    if (m_dialog.maximum() != total)
        m_dialog.setMaximum(total);
    if (m_dialog.value() != done)
        m_dialog.setValue(done);
    // Events are pumped at most once per 50 ms, so frequent ticks stay cheap while the bar and
    // busy animation keep moving.
    if (m_sincePaint.elapsed() >= 50) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sincePaint.restart();
    }
}

void showLongChecks()
{
    struct Waiting {
        QElapsedTimer since;
        std::unique_ptr<WorkDialog> dialog;
    };
    auto waiting = std::make_shared<Waiting>();
    setCheckWaiter([waiting](bool done) {
        if (done) {
            waiting->dialog.reset();
            waiting->since.invalidate();
            return;
        }
        if (!waiting->since.isValid())
            waiting->since.start();
        // A first not-done call starts the clock. A done call destroys the dialog and invalidates
        // the clock, so the next check waits its own 250 ms again.
        if (!waiting->dialog && waiting->since.elapsed() >= 250)
            waiting->dialog = std::make_unique<WorkDialog>(QStringLiteral("正在检查数据文件，请稍候……"),
                                                           QApplication::activeWindow());
        if (waiting->dialog)
            waiting->dialog->tick();
    });
}

} // namespace kv
