#pragma once
// Names of data files as the windows write them ("lib\设置", "Lib\配方类别.edb")
// resolved against the program folder. Both separators work, existing folder
// and file names are matched without regard to case, and a record-database
// name without an extension means the ".edb" file.
#include <QString>
#include <QStringList>
#include <string_view>

namespace kv::paths {

// The program folder; every relative name resolves against it. main() sets it
// to the executable's folder; tests set a temporary folder.
void setProgramFolder(const QString &folder);
QString programFolder();

// Absolute path for a program-relative or absolute (drive, network) name.
// Components that exist on disk under another case are matched; components
// that do not exist are kept as given.
QString resolve(const QString &name);
// Like resolve(), with ".edb" appended when the file name has no extension.
QString resolveDatabase(const QString &name);
// The ".edt" companion of a ".edb" path.
QString companionOf(const QString &edbPath);

// Maps a Windows-style absolute name onto this system: "C:\x" is "/x", other
// drive letters are "/mnt/<letter>/...", and "\\computer\share\path" is the
// desktop's mount of that share ("/mnt/<computer>/<share>/path" unless a
// GVFS mount exists). On Windows the name is returned unchanged.
QString nativeAbsolute(const QString &name);
bool isAbsoluteName(const QString &name);

// A name taken from user input (a formula code) is safe to join to "lib\" when
// it is non-empty, holds no separator, no drive colon and no "..", and is not ".".
bool isSafeFileStem(const QString &stem);
// True when `absPath` lies inside the program's data folder "lib".
bool insideDataFolder(const QString &absPath);

// The place an absolute path names as the file system has it: a link in its
// last component followed, even where it points at nothing at this moment
// (a folder between the renames of a swap), then the folder holding it
// resolved. A path that is no link comes back with only that folder resolved.
QString followLinks(const QString &path);

// The names of the files (not folders) in a folder, in the order the folder
// holds them; empty when it cannot be read. Reads the folder only, so a data
// folder of thousands of formulas is listed in a moment. With `keep`, only
// the names it accepts (given as the stored bytes) are decoded and listed.
QStringList fileNamesIn(const QString &folder, bool (*keep)(std::string_view name) = nullptr);

} // namespace kv::paths
