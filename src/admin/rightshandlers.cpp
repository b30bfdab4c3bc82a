/*
 * Checks the session's rights level and, when it falls short, shows a message before returning
 * false.
 */
#include "admin/rightshandlers.h"
#include "data/session.h"
#include "platform/messagebox.h"

namespace kv::admin {

bool settingsRightGranted()
{
    if (hasRights(session().rightsLevel))
        return true;
    msg::info(QStringLiteral("无设置权限！"));
    return false;
}

} // namespace kv::admin
