#pragma once

#include "MainWindowFixture.h"

#include "SiteListView.h"

#include <wx/textctrl.h>
#include <wx/utils.h>

#include <string>

// The clipboard as another client sees it.
inline wxArrayString Xclip(const wxString& arguments)
{
    wxArrayString output;
    wxArrayString errors;
    // Bounded: a request that meets the erase halfway is never answered.
    wxExecute("timeout 3 xclip -selection clipboard " + arguments, output, errors,
              wxEXEC_SYNC | wxEXEC_NODISABLE);
    return output;
}

inline wxString ClipboardText()
{
    const wxArrayString lines = Xclip("-o");
    return lines.empty() ? wxString() : wxJoin(lines, '\n');
}

// A main window on a few sites, and the clipboard as other programs see it.
class SiteListTest : public MainWindowTest {
protected:
    DataFileSnapshot Sites(int count, const char* erase = "15", const char* notice = "NonAfficher")
    {
        DataFileSnapshot s = Snapshot("pw", count);
        s.Parameters.SecondsToErasePassword = erase;
        s.Parameters.DisplayPasswordMessage = notice;
        return s;
    }

    SiteListView* List(Clavorium* frame) { return gui::Find<SiteListView>(frame, ID_SITE_LIST); }
    wxTextCtrl* Field(Clavorium* frame, int id) { return gui::Find<wxTextCtrl>(frame, id); }

    // Puts text on the clipboard from another client.
    void OtherClientCopies(const std::string& text)
    {
        WriteBytes(File("clip.txt"), text);
        // xclip stays behind to serve the copy: capture nothing, or we would wait for it.
        wxExecute("xclip -selection clipboard -i " + File("clip.txt"),
                  wxEXEC_SYNC | wxEXEC_NODISABLE);
        // xclip takes the selection from its background child: wait for it.
        gui::WaitUntil([&] { return ClipboardText() == wxString::FromUTF8(text); }, 2000);
    }
};
