#pragma once
// The one check in front of every change to the settings and master data.

namespace kv::admin {

// True when the logged-in user may change settings and master data (rights
// level 1 or more); otherwise says "无设置权限！" and returns false.
bool settingsRightGranted();

} // namespace kv::admin
