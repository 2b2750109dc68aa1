#pragma once

#include <wx/app.h>

class ClavoriumApp : public wxApp {
public:
    bool OnInit() override;
};
