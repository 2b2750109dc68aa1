#pragma once

#include "Command.h"
#include "OneTimeCode.h"

#include <optional>

// A command about one site of the data file, named on the command line.
class SiteCommand : public DataFileCommand {
protected:
    // The open file's site of that name as the program finds it: the exact
    // name first, else the name ignoring case. Says why when there is none
    // and returns null, with the exit code to end with in exitCode.
    const SiteRecord* SiteNamed(const wxString& name, int& exitCode);
    // The site's one-time code key. When it has none, or it cannot be read,
    // says so, naming no part of it, and returns nothing with the exit code
    // to end with in exitCode.
    std::optional<OneTimeCodeKey> SiteCodeKey(const SiteRecord& site, int& exitCode);
};
