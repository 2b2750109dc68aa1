/*
 * Finds one site of the open file, and its one-time code key, for the commands built on this
 * class. Both methods print the error themselves and set exitCode on each path, so a caller only
 * has to return it.
 */
#include "SiteCommand.h"

#include "SiteNames.h"

const SiteRecord* SiteCommand::SiteNamed(const wxString& name, int& exitCode)
{
    const SiteMatch match = FindSite(File().Sites, name);
    // Covers both failures below; only Found changes it.
    exitCode = Exit::NoSuchSite;
    switch (match.Outcome) {
        case SiteMatch::Status::Found:
            exitCode = Exit::Success;
            // Points into File().Sites, so it is valid only while that vector is unchanged.
            return match.Site;
        case SiteMatch::Status::Several:
            Error(wxString::Format(
                "%s: several sites have this name when case is ignored; give the exact name",
                name));
            return nullptr;
        case SiteMatch::Status::None:
        default:
            Error(wxString::Format("%s: no such site", name));
            return nullptr;
    }
}

std::optional<OneTimeCodeKey> SiteCommand::SiteCodeKey(const SiteRecord& site, int& exitCode)
{
    exitCode = Exit::NoSuchSite;
    const auto value = OneTimeCodeValue(site.AdditionalData);
    if (!value) {
        Error(wxString::Format("%s: the site has no one-time code", site.WebSite));
        return std::nullopt;
    }
    KeyReading reading = ReadOneTimeCodeKey(*value);
    if (!reading.Key) {
        Error(wxString::Format("%s: %s", site.WebSite, KeyProblemMessage(reading.Problem)));
        // A key that is there but unreadable is a problem of the file, not a missing one.
        exitCode = Exit::FileProblem;
        return std::nullopt;
    }
    exitCode = Exit::Success;
    return std::move(reading.Key);
}
