/*
 * Waits, under an application-modal progress dialog that can be cancelled, until no table in a
 * list is locked by another program. heldOne polls for the first locked table, and waitWhileHeld
 * returns at once when there is none. Otherwise a local event loop runs until a 100 ms timer finds
 * all tables free, the time bound passes, or the user cancels. The result and `held` reflect the
 * last poll.
 */
#include "platform/gui/heldwait.h"
#include "platform/gui/window.h"
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

namespace kv {

namespace {

// The first table another program holds now; null when none is.
RecordTable *heldOne(const QVector<RecordTable *> &tables)
{
    // Null entries are skipped; only a Locked fault counts as held.
    for (RecordTable *t : tables)
        if (t && t->writeFaultNow() == RecordTable::WriteFault::Locked)
            return t;
    return nullptr;
}

} // namespace

QString tableName(const RecordTable *table)
{
    return table ? QFileInfo(table->path()).completeBaseName() : QString();
}

RecordTable::WriteFault waitWhileHeld(const QVector<RecordTable *> &tables, QWidget *owner, RecordTable **held,
                                      int boundMs)
{
    RecordTable *holding = heldOne(tables);
    // `held` is written before any waiting, so it reads null when nothing is held.
    if (held)
        *held = holding;
    if (!holding)
        return RecordTable::WriteFault::None;
    // The window under the dialog keeps what it shows when the dialog
    // gives the activation back.
    const OwnDialog own(owner);
    // A range of 0 to 0 gives a busy indicator instead of a percentage.
    QProgressDialog dialog(tableName(holding) + QStringLiteral("正被其他程序使用，正在等待……"),
                           QStringLiteral("取消"), 0, 0, owner);
    dialog.setObjectName(QStringLiteral("heldTableWait"));
    dialog.setWindowTitle(QStringLiteral("请稍候"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.show();
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        holding = heldOne(tables);
        // Each tick polls again. The label is renamed because a different table may now be the
        // held one; with the default bound of 30000 ms this runs about 300 times at most.
        if (!holding || waited.elapsed() >= boundMs)
            loop.quit();
        else
            dialog.setLabelText(tableName(holding) + QStringLiteral("正被其他程序使用，正在等待……"));
    });
    // Cancelling leaves `holding` as the last poll found it, so Locked is returned.
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
    tick.stop();
    if (held)
        *held = holding;
    return holding ? RecordTable::WriteFault::Locked : RecordTable::WriteFault::None;
}

} // namespace kv
