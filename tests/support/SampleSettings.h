#pragma once

#include "Settings.h"

// The settings of a new data file, shown left of a main window at x = 900.
inline SettingsDTX SampleSettings(WorkingDatabase& db)
{
    SettingsDTX dtx;
    dtx.Database = &db;
    dtx.ShutdownSecondsText = DelayText(120);
    dtx.EraseSecondsText = DelayText(15);
    dtx.ShutoffLagText = DelayText(10);
    dtx.OwnerX = 900;
    return dtx;
}
