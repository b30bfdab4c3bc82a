#pragma once
// The names of the files a record table consists of and of the files SQLite
// and the record store put beside them, each with one exact test. What the
// application builds on these (its tables, its staging folders) is named in
// data/foldernames.h; a clean-up matches through these tests only, so a
// user's file that merely resembles one of ours is never taken for it.
#include <QString>
#include <QStringView>
#include <string_view>

namespace kv::recordnames {

// A record database and its memo companion.
inline constexpr std::string_view databaseSuffix = ".edb";
inline constexpr std::string_view companionSuffix = ".edt";
// SQLite's side files, named after the file they belong to.
inline constexpr std::string_view journalSuffix = "-journal";
inline constexpr std::string_view walSuffix = "-wal";
inline constexpr std::string_view shmSuffix = "-shm";
// What follows a record file's name in a super-journal's (see below).
inline constexpr std::string_view superJournalMark = "-mj";

QString databaseExtension();  // ".edb"
QString companionExtension(); // ".edt"

// "x.edb" or "x.edt" in any letter case, with a non-empty stem.
bool isRecordFileName(QStringView name);
bool isDatabaseFileName(QStringView name);
bool isCompanionFileName(QStringView name);

QString journalOf(const QString &path);
QString walOf(const QString &path);

// "<record file>-journal", "-wal", "-shm" exactly as SQLite writes them. A
// journal of the store's own temporary copy counts as a journal too.
bool isJournalName(QStringView name);
bool isWalName(QStringView name);
bool isShmName(QStringView name);
// SQLite's super-journal of a joint commit: "<record file>-mj" and nine
// upper-case hexadecimal digits; not any name that holds "-mj".
bool isSuperJournalName(QStringView name);
// Any of the four above.
bool isSqliteSideName(QStringView name);

// The record store's temporary copy of a record file, made beside it and
// renamed over it: "<record file>.kvcopy".
QString storeCopyOf(const QString &path);
bool isStoreCopyName(QStringView name);

} // namespace kv::recordnames
