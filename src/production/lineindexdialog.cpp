#include "production/lineindexdialog.h"
#include "platform/recordstore.h"
#include "production/orderqueries.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

namespace kv::production {

bool ensureLineIndexesShown(RecordTable *lines, QWidget *parent)
{
    if (!lines || hasLineIndexes(lines))
        return true;
    // An empty table is indexed at once: nothing to tell.
    if (lines->recordCount() == 0)
        return ensureLineIndexes(lines);
    QProgressDialog dialog(QStringLiteral("正在为生产单记录建立索引，只需这一次，请稍候……"), QString(), 0, 0, parent);
    dialog.setWindowTitle(QStringLiteral("提示"));
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Painted and kept painted while SQLite works. No input is taken
    // meanwhile (nothing may use the table before the build is done), so
    // the dialog need not be modal: a modal one would take input in
    // setValue().
    QElapsedTimer sincePaint;
    sincePaint.start();
    const bool ok = ensureLineIndexes(lines, [&](int done, int total) {
        if (dialog.maximum() != total)
            dialog.setMaximum(total);
        if (dialog.value() != done)
            dialog.setValue(done);
        if (sincePaint.elapsed() >= 50) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        }
    });
    dialog.close();
    return ok;
}

void prepareLineIndexes(const QString &path)
{
    if (!QFileInfo::exists(path) || hasLineIndexes(path))
        return;
    if (std::shared_ptr<RecordTable> lines = RecordTable::open(path))
        ensureLineIndexesShown(lines.get(), nullptr);
}

} // namespace kv::production
