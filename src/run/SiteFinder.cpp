#include "SiteFinder.h"

#include "NameFolding.h"

#include <wx/intl.h>
#include <wx/numformatter.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <numeric>
#include <string_view>

namespace {

// Folded into UTF-8 directly: a hundred thousand sites fold in one pass,
// without a wxString per field.
void AppendFolded(std::string& out, const wxString& text)
{
    for (const wxUniChar c : text) {
        const auto code = static_cast<std::uint32_t>(FoldCharacter(c).GetValue());
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

std::string FoldedKey(const wxString& text)
{
    std::string key;
    AppendFolded(key, text);
    return key;
}

wxString Grouped(std::size_t number)
{
    wxChar separator = ',';
    if (!wxNumberFormatter::GetThousandsSeparatorIfUsed(&separator)) {
        separator = ',';  // the C locale groups nothing: group as English does
    }
    wxString digits = wxString::Format("%zu", number);
    for (int at = static_cast<int>(digits.length()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, separator);
    }
    return digits;
}

}  // namespace

void SiteFinder::SetSites(const std::vector<SiteRecord>& sites)
{
    std::vector<const SiteRecord*> listed;
    listed.reserve(sites.size());
    for (const SiteRecord& site : sites) {
        if (!site.WebSite.empty() && site.WebSite != Markers::EndMarker) {
            listed.push_back(&site);
        }
    }
    const auto byName = [](const SiteRecord* a, const SiteRecord* b) {
        return a->WebSite < b->WebSite;
    };
    // A file this program wrote holds its sites in name order already.
    if (!std::is_sorted(listed.begin(), listed.end(), byName)) {
        std::sort(listed.begin(), listed.end(), byName);
    }

    Names names;
    names.reserve(listed.size());
    Folded.clear();
    Starts.assign(1, 0);
    Starts.reserve(listed.size() + 1);
    for (const SiteRecord* site : listed) {
        names.push_back(site->WebSite);
        // Each field ends in a zero byte, which typed text never holds, so a
        // match never runs from one field into the next.
        for (const wxString* field : {&site->WebSite, &site->SiteUrl, &site->UserId}) {
            AppendFolded(Folded, *field);
            Folded.push_back('\0');
        }
        Starts.push_back(Folded.size());
    }
    Listed = std::make_shared<const Names>(std::move(names));
    Recent.clear();
    Stopped.reset();
}

bool SiteFinder::Holds(unsigned site, const std::string& key) const
{
    // A site's text is short: a plain search beats memmem's set-up there.
    const std::string_view text(Folded.data() + Starts[site], Starts[site + 1] - Starts[site]);
    return text.find(key) != std::string_view::npos;
}

bool SiteFinder::LookOn(Search& search, std::size_t enough) const
{
    const std::string& key = search.Key;
    if (search.Among) {
        const Positions& among = *search.Among;
        while (search.Next < among.size() && search.Found.size() < enough) {
            const unsigned site = among[search.Next++];
            if (Holds(site, key)) {
                search.Found.push_back(site);
            }
        }
        return search.Next == among.size();
    }
    // One pass over every site's text; after a match, on to the next site.
    const std::size_t sites = Starts.size() - 1;
    const char* const begin = Folded.data();
    const char* const end = begin + Folded.size();
    // Where the sites found follow one another (a text most sites hold),
    // each next site is looked through alone: memmem's set-up costs more
    // than one site's short text.
    bool dense = false;
    while (search.Next < sites && search.Found.size() < enough) {
        if (dense) {
            const unsigned site = static_cast<unsigned>(search.Next++);
            dense = Holds(site, key);
            if (dense) {
                search.Found.push_back(site);
            }
            continue;
        }
        const std::size_t first = search.Next;
        const char* const from = begin + Starts[search.Next];
        const auto* at = static_cast<const char*>(memmem(from, end - from, key.data(), key.size()));
        if (at == nullptr) {
            search.Next = sites;
            break;
        }
        // Matches come in order, mostly close together: step to the site.
        const auto offset = static_cast<std::size_t>(at - begin);
        while (Starts[search.Next + 1] <= offset) {
            ++search.Next;
        }
        dense = search.Next == first;
        search.Found.push_back(static_cast<unsigned>(search.Next++));
    }
    return search.Next == sites;
}

void SiteFinder::Remember(Search search)
{
    Recent.push_front(
        {std::move(search.Key), std::make_shared<const Positions>(std::move(search.Found))});
    if (Recent.size() > KeptResults) {
        Recent.pop_back();
    }
}

std::vector<unsigned> SiteFinder::Find(const wxString& text, std::size_t enough)
{
    Stopped.reset();
    Search search;
    search.Key = FoldedKey(text);
    if (search.Key.empty()) {
        Positions every(SiteCount());
        std::iota(every.begin(), every.end(), 0U);
        return every;
    }
    // No field can hold a zero byte across its end.
    if (search.Key.find('\0') != std::string::npos) {
        return {};
    }
    for (const Result& result : Recent) {
        if (result.Key == search.Key) {
            return *result.Found;
        }
        // Looking through most of the sites one by one costs more than one
        // pass over all of them.
        if (search.Key.find(result.Key) != std::string::npos &&
            result.Found->size() <= SiteCount() / 4 &&
            (!search.Among || result.Found->size() < search.Among->size())) {
            search.Among = result.Found;
        }
    }
    if (LookOn(search, enough)) {
        Positions found = search.Found;
        Remember(std::move(search));
        return found;
    }
    Stopped = std::move(search);
    return Stopped->Found;
}

std::vector<unsigned> SiteFinder::FindRest()
{
    if (!Stopped) {
        return {};
    }
    const std::size_t given = Stopped->Found.size();
    LookOn(*Stopped, std::numeric_limits<std::size_t>::max());
    Positions rest(Stopped->Found.begin() + static_cast<std::ptrdiff_t>(given),
                   Stopped->Found.end());
    Remember(std::move(*Stopped));
    Stopped.reset();
    return rest;
}

wxString FoundCountText(std::size_t found, std::size_t total)
{
    return wxString::Format(_("%s of %s sites"), Grouped(found), Grouped(total));
}

wxString FoundTitle(const wxString& versionText, std::size_t found, std::size_t total)
{
    return wxString::Format("Clavorium %s (%s)", versionText, FoundCountText(found, total));
}
