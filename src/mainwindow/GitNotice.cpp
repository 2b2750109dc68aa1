// The data folder kept in git: what to run so that git merges the data file
// through clavorium-cli's driver, said once at start-up.
#include "Clavorium.h"

#include "GitWorkTree.h"

#include <wx/filename.h>

namespace {

wxString GitNoticeText(const GitState& git, const wxString& dataFilePath)
{
    switch (git.Status) {
        case GitState::Kind::WithoutDriver:
            return wxString::Format(_("Clavorium.ini is kept in git, which cannot merge it by "
                                      "itself: run clavorium-cli git-setup %s once in each "
                                      "clone."),
                                    dataFilePath);
        case GitState::Kind::InConflict:
            return wxString::Format(
                _("Clavorium.ini is in the middle of a git merge: in %s run clavorium-cli "
                  "git-setup Clavorium.ini if it was never run in this clone, then git checkout "
                  "-m -- Clavorium.ini, git add Clavorium.ini, and finish the merge."),
                wxFileName(dataFilePath).GetPath());
        default:
            return wxString();
    }
}

}  // namespace

void Clavorium::AdviseOnGit()
{
    const wxString text = GitNoticeText(LookAtGit(Session.Path()), Session.Path());
    if (text.empty()) {
        return;
    }
    const wxString shown = GetChangesNotice();
    ShowChangesNotice(shown.empty() ? text : shown + "\n" + text);
}
