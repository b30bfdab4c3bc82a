#include "admin/rightshandlers.h"
#include "data/session.h"
#include "platform/messagebox.h"

namespace kv::admin {

bool settingsRightGranted()
{
    if (session().rightsLevel >= 1)
        return true;
    msg::info(QStringLiteral("无设置权限！"));
    return false;
}

} // namespace kv::admin
