#pragma once
// Handlers of the copies of the data folder that talk to the user: the exit
// backup and the buttons of the backup window report through here, so every
// copy states exactly what it did.
#include "upkeep/foldercopy.h"
#include <functional>

namespace kv {

// Runs a copy under the wait cursor.
foldercopy::Result runWithWaitCursor(const std::function<foldercopy::Result()> &copy);

// "数据库已安全备份！" when every file was copied; otherwise a message that
// names what failed and says that the earlier backup was kept. True for a
// complete backup.
bool reportBackup(const foldercopy::Result &result);

// Empty, or a paragraph naming what the copy's source held that is not a
// regular file (a FIFO, a device) and was therefore neither opened nor copied.
QString skippedNote(const foldercopy::Result &result);

// Writes what the user typed but has not yet been stored: into bound boxes
// and into cell editors still open. False when a grid refused a typed text
// (its handler said why): a copy then would not hold what the user sees.
bool writePendingEdits();

} // namespace kv
