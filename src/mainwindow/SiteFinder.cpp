#include "SiteFinder.h"

#include "NameFolding.h"

#include <wx/intl.h>
#include <wx/numformatter.h>

#include <algorithm>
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
    std::sort(listed.begin(), listed.end(),
              [](const SiteRecord* a, const SiteRecord* b) { return a->WebSite < b->WebSite; });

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
    HasLast = false;
    LastFound.clear();
}

bool SiteFinder::Holds(unsigned site, const std::string& key) const
{
    const std::string_view text(Folded.data() + Starts[site], Starts[site + 1] - Starts[site]);
    return text.find(key) != std::string_view::npos;
}

std::vector<unsigned> SiteFinder::Find(const wxString& text)
{
    const std::string key = FoldedKey(text);
    std::vector<unsigned> found;
    if (key.empty()) {
        found.resize(SiteCount());
        std::iota(found.begin(), found.end(), 0U);
        HasLast = false;
        return found;
    }
    if (key.find('\0') != std::string::npos) {
        // No field can hold it across its end.
    } else if (HasLast && key.find(LastKey) != std::string::npos) {
        for (const unsigned site : LastFound) {
            if (Holds(site, key)) {
                found.push_back(site);
            }
        }
    } else {
        // One pass over every site's text; after a match, on to the next site.
        const std::string_view all(Folded);
        std::size_t from = 0;
        auto site = Starts.begin();
        for (std::size_t at = all.find(key); at != std::string_view::npos;
             at = all.find(key, from)) {
            site = std::upper_bound(site, Starts.end(), at) - 1;
            found.push_back(static_cast<unsigned>(site - Starts.begin()));
            from = *(site + 1);
        }
    }
    LastKey = key;
    LastFound = found;
    HasLast = true;
    return found;
}

wxString FoundCountText(std::size_t found, std::size_t total)
{
    return wxString::Format(_("%s of %s sites"), Grouped(found), Grouped(total));
}

wxString FoundTitle(const wxString& versionText, std::size_t found, std::size_t total)
{
    return wxString::Format("Clavorium %s (%s)", versionText, FoundCountText(found, total));
}
