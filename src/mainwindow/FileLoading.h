#pragma once

#include "DataSession.h"
#include "EventGate.h"
#include "SiteFinder.h"
#include "SiteListModel.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <vector>

class AppPassword;

// The loading of the data file at start-up, where a long file is read beside
// what the window does meanwhile: a long classic file behind the password
// prompt, a long sealed one with its list drawn before the database is full.
struct FileLoading {
    // The loaded file's sites into the working database, once.
    bool SitesInserted = false;
    // Built from the file's records beside their insertion, and taken once the
    // list is drawn from them: Ctrl+F and the first key find at once.
    std::optional<SiteFinder> Finder;
    std::uint64_t FinderRevision = 0;  // the database's once they are in

    // A long classic file read behind the prompt: the list it gives, built
    // there and shown once the password is right, and what the reading found.
    std::optional<SiteListContent> PreparedList;  // its lines are in the view already
    int PreparedWidest = 0;
    std::optional<SessionProblem> OpenedBehind;
    bool LoginIdsTaken = false;
    AppPassword* OpenPrompt = nullptr;  // while it is shown over a file being read
    std::function<void()> OpeningStarts;

    // A long sealed file, whose database fills on another thread: events that
    // would read it wait at the gate.
    struct Filled {
        SessionProblem Refused = SessionProblem::None;
        bool Failed = false;  // the database refused a record
        std::vector<wxString> LoginIds;
    };
    std::function<void()> FillingStarts;
    EventGate Gate;

    // The threads, last: they end before what they use here goes (the frame's
    // destructor waits for them before its session and database go).
    std::future<SessionProblem> Opening;
    std::future<Filled> Filling;
    std::future<void> Trimming;  // the heap's freed pages going back
};
