#include "formulas/newformula.h"
#include "data/foldernames.h"
#include "data/tables.h"
#include "formulas/formularows.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"
#include "platform/core/recordstore.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

namespace kv::formulas {

namespace {

std::function<void(const QString &)> &stepHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void step(const QString &what)
{
    if (stepHook())
        stepHook()(what);
}

QString dataFolder() { return paths::resolve(foldernames::dataFolderName()); }

QString stagingFolder() { return dataFolder() + QLatin1Char('/') + foldernames::stagingFolderName(); }

// A folder itself, not a link to one: staging never reaches outside the
// data folder.
bool isOwnFolder(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when a catalogue code names the files of `stem` (in any case, as the
// data folder matches names; a code may carry the ".edb" itself).
bool codeNames(QString code, const QString &stem)
{
    if (recordnames::isDatabaseFileName(code))
        code.chop(recordnames::databaseExtension().size());
    return code.compare(stem, Qt::CaseInsensitive) == 0;
}

int recordsNaming(const DataSource &catalog, const QString &stem)
{
    int n = 0;
    const int count = catalog.rows();
    for (int r = 1; r <= count; ++r)
        n += codeNames(catalog.cell(r, tables::catalogfield::code), stem);
    return n;
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolder(const QString &path) { syncFile(path); }

// Copies a file into a new one (never over an existing file), on disk when
// true; nothing is left when false.
bool copyWhole(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray chunk;
    bool ok = true;
    while (ok && !(chunk = source.read(1 << 20)).isEmpty())
        ok = target.write(chunk) == chunk.size();
    ok = ok && source.error() == QFileDevice::NoError && target.flush() && ::fsync(target.handle()) == 0;
    target.close();
    if (!ok)
        QFile::remove(to);
    return ok;
}

// A formula without its companion (files copied in from elsewhere) opens
// with empty long texts; its copy is made from what opens: new files of its
// structure, as for a new formula, with its records read over.
bool copyRecords(const QString &sourceEdb, const QString &edb)
{
    bool ok = false;
    const QVector<FieldDef> fields = RecordTable::structureOf(sourceEdb, &ok);
    if (!ok || !RecordTable::create(edb, fields))
        return false;
    {
        auto table = RecordTable::open(edb);
        ok = table
             && table->replaceRecordsFrom(sourceEdb, int(fields.size()), std::numeric_limits<int>::max())
                    == RecordTable::CopyOutcome::Done;
    }
    return ok && syncFile(edb) && syncFile(paths::companionOf(edb));
}

// Moves a file without replacing one (QFile::rename never does).
bool moveFile(const QString &from, const QString &to) { return QFile::rename(from, to); }

void removeFolder(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    QDir().rmdir(folder);
}

void removeStaging(const QString &folder)
{
    removeFolder(folder);
    QDir().rmdir(stagingFolder());
}

// A step's own folder in the staging folder, new and empty: named for what
// it does and how many catalogue records named the code before it (the step
// is done once that number has changed), and unique, so that no leftover of
// another step is ever in it. Empty when it cannot be made.
QString makeStepFolder(const char *kind, int recordsBefore)
{
    const QString staging = stagingFolder();
    if (!isOwnFolder(staging) && !QDir().mkdir(staging))
        return {};
    if (!isOwnFolder(staging))
        return {};
    QByteArray name = QFile::encodeName(
        staging + QLatin1Char('/') + foldernames::stepFolderTemplate(QLatin1String(kind), recordsBefore));
    if (!::mkdtemp(name.data()))
        return {};
    return QFile::decodeName(name);
}

// Puts staged files into the data folder; false (the files moved back)
// when one cannot go.
bool placeFiles(const QString &folder, const QStringList &names)
{
    const QString lib = dataFolder();
    QStringList placed;
    for (const QString &name : names) {
        step(QStringLiteral("place ") + name);
        if (!moveFile(folder + QLatin1Char('/') + name, lib + QLatin1Char('/') + name)) {
            for (const QString &back : placed)
                moveFile(lib + QLatin1Char('/') + back, folder + QLatin1Char('/') + back);
            return false;
        }
        placed.append(name);
    }
    syncFolder(lib);
    return true;
}

// Appends one catalogue record with `fields` (1 to 6) in one transaction.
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

bool presentInAnyCase(const QDir &dir, const QString &name)
{
    for (const QString &n : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool removeLastRecordOf(DataSource &catalog, const QString &code)
{
    for (int r = catalog.rows(); r >= 1; --r) {
        if (catalog.cell(r, tables::catalogfield::code) == code) {
            const int before = catalog.rows();
            catalog.deleteRows(r, 1);
            return catalog.rows() == before - 1;
        }
    }
    return false;
}

// Commits the record of a new formula whose files stand staged, then puts
// them in place.
bool commitNewFormula(DataSource &catalog, const QStringList &fields, const QString &folder, const QStringList &names)
{
    step(QStringLiteral("record"));
    if (!appendCatalogRecord(catalog, fields)) {
        removeStaging(folder);
        return false;
    }
    if (!placeFiles(folder, names)) {
        // The record goes again, so that the next start finds nothing to do.
        removeLastRecordOf(catalog, fields.value(1));
        removeStaging(folder);
        return false;
    }
    removeStaging(folder);
    return true;
}

// Whether a record whose code is not exactly `code` names the files `stem`
// (in another case, or with ".edb"): they are that formula's too.
bool namedByAnotherSpelling(const DataSource &catalog, const QString &code, const QString &stem)
{
    const int count = catalog.rows();
    for (int r = 1; r <= count; ++r) {
        const QString listed = catalog.cell(r, tables::catalogfield::code);
        if (listed != code && codeNames(listed, stem))
            return true;
    }
    return false;
}

// The names of the files a delete of `code` removes: those of its catalogue
// record, found from the stored code, unless a record of another spelling
// names them too. A code no record lists names only files called exactly
// "<code>.edb" and "<code>.edt" that no record names in any spelling (left
// behind by a formula no longer listed); a spelling that merely resolves to
// another formula's files names none.
QStringList filesOfDeleted(const DataSource &catalog, int record, const QString &code, const QString &edb)
{
    if (edb.isEmpty())
        return {};
    const QString stem = QFileInfo(edb).completeBaseName();
    if (record ? namedByAnotherSpelling(catalog, code, stem) : recordsNaming(catalog, stem) > 0)
        return {};
    QStringList names;
    for (const QString &path : {paths::companionOf(edb), edb}) {
        const QFileInfo file(path);
        const bool exact = file.fileName() == code + QLatin1Char('.') + file.suffix();
        if (file.isFile() && (record || exact))
            names.append(file.fileName());
    }
    return names;
}

// Opens the staging folder of an add step for `code` and names the two files
// it will hold (companion first); empty when the folder cannot be made.
QString openAddStep(const DataSource &catalog, const QString &code, QStringList *names)
{
    const QString name = QFileInfo(foldernames::formulaFilePath(code)).completeBaseName();
    *names = {name + recordnames::companionExtension(), name + recordnames::databaseExtension()};
    const int before = recordsNaming(catalog, name);
    step(QStringLiteral("stage"));
    return makeStepFolder("add", before);
}

} // namespace

void setStepHook(std::function<void(const QString &step)> hook) { stepHook() = std::move(hook); }

bool formulaFilesPresent(const QString &code)
{
    // formulaFilePath() and companionOf() match names in any case already.
    const QString edb = foldernames::formulaFilePath(code);
    return !edb.isEmpty() && (QFileInfo::exists(edb) || QFileInfo::exists(paths::companionOf(edb)));
}

QString filesWithoutRecordNote(const DataSource &catalog, const QString &code)
{
    const QString edb = foldernames::formulaFilePath(code);
    if (edb.isEmpty() || recordsNaming(catalog, QFileInfo(edb).completeBaseName()) > 0)
        return {};
    QStringList present;
    for (const QString &path : {edb, paths::companionOf(edb)})
        if (QFileInfo::exists(path))
            present.append(QFileInfo(path).fileName());
    if (present.isEmpty())
        return {};
    return QStringLiteral("\n数据文件夹 ") + foldernames::dataFolderName()
           + QStringLiteral(" 中已有这个代号的配方文件，配方库中却没有它的记录：\n") + present.join(QLatin1Char('\n'))
           + QStringLiteral("\n请将这些文件移出数据文件夹后再使用这个代号。");
}

NewCode checkNewCodeFiles(const QString &code)
{
    if (code.isEmpty())
        return NewCode::Empty;
    if (!paths::isSafeFileStem(code))
        return NewCode::Unsafe;
    if (foldernames::isProgramTableName(code) || formulaFilesPresent(code))
        return NewCode::Duplicate;
    // A safe stem that still names nothing inside the data folder.
    if (foldernames::formulaFilePath(code).isEmpty())
        return NewCode::Unsafe;
    return NewCode::Usable;
}

bool addNewFormula(DataSource &catalog, const QStringList &fields)
{
    const QString code = fields.value(1);
    if (checkNewCodeFiles(code) != NewCode::Usable || !catalog.table())
        return false;
    QStringList names;
    const QString folder = openAddStep(catalog, code, &names);
    if (folder.isEmpty())
        return false;
    const QString edb = folder + QLatin1Char('/') + names[1];
    bool ok = db::open(tables::formulaTemplateDatabase());
    ok = ok && db::current()->createLike(edb);
    db::close();
    if (ok) {
        auto file = RecordTable::open(edb);
        if (file)
            file->appendRecords(1);
        ok = file && file->recordCount() == 1;
    }
    ok = ok && syncFile(edb) && syncFile(folder + QLatin1Char('/') + names[0]);
    if (!ok) {
        removeStaging(folder);
        return false;
    }
    return commitNewFormula(catalog, fields, folder, names);
}

bool addFormulaCopy(DataSource &catalog, const QString &from, const QStringList &fields)
{
    const QString code = fields.value(1);
    const QString sourceEdb = foldernames::formulaFilePath(from);
    if (sourceEdb.isEmpty() || checkNewCodeFiles(code) != NewCode::Usable || !catalog.table())
        return false;
    const QString sourceEdt = paths::companionOf(sourceEdb);
    if (!QFileInfo(sourceEdb).isFile())
        return false;
    const bool whole = QFileInfo(sourceEdt).isFile();
    QStringList names;
    const QString folder = openAddStep(catalog, code, &names);
    if (folder.isEmpty())
        return false;
    const QString edt = folder + QLatin1Char('/') + names[0], edb = folder + QLatin1Char('/') + names[1];
    if (whole ? !copyWhole(sourceEdt, edt) || !copyWhole(sourceEdb, edb) : !copyRecords(sourceEdb, edb)) {
        removeStaging(folder);
        return false;
    }
    return commitNewFormula(catalog, fields, folder, names);
}

bool deleteFormula(DataSource &catalog, const QString &code)
{
    const int record = findCatalogRecord(catalog, code);
    // Empty for a code that is unsafe or would name a file outside "lib".
    const QString edb = foldernames::formulaFilePath(record ? catalog.cell(record, tables::catalogfield::code) : code);
    const QStringList names = filesOfDeleted(catalog, record, code, edb);
    const QString lib = dataFolder();
    QString folder;
    if (!names.isEmpty()) {
        if (!releaseTablesOf(edb))
            return false;
        step(QStringLiteral("stage"));
        folder = makeStepFolder("del", recordsNaming(catalog, QFileInfo(edb).completeBaseName()));
        if (folder.isEmpty())
            return false;
        syncFolder(folder);
        QStringList moved;
        for (const QString &name : names) {
            step(QStringLiteral("stage ") + name);
            if (!moveFile(lib + QLatin1Char('/') + name, folder + QLatin1Char('/') + name)) {
                placeFiles(folder, moved);
                removeStaging(folder);
                return false;
            }
            moved.append(name);
        }
        syncFolder(lib);
    }
    if (record) {
        step(QStringLiteral("record"));
        const int before = catalog.rows();
        catalog.deleteRows(record, 1);
        if (catalog.rows() != before - 1) {
            if (!names.isEmpty()) {
                placeFiles(folder, names);
                removeStaging(folder);
            }
            return false;
        }
    }
    if (!names.isEmpty()) {
        step(QStringLiteral("remove"));
        removeStaging(folder);
    }
    return true;
}

RecordTable::OpenFailure recoverStagedFormulas()
{
    const QString lib = dataFolder();
    // Temporary copies of the store and of earlier versions, by their exact
    // names: never a whole file of anyone's.
    QDir libDir(lib);
    for (const QString &name : libDir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        if (recordnames::isStoreCopyName(name) || foldernames::isOldCopyTemporaryName(name))
            libDir.remove(name);

    // Only the program's own folders are looked into: a link in their place
    // (to the folder itself or to a step) is left as it is, and so is a
    // folder or file whose name is not one the program gives.
    const QString staging = stagingFolder();
    if (!isOwnFolder(staging))
        return RecordTable::OpenFailure::None;
    // Every step is judged from the whole catalogue: a record that could not
    // be read would make a done add look undone and lose its files.
    RecordTable::OpenFailure failure = RecordTable::OpenFailure::None;
    auto table = RecordTable::open(paths::resolveDatabase(tables::formulaCatalog()), nullptr, &failure);
    if (!table)
        return failure;
    const auto unread = [&table] {
        const RecordTable::WriteFault fault = table->readFault();
        return fault == RecordTable::WriteFault::None     ? RecordTable::OpenFailure::None
               : fault == RecordTable::WriteFault::Locked ? RecordTable::OpenFailure::Locked
                                                          : RecordTable::OpenFailure::Damaged;
    };
    QStringList codes;
    const int count = table->recordCount();
    for (int r = 1; r <= count && unread() == RecordTable::OpenFailure::None; ++r)
        codes.append(table->cell(r, tables::catalogfield::code));
    if (const RecordTable::OpenFailure fault = unread(); fault != RecordTable::OpenFailure::None)
        return fault;
    table.reset();
    auto recordsNow = [&](const QString &stem) {
        int n = 0;
        for (const QString &c : codes)
            n += codeNames(c, stem);
        return n;
    };
    const QFileInfoList steps =
        QDir(staging).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &stepInfo : steps) {
        foldernames::StepFolder stepName;
        if (stepInfo.isSymLink() || !foldernames::readStepFolderName(stepInfo.fileName(), &stepName))
            continue;
        const bool adding = stepName.kind == QLatin1String("add");
        QDir dir(stepInfo.absoluteFilePath());
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
            const bool recordFile = foldernames::isRecordFileName(name);
            if (!recordFile && !foldernames::isTransientName(name))
                continue;
            const QString stem = QFileInfo(name).completeBaseName();
            const bool done = recordsNow(stem) != stepName.recordsBefore;
            // An add that got its record, or a delete that did not lose it,
            // puts its file in place; a name already taken keeps its file.
            if (recordFile && adding == done && !presentInAnyCase(libDir, name)
                && moveFile(dir.filePath(name), libDir.filePath(name)))
                continue;
            dir.remove(name);
        }
        QDir().rmdir(stepInfo.absoluteFilePath());
    }
    syncFolder(lib);
    QDir().rmdir(staging);
    return RecordTable::OpenFailure::None;
}

} // namespace kv::formulas
