#include "ClavoriumApp.h"

#include "Clavorium.h"
#include "DisplayBackend.h"
#include "FailureRescue.h"

#include <wx/image.h>

bool ClavoriumApp::OnInit()
{
    // GTK has its display by now; children must not inherit our choice.
    ForgetForcedBackend();
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    auto* frame = new Clavorium(_("Clavorium"), wxSize(600, 500));
    frame->Show(true);
    return true;
}

bool ClavoriumApp::OnExceptionInMainLoop()
{
    RescueAfterFailure();
    return false;  // ends the loop; the windows are already going
}
