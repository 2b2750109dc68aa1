// The data folder kept in git: what to run so that git merges the data file
// through clavorium-cli's driver, said once at start-up.
#include "Clavorium.h"

#include "GitAdvice.h"

void Clavorium::AdviseOnGit()
{
    const wxString text = GitAdvice(LookAtGit(Run.Session().Path()), Run.Session().Path());
    if (text.empty()) {
        return;
    }
    const wxString shown = GetChangesNotice();
    ShowChangesNotice(shown.empty() ? text : shown + "\n" + text);
}
