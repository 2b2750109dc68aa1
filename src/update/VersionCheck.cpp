/*
 * Turns the update server's answer into a version, web addresses and a question for the user. The
 * bytes are decoded once, and both the version and the what's-new text are then cut from that
 * decoded body. A version has to pass IsUsableVersion before it goes into a label, file name or
 * address, because those functions join it in without checking it. The functions keep no state
 * between calls.
 */
#include "VersionCheck.h"

#include <wx/intl.h>
#include <wx/strconv.h>

#include <algorithm>
#include <vector>

wxString DecodeLatestVersionBody(const std::string& bytes)
{
    if (bytes.empty()) {
        return wxString();
    }
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // The input is not empty here, so an empty text means the conversion failed.
    if (text.empty()) {
        text = wxString(bytes.data(), wxConvLocal, bytes.size());
    }
    if (text.empty()) {
        // A C locale refuses bytes above 127; keep them rather than lose the body.
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    }
    return text;
}

wxString ParseLatestVersion(const wxString& body)
{
    const size_t equals = body.find('=');
    if (equals == wxString::npos) {
        return body.substr(0, body.find('\n'));
    }
    const size_t lineEnd = body.find('\n', equals + 1);
    // For "Version=1635\nWhat", equals is 7 and lineEnd is 12, so 4 characters are taken: "1635".
    return body.substr(equals + 1,
                       lineEnd == wxString::npos ? wxString::npos : lineEnd - equals - 1);
}

bool IsNewerVersion(const wxString& currentKey, const wxString& latest)
{
    return currentKey.compare(latest) < 0;
}

bool IsUsableVersion(const wxString& latest)
{
    // Two characters at least, so that VersionLabel has a digit on each side of the dot.
    if (latest.length() < 2 || latest.length() > 16) {
        return false;
    }
    for (const wxUniChar c : latest) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

wxString VersionLabel(const wxString& latest)
{
    return wxString::Format("%s.%s", latest.Left(1), latest.Mid(1));
}

wxString LatestVersionUrl(const wxString& host, const wxString& productName)
{
    return "https://" + host + "/" + productName + "/" + productName + "LatestVersion";
}

wxString ArchiveFileName(const wxString& productName, const wxString& latest,
                         const wxString& archiveExtension)
{
    return productName + latest + archiveExtension;
}

wxString ArchiveUrl(const wxString& host, const wxString& productName, const wxString& latest,
                    const wxString& archiveExtension)
{
    return "https://" + host + "/" + productName + "/" +
           ArchiveFileName(productName, latest, archiveExtension);
}

namespace {

struct Line {
    size_t Start;
    wxString Text;
};

// Keeps each line's offset so that Section can cut from the body with its line feeds intact. "a\n"
// gives two lines, "a" at 0 and an empty one at 2.
std::vector<Line> SplitLines(const wxString& body)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start <= body.length()) {
        const size_t end = body.find('\n', start);
        const size_t stop = end == wxString::npos ? body.length() : end;
        lines.push_back({start, body.substr(start, stop - start)});
        if (end == wxString::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

bool IsBlank(const wxString& text)
{
    // The carriage return counts as blank, so an empty line ending in "\r\n" also closes a
    // section.
    return text.find_first_not_of(" \t\r") == wxString::npos;
}

// The section opening with marker, or an empty text. The first line is the version's.
wxString Section(const wxString& body, const wxString& marker)
{
    const std::vector<Line> lines = SplitLines(body);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].Text.StartsWith(marker)) {
            continue;
        }
        size_t end = body.length();
        for (size_t j = i + 1; j < lines.size(); ++j) {
            if (IsBlank(lines[j].Text) || j - i == MaxWhatIsNewLines) {
                end = lines[j].Start;
                break;
            }
        }
        wxString section =
            body.substr(lines[i].Start, std::min(end - lines[i].Start, MaxWhatIsNewCharacters));
        return section.Trim(true);
    }
    return wxString();
}

}  // namespace

wxString CutWhatIsNew(const wxString& body, const wxString& whatMarker)
{
    const wxString english = "What";
    // An empty marker would match any line, so it goes straight to the English section.
    if (!whatMarker.empty() && whatMarker != english) {
        const wxString section = Section(body, whatMarker);
        if (!section.empty()) {
            return section;
        }
    }
    return Section(body, english);
}

wxString CutWhatIsNew(const wxString& body)
{
    return CutWhatIsNew(body, _("What"));
}

wxString NewVersionQuestion(const wxString& questionTemplate, const wxString& productName,
                            const wxString& currentVersion, const wxString& latest,
                            const wxString& whatIsNew)
{
    wxString text = questionTemplate;
    text.Replace("a*pp", productName);
    text.Replace("c*urrent", currentVersion);
    text.Replace("n*ew", VersionLabel(latest));
    // Last: the server's text must not be searched for placeholders.
    text.Replace("WhatIsNew", whatIsNew);
    return text;
}
