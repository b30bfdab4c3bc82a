/*
 * Lets users with settings rights make changes and tells everyone else why they are refused.
 */
#include "admin/gui/rightshandlers.h"
#include "data/session.h"
#include "platform/gui/messagebox.h"

namespace kv::admin {

bool settingsRightGranted()
{
    if (hasRights(session().rightsLevel))
        return true;
    msg::info(QStringLiteral("无设置权限！"));
    return false;
}

} // namespace kv::admin
