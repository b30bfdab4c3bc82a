#include "upkeep/gui/exitbackuphandlers.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include "platform/gui/window.h"
#include "ui/mainunits.h"
#include "upkeep/gui/backuphandlers.h"
#include "upkeep/exitbackup.h"
#include <QCloseEvent>
#include <QGuiApplication>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace kv {

namespace {

// Asks (when it may); on OK stores what was typed, backs up and reports (a
// report only where it asked). False on Cancel, and when a typed text could
// not be stored: the program stays, with the edit still open.
bool confirmAndBackUp(bool mayAsk)
{
    if (mayAsk && !msg::question(QStringLiteral("真的要退出吗？正常退出会自动备份数据库。"), QStringLiteral("提示")))
        return false;
    if (!writePendingEdits())
        return false;
    const foldercopy::Result result = runWithWaitCursor([] { return exitBackup(); });
    if (mayAsk)
        reportBackup(result);
    return true;
}

// Watches the main window's close requests: each runs the exit, and only a
// confirmed exit lets the window close.
class ExitGuard : public QObject {
public:
    explicit ExitGuard(Window *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("exitGuard"));
        window->installEventFilter(this);
    }

    // Closes the window once the exit went through; false on Cancel.
    bool exit(bool mayAsk)
    {
        if (!m_confirmed && !confirmAndBackUp(mayAsk))
            return false;
        m_confirmed = true;
        m_window->close();
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || m_confirmed)
            return false;
        if (confirmAndBackUp(true)) {
            m_confirmed = true;
            return false;
        }
        event->ignore();
        return true;
    }

private:
    Window *m_window;
    bool m_confirmed = false;
};

ExitGuard *guardOf(Window *window)
{
    return window->findChild<ExitGuard *>(QStringLiteral("exitGuard"), Qt::FindDirectChildrenOnly);
}

} // namespace

void exitWithBackup(Window *window)
{
    if (ExitGuard *guard = guardOf(window))
        guard->exit(true);
}

bool exitOnSessionEnd(Window *window, bool mayAsk)
{
    ExitGuard *guard = guardOf(window);
    return !guard || guard->exit(mayAsk);
}

void attachExitBackup(Window *window, MainUnits &units)
{
    new ExitGuard(window);
    QObject::connect(units.图形按钮2, &QAbstractButton::clicked, window, [window] { exitWithBackup(window); });
#if QT_CONFIG(sessionmanager)
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, window,
        [window](QSessionManager &manager) {
            const bool mayAsk = manager.allowsInteraction();
            if (!exitOnSessionEnd(window, mayAsk))
                manager.cancel();
            else if (mayAsk)
                manager.release();
        },
        Qt::DirectConnection);
#endif
}

} // namespace kv
