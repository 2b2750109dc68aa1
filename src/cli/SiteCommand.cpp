#include "SiteCommand.h"

#include "SiteNames.h"

const SiteRecord* SiteCommand::SiteNamed(const wxString& name, int& exitCode)
{
    const SiteMatch match = FindSite(File().Sites, name);
    exitCode = Exit::NoSuchSite;
    switch (match.Outcome) {
        case SiteMatch::Status::Found:
            exitCode = Exit::Success;
            return match.Site;
        case SiteMatch::Status::Several:
            Fail(wxString::Format(
                "%s: several sites have this name when case is ignored; give the exact name",
                name));
            return nullptr;
        case SiteMatch::Status::None:
        default:
            Fail(wxString::Format("%s: no such site", name));
            return nullptr;
    }
}
