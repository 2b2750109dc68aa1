#pragma once

#include "Records.h"

#include <wx/string.h>

#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Finds the sites whose name, address or login id holds a piece of text,
// letter case folded as FoldName folds it. Passwords and additional data are
// never looked at.
class SiteFinder {
public:
    using Names = std::vector<wxString>;

    // Sites in any order; the nameless ones and the end marker are left out,
    // as the site list leaves them out.
    void SetSites(const std::vector<SiteRecord>& sites);
    bool IsEmpty() const { return Listed->empty(); }
    std::size_t SiteCount() const { return Listed->size(); }
    // Every listed name, ascending as the site list sorts them. Shared, so a
    // view can show found names without copying them.
    std::shared_ptr<const Names> ListedNames() const { return Listed; }

    // The positions in ListedNames of the sites text is found in, ascending.
    // Empty text finds every site. The last few finds are kept: text typed
    // again (a key rubbed out) costs nothing, and text that holds one of them
    // (a key typed on) is looked for among its matches only.
    //
    // A find stops once it has `enough` sites, so a text most sites hold
    // gives a screenful at once; Finding() then says more may follow, and
    // FindRest() gives them, until the next Find or SetSites.
    std::vector<unsigned> Find(const wxString& text,
                               std::size_t enough = std::numeric_limits<std::size_t>::max());
    bool Finding() const { return Stopped.has_value(); }
    // The sites the stopped find had not reached, ascending after what Find gave.
    std::vector<unsigned> FindRest();
    void StopFinding() { Stopped.reset(); }

private:
    using Positions = std::vector<unsigned>;
    struct Search {
        std::string Key;
        std::shared_ptr<const Positions> Among;  // the sites to look through; none: all
        std::size_t Next = 0;                    // in Among, or the site the pass goes on from
        Positions Found;
    };
    // Looks on until `enough` sites are found or every one was looked at;
    // true when every one was.
    bool LookOn(Search& search, std::size_t enough) const;
    bool Holds(unsigned site, const std::string& key) const;
    void Remember(Search search);

    struct Result {
        std::string Key;
        std::shared_ptr<const Positions> Found;
    };
    static constexpr std::size_t KeptResults = 12;

    std::shared_ptr<const Names> Listed = std::make_shared<const Names>();
    // For each site, its folded name, address and login id in UTF-8, each
    // ended by a zero byte, one after the other; Starts[i] is where site i
    // begins, Starts.back() the end.
    std::string Folded;
    std::vector<std::size_t> Starts{0};
    std::deque<Result> Recent;  // the latest first
    std::optional<Search> Stopped;
};

// "12 of 100,000 sites", numbers grouped as the language groups them.
wxString FoundCountText(std::size_t found, std::size_t total);
// The window title while sites are found: "Clavorium <version> (12 of 100,000 sites)".
wxString FoundTitle(const wxString& versionText, std::size_t found, std::size_t total);
