#include "production/gui/lineindexdialog.h"
#include "platform/core/recordstore.h"
#include "platform/gui/window.h"
#include "production/orderqueries.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>

namespace kv::production {

namespace {

// Shown from its construction, and kept painted through the progress the
// build reports. No input is taken meanwhile (nothing may use the table
// before the build is done), so the dialog need not be modal: a modal one
// would take input in setValue().
class BuildDialog {
public:
    explicit BuildDialog(QWidget *parent)
        : m_own(parent), m_dialog(QStringLiteral("正在为生产单记录建立索引，只需这一次，请稍候……"), QString(), 0, 0, parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("提示"));
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.show();
        // Painted before the work starts: on a desktop the window manager
        // maps the window a moment after show().
        QDeadlineTimer patience(1000);
        do {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (m_dialog.windowHandle() && m_dialog.windowHandle()->isExposed())
                break;
            QThread::msleep(5);
        } while (!patience.hasExpired());
        m_dialog.repaint();
        m_sincePaint.start();
    }
    IndexProgress progress()
    {
        return [this](int done, int total) {
            if (m_dialog.maximum() != total)
                m_dialog.setMaximum(total);
            if (m_dialog.value() != done)
                m_dialog.setValue(done);
            if (m_sincePaint.elapsed() >= 50) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                m_sincePaint.restart();
            }
        };
    }

private:
    // The window that asked for the build keeps what it shows when the
    // dialog gives the activation back.
    OwnDialog m_own;
    QProgressDialog m_dialog;
    QElapsedTimer m_sincePaint;
};

} // namespace

bool ensureLineIndexesShown(RecordTable *lines, QWidget *parent)
{
    if (!lines || hasLineIndexes(lines))
        return true;
    // An empty table is indexed at once: nothing to tell.
    if (lines->recordCount() == 0)
        return ensureLineIndexes(lines);
    BuildDialog dialog(parent);
    return ensureLineIndexes(lines, dialog.progress());
}

void prepareLineIndexes(const QString &path)
{
    bool empty = false;
    if (!QFileInfo::exists(path) || hasLineIndexes(path, &empty))
        return;
    if (empty) {
        if (std::shared_ptr<RecordTable> lines = RecordTable::open(path))
            ensureLineIndexes(lines.get());
        return;
    }
    // Shown before the table opens, so that the whole build, the check of
    // the file it starts with included, runs under it.
    BuildDialog dialog(nullptr);
    if (std::shared_ptr<RecordTable> lines = RecordTable::open(path))
        ensureLineIndexes(lines.get(), dialog.progress());
}

} // namespace kv::production
