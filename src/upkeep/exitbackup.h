#pragma once
// The exit backup: the main window's exit button (exitbackuphandlers.h)
// asks, closes the databases opened with the stand-alone open operation,
// copies "lib" into "backup", reports and closes the main window.
#include "upkeep/foldercopy.h"

namespace kv {

// Closes the stand-alone databases and backs "lib" up into "backup" (the
// windows' tables stay open; they are read under SQLite's lock).
foldercopy::Result exitBackup();

} // namespace kv
