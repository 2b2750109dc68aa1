#pragma once

#include <wx/app.h>

class ClavoriumApp : public wxApp {
public:
    bool OnInit() override;
    // Saves and ends the program instead of letting it die with unsaved work.
    bool OnExceptionInMainLoop() override;
};
