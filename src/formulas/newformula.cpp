#include "formulas/newformula.h"
#include "data/tables.h"
#include "formulas/formularows.h"
#include "platform/datasource.h"
#include "platform/paths.h"
#include "platform/recordstore.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kv::formulas {

namespace {

// Copies `from` into a new temporary file beside `besides`; its path, or
// empty (and nothing left) when the copy is not whole.
QString copyToTemporary(const QString &from, const QString &besides)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QTemporaryFile target(QFileInfo(besides).absolutePath() + QStringLiteral("/kvcopy-XXXXXX.tmp"));
    if (!target.open())
        return {};
    QByteArray chunk;
    bool ok = true;
    while (ok && !(chunk = source.read(1 << 20)).isEmpty())
        ok = target.write(chunk) == chunk.size();
    ok = ok && source.error() == QFileDevice::NoError && target.flush();
    if (!ok)
        return {}; // the temporary file removes itself
    target.setPermissions(source.permissions());
    target.setAutoRemove(false);
    return target.fileName();
}

} // namespace

bool formulaFilesPresent(const QString &code)
{
    // formulaFilePath() and companionOf() match names in any case already.
    const QString edb = paths::formulaFilePath(code);
    return !edb.isEmpty() && (QFileInfo::exists(edb) || QFileInfo::exists(paths::companionOf(edb)));
}

NewCode checkNewCodeFiles(const QString &code)
{
    if (code.isEmpty())
        return NewCode::Empty;
    if (!paths::isSafeFileStem(code))
        return NewCode::Unsafe;
    if (paths::isSystemTableName(code) || formulaFilesPresent(code))
        return NewCode::Duplicate;
    // A safe stem that still names nothing inside the data folder.
    if (paths::formulaFilePath(code).isEmpty())
        return NewCode::Unsafe;
    return NewCode::Usable;
}

bool createFormulaFile(const QString &code)
{
    if (checkNewCodeFiles(code) != NewCode::Usable)
        return false;
    const QString edb = paths::formulaFilePath(code);
    if (!db::open(tables::formulaTemplateDatabase()))
        return false;
    const bool made = db::current()->createLike(edb);
    db::close();
    if (!made)
        return false;
    bool ok = false;
    if (auto file = RecordTable::open(edb)) {
        file->appendRecords(1);
        ok = file->recordCount() == 1;
    }
    if (!ok)
        deleteFormulaFiles(code);
    return ok;
}

bool copyFormulaFiles(const QString &from, const QString &to)
{
    const QString sourceEdb = paths::formulaFilePath(from);
    if (sourceEdb.isEmpty() || checkNewCodeFiles(to) != NewCode::Usable)
        return false;
    const QString sourceEdt = paths::companionOf(sourceEdb);
    if (!QFileInfo::exists(sourceEdb) || !QFileInfo::exists(sourceEdt))
        return false;
    const QString targetEdb = paths::formulaFilePath(to);
    const QString targetEdt = paths::companionOf(targetEdb);

    const QString tempEdb = copyToTemporary(sourceEdb, targetEdb);
    const QString tempEdt = tempEdb.isEmpty() ? QString() : copyToTemporary(sourceEdt, targetEdt);
    // rename() never replaces an existing file, so a file that appeared
    // meanwhile under the new name is left alone.
    bool ok = !tempEdt.isEmpty() && QFile::rename(tempEdt, targetEdt);
    if (ok && !QFile::rename(tempEdb, targetEdb)) {
        QFile::remove(targetEdt);
        ok = false;
    }
    if (!ok) {
        if (!tempEdb.isEmpty())
            QFile::remove(tempEdb);
        if (!tempEdt.isEmpty())
            QFile::remove(tempEdt);
    }
    return ok;
}

bool appendCatalogRecord(DataSource &catalog, const QStringList &fields)
{
    RecordTable *table = catalog.table();
    if (!table)
        return false;
    const int before = catalog.rows();
    Transaction transaction(table);
    catalog.appendRows(1);
    const int record = catalog.rows();
    if (record != before + 1)
        return false;
    catalog.last();
    for (int f = 1; f <= fields.size(); ++f)
        catalog.setCell(record, f, fields[f - 1]);
    return transaction.commit();
}

} // namespace kv::formulas
