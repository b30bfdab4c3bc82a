/*
 * Names the files and folders inside the data folder and recognises the names the program leaves
 * there. Table names map to file names through tableFileName(). Formula codes map to a file name
 * and path only when they cannot clash with a program table or resolve outside the data folder.
 * The step, snapshot, swap and copy helpers build names that the matching read and is-functions
 * parse back, and isTransientName() gathers every passing file a write or copy can leave behind.
 */
#include "data/foldernames.h"
#include "data/tables.h"
#include "platform/core/paths.h"
#include "platform/core/recordnames.h"

namespace kv::foldernames {

namespace {

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool allDigits(QStringView s)
{
    // An empty string does not count as all digits, so callers reject empty numbers.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A file being written under its final name plus this.
const QLatin1String notePart(".part");

} // namespace

QString dataFolderName() { return QStringLiteral("lib"); }
QString backupFolderName() { return QStringLiteral("backup"); }

QString tableFileName(const QString &tableName)
{
    // Keeps what follows the last backslash, so "lib\x" gives "x", and adds the database extension
    // unless the name already has one.
    QString name = tableName.section(QLatin1Char('\\'), -1);
    if (!recordnames::isDatabaseFileName(name))
        name += recordnames::databaseExtension();
    return name;
}

QStringList programTableFileNames()
{
    QStringList names;
    for (const QString &table :
         {tables::userTable(), tables::settingsRecord(), tables::categoryTable(), tables::formulaCatalog(),
          tables::formulaTemplateDatabase(), tables::maskedFormulaCopy(), tables::stockTable(), tables::customerTable(),
          tables::productionLineTable(), tables::queryResultTable()})
        names.append(tableFileName(table));
    return names;
}

// Six of the ten program tables: the masked copy, stock, customers and query results are left out.
QStringList coreTableFileNames()
{
    QStringList names;
    for (const QString &table : {tables::userTable(), tables::settingsRecord(), tables::categoryTable(),
                                 tables::formulaCatalog(), tables::formulaTemplateDatabase(),
                                 tables::productionLineTable()})
        names.append(tableFileName(table));
    return names;
}

bool isProgramTableName(const QString &code)
{
    // Trailing dots and spaces are cut, as Windows drops them from file names, so a code ending in
    // them still matches the table file it would land on.
    auto trimEnd = [](QString s) {
        while (!s.isEmpty() && (s.back() == QLatin1Char('.') || s.back().isSpace()))
            s.chop(1);
        return s;
    };
    QString name = trimEnd(code.trimmed());
    if (!recordnames::isDatabaseFileName(name))
        name += recordnames::databaseExtension();
    else
        name = trimEnd(name.chopped(recordnames::databaseExtension().size())) + recordnames::databaseExtension();
    // The list is built once, on the first call.
    static const QStringList tables = programTableFileNames();
    return tables.contains(name, Qt::CaseInsensitive);
}

QString formulaFileName(const QString &code)
{
    // An empty result refuses the code: either its stem is unsafe, or it would reuse a program
    // table's file.
    if (!paths::isSafeFileStem(code) || isProgramTableName(code))
        return {};
    return dataFolderName() + QLatin1Char('\\') + code;
}

QString formulaFilePath(const QString &code)
{
    const QString name = formulaFileName(code);
    if (name.isEmpty())
        return {};
    const QString path = paths::resolveDatabase(name);
    // The code is also refused when the resolved path lies outside the data folder.
    return paths::insideDataFolder(path) ? path : QString();
}

bool isRecordFileName(QStringView name) { return recordnames::isRecordFileName(name); }

bool isTemplateFileName(QStringView name)
{
    const QLatin1String suffix(".grd");
    // The name must be longer than the suffix, so ".grd" alone is not a template.
    return name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive);
}

bool isCopiedName(QStringView name) { return isRecordFileName(name) || isTemplateFileName(name); }

QString stagingFolderName() { return QStringLiteral("kvstage"); }

QString stepFolderTemplate(const QString &kind, int recordsBefore)
{
    // For example, ("add", 12) gives "add-12-XXXXXX". readStepFolderName() accepts the result once
    // the six X are replaced by letters or digits.
    return kind + QLatin1Char('-') + QString::number(recordsBefore) + QStringLiteral("-XXXXXX");
}

bool readStepFolderName(QStringView name, StepFolder *step)
{
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return false;
    const QStringView kind = name.first(dash);
    if (kind != QLatin1String("add") && kind != QLatin1String("del"))
        return false;
    QStringView rest = name.sliced(dash + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('-'));
    const QStringView number = second < 0 ? rest : rest.first(second);
    // At most nine digits are allowed, so toInt() below cannot overflow an int.
    if (!allDigits(number) || number.size() > 9)
        return false;
    // The six-character tail is optional, so both "del-7" and "del-7-a1B2c3" are accepted, with
    // kind "del" and recordsBefore 7.
    if (second >= 0) {
        const QStringView unique = rest.sliced(second + 1);
        if (unique.size() != 6)
            return false;
        for (QChar c : unique)
            if (!isAsciiLetterOrDigit(c))
                return false;
    }
    if (step) {
        step->kind = kind.toString();
        step->recordsBefore = number.toInt();
    }
    return true;
}

QString snapshotNoteName() { return QStringLiteral("kvsnapshot"); }

QString notePartOf(const QString &notePath) { return notePath + notePart; }

bool isSnapshotNotePartName(QStringView name) { return name == QString(snapshotNoteName() + notePart); }

QString snapshotFolderName(const QDate &day) { return day.toString(QStringLiteral("yyyyMMdd")); }

bool isSnapshotFolderName(QStringView name)
{
    // The name must be eight digits that also form a valid day in yyyyMMdd, so impossible days are
    // rejected.
    return name.size() == 8 && allDigits(name)
           && QDate::fromString(name.toString(), QStringLiteral("yyyyMMdd")).isValid();
}

QString swapStagingOf(const QString &target) { return target + QStringLiteral(".kvnew"); }
QString swapReadyOf(const QString &target) { return target + QStringLiteral(".kvready"); }
QString swapOldOf(const QString &target) { return target + QStringLiteral(".kvold"); }

QString setAsideFolderName() { return QStringLiteral("移出的配方"); }

QString lockOf(const QString &dataFolder) { return dataFolder + QStringLiteral(".lock"); }

bool isOldCopyTemporaryName(QStringView name)
{
    const QLatin1String head("kvcopy-"), tail(".tmp");
    // The name must be exactly "kvcopy-", then six ASCII letters or digits, then ".tmp".
    if (name.size() != head.size() + 6 + tail.size() || !name.startsWith(head) || !name.endsWith(tail))
        return false;
    for (QChar c : name.sliced(head.size(), 6))
        if (!isAsciiLetterOrDigit(c))
            return false;
    return true;
}

bool isOldPartialCopyName(QStringView name)
{
    // A ".part" file counts only when the rest of its name is a record or template file name.
    return name.endsWith(notePart) && isCopiedName(name.chopped(notePart.size()));
}

bool isTransientName(QStringView name)
{
    return recordnames::isSqliteSideName(name) || recordnames::isStoreCopyName(name) || isSnapshotNotePartName(name)
           || isOldCopyTemporaryName(name) || isOldPartialCopyName(name);
}

} // namespace kv::foldernames
