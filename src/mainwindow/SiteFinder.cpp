/*
 * Finds the sites whose name, address or login id holds a typed text, whatever the differences
 * that folding removes. SetSites() sorts the sites by name and joins their folded fields into one
 * byte string, with the offset where each site starts. Find() folds the typed text the same way
 * and returns ascending indexes into that sorted order. It searches the whole string, or only the
 * sites of a remembered result when the new text contains that result's text. SetSites() must
 * therefore drop the remembered results, whose indexes belong to the old order.
 */
#include "SiteFinder.h"

#include "NameFolding.h"

#include <wx/intl.h>
#include <wx/numformatter.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <numeric>

namespace {

// Folded into UTF-8 directly: a hundred thousand sites fold in one pass,
// without a wxString per field.
void AppendFolded(std::string& out, const wxString& text)
{
    // Written as UTF-8 by hand, one to four bytes by the size of the code: 0x20AC becomes E2 82
    // AC. Lead and continuation bytes never look alike, so a byte search cannot match from the
    // middle of a character.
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

// Must fold exactly as SetSites() does, or the bytes of the same word would differ and never
// match.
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
    // Goes from the right, so an insertion never shifts a place still to come: 1234567 gets a
    // separator at 4, then at 1, giving 1,234,567. With three digits or fewer the loop does not
    // run.
    for (int at = static_cast<int>(digits.length()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, separator);
    }
    return digits;
}

}  // namespace

void SiteFinder::SetSites(const std::vector<SiteRecord>& sites)
{
    // Pointers are sorted instead of whole records; they are used only during this call.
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
    // Starts has one entry more than there are sites: site i takes the bytes from Starts[i] up to
    // Starts[i + 1], and the last entry is the end of the text.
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
    // A new list is made rather than the old one changed, so anyone still sharing the old names
    // keeps them intact.
    Listed = std::make_shared<const Names>(std::move(names));
    Recent.clear();
}

bool SiteFinder::Holds(unsigned site, const std::string& key) const
{
    return memmem(Folded.data() + Starts[site], Starts[site + 1] - Starts[site], key.data(),
                  key.size()) != nullptr;
}

std::vector<unsigned> SiteFinder::FindEverywhere(const std::string& key) const
{
    // One pass over every site's text; after a match, on to the next site.
    std::vector<unsigned> found;
    const char* const begin = Folded.data();
    const char* const end = begin + Folded.size();
    auto site = Starts.begin();
    for (const char* from = begin; from < end;) {
        const auto* at = static_cast<const char*>(memmem(from, end - from, key.data(), key.size()));
        if (at == nullptr) {
            break;
        }
        // The match belongs to the last site starting at or before it. With starts 0, 10 and 25, a
        // match at 12 gives site 1, and the search goes on from 25. Matches only move forward, so
        // the lookup can begin at the previous site.
        site = std::upper_bound(site, Starts.end(), static_cast<std::size_t>(at - begin)) - 1;
        found.push_back(static_cast<unsigned>(site - Starts.begin()));
        from = begin + *(site + 1);
    }
    return found;
}

std::vector<unsigned> SiteFinder::Find(const wxString& text)
{
    const std::string key = FoldedKey(text);
    std::vector<unsigned> found;
    // An empty text matches every site and is not remembered.
    if (key.empty()) {
        found.resize(SiteCount());
        std::iota(found.begin(), found.end(), 0U);
        return found;
    }
    // No field can hold a zero byte across its end.
    if (key.find('\0') == std::string::npos) {
        const Result* base = nullptr;
        for (const Result& result : Recent) {
            if (result.Key == key) {
                return result.Found;
            }
            // A site that holds the new text also holds any part of it, so after "ban" the text
            // "bank" needs only the sites found for "ban". The longest such part is taken, as it
            // narrows the most.
            if (key.find(result.Key) != std::string::npos &&
                (base == nullptr || result.Key.size() > base->Key.size())) {
                base = &result;
            }
        }
        if (base == nullptr) {
            found = FindEverywhere(key);
        } else {
            for (const unsigned site : base->Found) {
                if (Holds(site, key)) {
                    found.push_back(site);
                }
            }
        }
    }
    // Results without a match are remembered too; beyond KeptResults the oldest one goes.
    Recent.push_front({key, found});
    if (Recent.size() > KeptResults) {
        Recent.pop_back();
    }
    return found;
}

wxString FoundCountText(std::size_t found, std::size_t total)
{
    // The numbers come in as text already grouped, hence %s: 3 and 1234 read "3 of 1,234 sites" in
    // English.
    return wxString::Format(_("%s of %s sites"), Grouped(found), Grouped(total));
}

wxString FoundTitle(const wxString& versionText, std::size_t found, std::size_t total)
{
    return wxString::Format("Clavorium %s (%s)", versionText, FoundCountText(found, total));
}
