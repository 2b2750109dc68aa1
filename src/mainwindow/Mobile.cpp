// The portable copy of the program and its data on a removable medium.
#include "Clavorium.h"

#include "HelpPages.h"
#include "MobileCopy.h"
#include "UiHelpers.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>

namespace {

// Makes a portable copy in a folder the user picks, through this dialog unless UseFolderChooser
// supplied another way to choose. OnCreateMobileVersion checks the folder against the mount table,
// saves the data, then copies and reports the result. A cancelled or refused choice ends it before
// anything is saved.
std::optional<wxString> ChooseWithDialog(const wxString& prompt)
{
    wxDirDialog chooser(nullptr, prompt, wxEmptyString,
                        wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);
    SetHelpPage(&chooser, helppage::MobileCopy);
    if (chooser.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return chooser.GetPath();
}

}  // namespace

void Clavorium::UseFolderChooser(FolderChooser chooser)
{
    ChooseMobileFolder = std::move(chooser);
}

void Clavorium::OnCreateMobileVersion(wxCommandEvent&)
{
    // An empty chooser counts as none, so passing one to UseFolderChooser brings the dialog back.
    const FolderChooser choose = ChooseMobileFolder ? ChooseMobileFolder : ChooseWithDialog;
    const std::optional<wxString> chosen = choose(_("Choose the support to save to"));
    // Cancelling is not an error: no message is shown.
    if (!chosen) {
        return;
    }
    const std::optional<wxString> target = MobileTargetFor(*chosen, ReadMountTable());
    if (!target) {
        ShowMessage(this, NotRemovableMessage());
        return;
    }

    // The copy takes the data file, so it must hold this run's changes.
    if (!Run.MaySave()) {
        ShowMessage(this, _("The data of this run cannot be saved, so no copy was made."));
        return;
    }
    if (!SaveRun(SaveMode::Attended).Outcome.Written()) {
        ShowMessage(this, _("The data could not be saved, so no copy was made."));
        return;
    }

    // AppendDir adds a folder before the file name: the path ends in fr/fr_FR.mo.
    wxFileName catalogue(Places.ResourceFolder, "fr_FR.mo");
    catalogue.AppendDir("fr");
    MobileSources sources{Places.ExecutablePath, Run.Session().Path(), catalogue.GetFullPath(), {}};
    for (const char* book : {"en/en_US.htb", "fr/fr_FR.htb"}) {
        // Each book is given twice, as its full source path and as its path below the resource
        // folder.
        sources.HelpBooks.emplace_back(Places.ResourceFolder + "/" + book, book);
    }
    const MobileCopyResult result = CopyMobileVersion(sources, *target);
    ShowMessage(this, MobileCopyMessage(result, *target));
}
