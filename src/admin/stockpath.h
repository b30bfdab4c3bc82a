#pragma once
// The external stock folder (tables::settingsfield::stockFolder) and the database in it.
// The folder is stored in the Windows form that data folders share
// ("\\PC1\D\data\lib" or "D:\data\lib") and mapped onto this system at use
// (kv::paths); a share that is not mounted reads as not found.
#include "platform/core/recordstore.h"
#include <QString>
#include <QVector>
#include <functional>

namespace kv::admin {

constexpr int defaultCheckTimeoutMs = 5000;

// The folder that StockPathDialog stores for its three boxes: the network
// form when a computer is named, else the local form. Parts are not checked
// or trimmed.
QString stockFolderFromParts(const QString &computer, const QString &drive, const QString &path);
// The stock database's name in a stock folder, as the settings window shows it.
QString stockDatabaseName(const QString &stockFolder);
// The stock database's path on this system; empty when no folder is set.
QString stockDatabasePath(const QString &stockFolder);

// Whether a file answers for a path; the default looks for one of our record
// databases. Tests pass their own to stand in for a share that hangs.
using FileProbe = std::function<bool(const QString &path)>;

enum class StockFolderState {
    NotFound,      // not set, unreachable, or no record database of ours there
    Found,         // another installation's stock database
    OwnDataFolder, // this installation's own data folder: nothing to take from it
    NotStockTable, // a record database of ours, but not a stock table
    Unreadable,    // a record database of ours whose fields cannot be read
};

// The synchronisation's rule for a table to take stock from: at least the
// stock's fields, the first of them the stock's material name.
bool isStockStructure(const QVector<FieldDef> &fields);

// What the stock folder holds, judged by the synchronisation's own rule. The
// look runs aside and is given up after
// `timeoutMs` (a share that does not answer counts as not found), so the
// caller never waits longer.
StockFolderState checkStockFolder(const QString &stockFolder, int timeoutMs = defaultCheckTimeoutMs,
                                  const FileProbe &probe = {});
// True when checkStockFolder() finds another installation's stock database.
bool stockDatabaseFound(const QString &stockFolder, int timeoutMs = defaultCheckTimeoutMs,
                        const FileProbe &probe = {});

// The words the synchronisation and the folder tests use for a stock folder
// that is this installation's own data folder.
QString ownDataFolderText();
// ... for a stock database that is a record database of another kind, and
// for one whose fields cannot be read.
QString notStockTableText();
QString unreadableStockText();

} // namespace kv::admin
