/*
 * Collects the live main windows, saves each one, reports a single joint result and only then
 * destroys them.
 */
#include "FailureRescue.h"

#include "Clavorium.h"
#include "UiHelpers.h"

#include <wx/intl.h>

#include <vector>

void RescueAfterFailure()
{
    // A separate list, because dialogs change wxTopLevelWindows while they are open.
    std::vector<Clavorium*> frames;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<Clavorium*>(window); frame && !frame->IsBeingDeleted()) {
            frames.push_back(frame);
        }
    }
    bool saved = true;
    for (Clavorium* frame : frames) {
        // The call stands before saved, so one failed save doesn't skip the next frame's.
        saved = frame->SaveAfterFailure() && saved;
    }
    ShowMessage(nullptr, saved ? _("An unexpected error occurred. The data was saved; the "
                                   "program will close.")
                               : _("An unexpected error occurred and the data could not be "
                                   "saved. The program will close."));
    for (Clavorium* frame : frames) {
        frame->Destroy();
    }
}
