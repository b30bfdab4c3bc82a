#pragma once
// Builds the shipped stock-list template "库存表.grd" (see stocklistcells.h).
#include "platform/gridtemplate.h"

namespace kv::templates {

GridTemplate stockListTemplate();

} // namespace kv::templates
