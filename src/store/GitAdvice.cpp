/*
 * Turns what was found out about a data file in git into one translated instruction. The state
 * picks the sentence, and each path put into a command goes through ForShell first, so a pasted
 * command keeps it as one word.
 */
#include "GitAdvice.h"

#include <wx/filename.h>
#include <wx/intl.h>

wxString ForShell(const wxString& path)
{
    bool plain = !path.empty();
    for (const wxUniChar c : path) {
        plain = plain && (wxIsalnum(c) || wxString("/._-+~").Find(c) != wxNOT_FOUND);
    }
    // "~" leads the shell to a home folder only at the start of a word.
    if (plain && !path.StartsWith("~")) {
        return path;
    }
    // Inside single quotes only the quote itself is special, so it closes, adds an escaped quote
    // and reopens: it's becomes 'it'\''s'. An empty path becomes '', still one argument.
    wxString quoted = path;
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

wxString GitAdvice(const GitState& state, const wxString& path)
{
    const wxFileName file(path);
    const wxString name = file.GetFullName();
    const wxString folder = file.GetPath().empty() ? wxString(".") : file.GetPath();
    switch (state.Status) {
        case GitState::Kind::WithoutDriver:
            return wxString::Format(_("%s is kept in git, which cannot merge it by itself: run "
                                      "clavorium-cli git-setup %s once in each clone."),
                                    name, ForShell(path));
        case GitState::Kind::InConflict:
            // With driver and attribute in place, checkout -m redoes the merge through the driver.
            // Otherwise git-setup has to run first, or the redone merge would stop again.
            if (state.DriverConfigured && state.AttributeSet) {
                return wxString::Format(
                    _("%s is in the middle of a git merge. Run git checkout -m -- %s in %s, then "
                      "git add %s and finish the merge (git commit, or git rebase --continue)."),
                    name, ForShell(name), ForShell(folder), ForShell(name));
            }
            return wxString::Format(
                _("%s is in the middle of a git merge. Run clavorium-cli git-setup %s, then git "
                  "checkout -m -- %s in %s, then git add %s and finish the merge (git commit, or "
                  "git rebase --continue)."),
                name, ForShell(path), ForShell(name), ForShell(folder), ForShell(name));
        default:
            return wxString();
    }
}
