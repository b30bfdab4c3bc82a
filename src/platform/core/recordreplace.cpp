// Replacing the files of a record database that open tables may hold:
// emptied or remade in place, and every open table closed and opened again
// around a folder swap.
#include "platform/core/recordtable_p.h"
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <filesystem>
#include <functional>

namespace kv {

using namespace recordfile;

namespace {

QString absoluteName(const QString &name)
{
    if (QDir::isAbsolutePath(name) && !name.contains(QLatin1Char('\\')))
        return QDir::cleanPath(name);
    return paths::resolve(name);
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// An open table whose files are about to change under it.
struct Affected {
    QString key;
    std::shared_ptr<RecordTable> table;
    std::function<void()> closeFiles;
};

// The open tables that `concerns` (given a table's ".edb" and companion
// paths) picks. False when one of them is inside a transaction: its files
// must not change then, and the caller leaves everything as it is.
bool affectedTables(const std::function<bool(const QString &, const QString &)> &concerns, std::vector<Affected> *out)
{
    for (auto it = openTables().cbegin(); it != openTables().cend(); ++it) {
        std::shared_ptr<RecordTable> t = it->table.lock();
        if (!t || !concerns(it.key(), it->edtPath))
            continue;
        if (it->inTransaction())
            return false;
        out->push_back({it.key(), std::move(t), it->closeFiles});
    }
    return true;
}

bool renameOver(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    return !ec;
}

// Puts new empty files of `fields` in place of a record database's own
// (`target` and its companion `edt`), closing the open tables of them first
// and reloading them after. The new files are made whole beside the old ones
// under names that start-up removes and copies leave out, then renamed over
// them: the companion first, so an interruption leaves records without their
// memo texts, never old texts for new records. `dropJournals`: the old files'
// journals go with them (only for files whose records nobody keeps).
bool putEmptyFiles(const QString &target, const QString &edt, const QVector<FieldDef> &fields,
                   const std::vector<Affected> &affected, bool dropJournals)
{
    const QString newEdb = recordnames::storeCopyOf(target);
    const QString newEdt = recordnames::storeCopyOf(edt);
    const auto removeNew = [&] {
        for (const QString &f : {newEdb, newEdt})
            for (const QString &name : {f, recordnames::journalOf(f)})
                QFile::remove(name);
    };
    removeNew();
    if (!createRecordFile(newEdb, fields, nullptr) || !createMemoFile(newEdt, nullptr)) {
        removeNew();
        return false;
    }
    for (const Affected &a : affected)
        a.closeFiles();
    if (dropJournals)
        for (const QString &f : {target, edt})
            QFile::remove(recordnames::journalOf(f));
    const bool ok = renameOver(newEdt, edt) && renameOver(newEdb, target);
    removeNew();
    for (const Affected &a : affected)
        a.table->reload();
    return ok;
}

} // namespace

bool emptyRecordDatabase(const QString &edbPath)
{
    const QFileInfo fi(absoluteName(edbPath));
    if (!fi.isFile())
        return false;
    const QString target = fi.canonicalFilePath();
    const QString edt = companionPath(target);
    std::vector<Affected> affected;
    const auto ofTarget = [&](const QString &openEdb, const QString &openEdt) {
        return samePath(openEdb, target) || samePath(openEdt, edt);
    };
    if (!affectedTables(ofTarget, &affected))
        return false;
    // Nothing to erase: the open table of this very file holds no record
    // and no memo text, and nobody wrote the file since it was read.
    for (const Affected &a : affected) {
        RecordTable::Impl &s = *a.table->d;
        quint64 device = 0, inode = 0;
        if (s.path != target || !s.db || (s.rowsKnown && !s.rowMap.isEmpty()) || !fileIdentity(target, &device, &inode)
            || device != s.device || inode != s.inode || s.currentDataVersion() != s.dataVersion)
            continue;
        const auto holdsNothing = [&s](const char *sql) {
            sqlite::Statement q = sqlite::prepare(s.db.get(), sql);
            return q && sqlite3_step(q.get()) == SQLITE_DONE;
        };
        if (holdsNothing("SELECT 1 FROM kv_records LIMIT 1")
            && (!s.memoAttached || holdsNothing("SELECT 1 FROM memo.kv_memo LIMIT 1")))
            return true;
    }
    // A journal beside either file is rolled back when the file opens: it
    // must never meet a new file of the same name.
    if (QFileInfo::exists(recordnames::journalOf(target)) || QFileInfo::exists(recordnames::journalOf(edt))) {
        const std::shared_ptr<RecordTable> t = RecordTable::open(target);
        if (t)
            t->eraseAll();
        return t && t->recordCount() == 0;
    }
    bool ok = false;
    const QVector<FieldDef> fields = RecordTable::structureOf(target, &ok);
    if (!ok)
        return false;
    return putEmptyFiles(target, edt, fields, affected, false);
}

bool remakeRecordDatabase(const QString &edbPath, const QVector<FieldDef> &fields)
{
    const QFileInfo fi(absoluteName(edbPath));
    const QString target = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
    const QString edt = companionPath(target);
    std::vector<Affected> affected;
    const auto ofTarget = [&](const QString &openEdb, const QString &openEdt) {
        return samePath(openEdb, target) || samePath(openEdt, edt);
    };
    return !fields.isEmpty() && affectedTables(ofTarget, &affected)
           && putEmptyFiles(target, edt, fields, affected, true);
}

bool closeOpenTables()
{
    std::vector<Affected> affected;
    if (!affectedTables([](const QString &, const QString &) { return true; }, &affected))
        return false;
    for (const Affected &a : affected)
        a.closeFiles();
    return true;
}

bool releaseTablesOf(const QString &edbPath)
{
    const QString edb = absoluteName(edbPath);
    const QString edt = paths::companionOf(edb);
    std::vector<Affected> held;
    const auto ofFile = [&](const QString &openEdb, const QString &openEdt) {
        return samePath(openEdb, edb) || samePath(openEdt, edt);
    };
    if (!affectedTables(ofFile, &held))
        return false;
    for (const Affected &a : held) {
        const std::shared_ptr<RecordTable> &t = a.table;
        openTables().remove(a.key);
        t->d->closeConnection();
        t->d->fields.clear();
        t->d->knowNoRows();
        t->d->resetFields();
        Q_EMIT t->recordsChanged();
    }
    return true;
}

void reopenOpenTables()
{
    std::vector<std::shared_ptr<RecordTable>> tables;
    for (auto it = openTables().cbegin(); it != openTables().cend(); ++it)
        if (std::shared_ptr<RecordTable> t = it->table.lock())
            tables.push_back(std::move(t));
    for (const auto &t : tables)
        t->reload();
}

} // namespace kv
