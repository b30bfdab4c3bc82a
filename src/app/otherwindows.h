#pragma once
// The windows the main window opens.
#include "admin/gui/settingswindow.h"
#include "app/helpwindow.h"
#include "production/gui/querywindow.h"
#include "production/gui/statisticswindow.h"
#include "upkeep/gui/backupwindow.h"
