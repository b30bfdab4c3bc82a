// TEMPORARY until the system-table predicate lands on main; deleted at merge.
#include "platform/paths.h"
namespace kv::paths { bool isSystemTableName(const QString &) { return false; } }
