/*
 * Calls db::closeAll before backing the data folder up into the backup folder, and returns the
 * copy's result.
 */
#include "upkeep/exitbackup.h"
#include "platform/core/recordstore.h"
#include "upkeep/datacopies.h"

namespace kv {

foldercopy::Result exitBackup()
{
    db::closeAll();
    return datacopies::backupDataFolder();
}

} // namespace kv
