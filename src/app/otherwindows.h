#pragma once
// The windows the main window opens.
#include "admin/settingswindow.h"
#include "app/helpwindow.h"
#include "production/querywindow.h"
#include "production/statisticswindow.h"
#include "upkeep/backupwindow.h"
