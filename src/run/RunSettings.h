#pragma once

#include "Records.h"

#include <wx/string.h>

// The settings of the Parameters row as a run uses them: numbers and flags,
// read from the row and written back to it here only. Their defaults are the
// row's own (SettingColumns).
struct RunSettings {
    RunSettings();  // the defaults
    // The row's settings; a font size outside its bounds is brought within them.
    explicit RunSettings(const ParametersText& row);

    long SecondsToShutApplication = 0;
    long SecondsToErasePassword = 0;
    long SecondsShutoffLag = 0;
    long PrinterPaperId = 0;
    long FontSize = 0;  // within SettingBounds
    bool ShowErasedMessage = false;
    bool AutoConnect = false;
    bool CloseWithDesktop = false;
    bool TypeEndsWithReturn = false;

    static RunSettings FromParameters(const ParametersText& row) { return RunSettings(row); }
    // These settings into the row; its versions, password and moments stay.
    void IntoParameters(ParametersText& row) const;

    // The texts the row stores.
    wxString AutoConnectText() const;
    wxString DisplayPasswordMessageText() const;
};
