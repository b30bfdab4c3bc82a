#include "production/gui/lineindexdialog.h"
#include "platform/core/recordstore.h"
#include "platform/core/waitcursor.h"
#include "platform/gui/workdialog.h"
#include "production/orderqueries.h"
#include <QFileInfo>

namespace kv::production {

namespace {

// The build's dialog: kept painted through the progress the build reports.
class BuildDialog {
public:
    explicit BuildDialog(QWidget *parent)
        : m_dialog(QStringLiteral("正在为生产单记录建立索引，只需这一次，请稍候……"), parent)
    {
    }
    IndexProgress progress()
    {
        return [this](int done, int total) { m_dialog.tick(done, total); };
    }
    // For the work after the build: a busy bar.
    std::function<void()> busy()
    {
        return [this] { m_dialog.tick(); };
    }

private:
    WorkDialog m_dialog;
};

} // namespace

RecordTable::WriteFault withLineIndexesShown(RecordTable *lines, QWidget *parent,
                                             const std::function<void(const std::function<void()> &tick)> &work)
{
    // The indexes are not made inside the read hold.
    RecordTable::WriteFault unheld = RecordTable::WriteFault::None;
    const auto held = [&](const std::function<void()> &tick) {
        const WaitCursor busy;
        if (lines && !lines->beginRead()) {
            unheld = lines->lastWriteFault();
            if (!unreadableOrdersMessage(unheld).isEmpty())
                return;
        }
        work(tick);
        if (lines)
            lines->endRead();
    };
    // An empty table is indexed at once: nothing to tell.
    if (!lines || hasLineIndexes(lines) || lines->recordCount() == 0) {
        if (lines)
            ensureLineIndexes(lines);
        held({});
        return unheld;
    }
    BuildDialog dialog(parent);
    ensureLineIndexes(lines, dialog.progress());
    held(dialog.busy());
    return unheld;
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
