/*
 * Builds and tests the names of record files and of the files SQLite and the store put beside
 * them. A record-name test needs a non-empty stem before the suffix; a side-file test strips its
 * exact suffix and requires what remains to be a record file name (a journal may also belong to a
 * store copy), so a name that merely contains a suffix is never matched.
 */
#include "platform/core/recordnames.h"

namespace kv::recordnames {

namespace {

QLatin1String latin1(std::string_view s) { return QLatin1String(s.data(), qsizetype(s.size())); }

constexpr std::string_view storeCopySuffix = ".kvcopy";

// Strictly longer than the suffix: ".edb" alone fails, "a.edb" passes.
bool hasStemAndSuffix(QStringView name, std::string_view suffix, Qt::CaseSensitivity cs)
{
    return name.size() > qsizetype(suffix.size()) && name.endsWith(latin1(suffix), cs);
}

// `name` is `base` + `suffix` exactly, and `base` passes `isBase`.
template<typename Test>
bool sideOf(QStringView name, std::string_view suffix, Test isBase)
{
    return hasStemAndSuffix(name, suffix, Qt::CaseSensitive) && isBase(name.chopped(qsizetype(suffix.size())));
}

bool isUpperHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isRecordFileOrCopy(QStringView base) { return isRecordFileName(base) || isStoreCopyName(base); }

} // namespace

QString databaseExtension() { return latin1(databaseSuffix); }
QString companionExtension() { return latin1(companionSuffix); }

bool isDatabaseFileName(QStringView name) { return hasStemAndSuffix(name, databaseSuffix, Qt::CaseInsensitive); }
bool isCompanionFileName(QStringView name) { return hasStemAndSuffix(name, companionSuffix, Qt::CaseInsensitive); }
bool isRecordFileName(QStringView name) { return isDatabaseFileName(name) || isCompanionFileName(name); }

QString journalOf(const QString &path) { return path + latin1(journalSuffix); }
QString walOf(const QString &path) { return path + latin1(walSuffix); }

// Journals also accept "x.edb.kvcopy-journal", since the store copy is itself opened by SQLite;
// wal and shm accept record files only.
bool isJournalName(QStringView name) { return sideOf(name, journalSuffix, isRecordFileOrCopy); }
bool isWalName(QStringView name) { return sideOf(name, walSuffix, isRecordFileName); }
bool isShmName(QStringView name) { return sideOf(name, shmSuffix, isRecordFileName); }

// For "a.edb-mj0A1B2C3D4" (17 characters), at = 17 - 9 - 3 = 5: the mark sits at 5, the nine
// characters after it are upper hex, and "a.edb" is a record name. at <= 0 rejects a name too
// short to hold a stem.
bool isSuperJournalName(QStringView name)
{
    constexpr qsizetype digits = 9;
    const QLatin1String mark = latin1(superJournalMark);
    const qsizetype at = name.size() - digits - mark.size();
    if (at <= 0 || name.sliced(at, mark.size()) != mark)
        return false;
    for (QChar c : name.sliced(at + mark.size()))
        if (!isUpperHex(c))
            return false;
    return isRecordFileName(name.first(at));
}

bool isSqliteSideName(QStringView name)
{
    return isJournalName(name) || isWalName(name) || isShmName(name) || isSuperJournalName(name);
}

QString storeCopyOf(const QString &path) { return path + latin1(storeCopySuffix); }

// The ".kvcopy" part is matched case-sensitively, while the record name inside it may be in any
// case.
bool isStoreCopyName(QStringView name)
{
    return hasStemAndSuffix(name, storeCopySuffix, Qt::CaseSensitive)
           && isRecordFileName(name.chopped(qsizetype(storeCopySuffix.size())));
}

} // namespace kv::recordnames
