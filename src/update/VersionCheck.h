#pragma once

// What the update check makes of the server's answers. No widgets, no network.

#include <wx/string.h>

#include <string>

// Largest latest-version body and archive the program accepts.
constexpr std::size_t MaxLatestVersionBytes = 64 * 1024;
constexpr std::size_t MaxArchiveBytes = 200 * 1024 * 1024;
// A what's-new text is cut to this many lines, and characters, so the question keeps its
// buttons on screen: one line may be long enough to fill it alone.
constexpr std::size_t MaxWhatIsNewLines = 25;
constexpr std::size_t MaxWhatIsNewCharacters = 2000;

// The body's bytes as text: UTF-8, or the system's code page when they are not UTF-8.
wxString DecodeLatestVersionBody(const std::string& bytes);

// The announced version: after the first "=" up to the next line feed (or the end); the
// whole first line when there is no "=".
wxString ParseLatestVersion(const wxString& body);

// Whether latest names a newer version than currentKey. Text order, not numbers: "999" is
// newer than "1634".
bool IsNewerVersion(const wxString& currentKey, const wxString& latest);

// Only digits may reach a web address and a file name; a major digit and a minor part.
bool IsUsableVersion(const wxString& latest);

// "1635" shown as "1.635".
wxString VersionLabel(const wxString& latest);

wxString LatestVersionUrl(const wxString& host, const wxString& productName);
wxString ArchiveFileName(const wxString& productName, const wxString& latest,
                         const wxString& archiveExtension);
wxString ArchiveUrl(const wxString& host, const wxString& productName, const wxString& latest,
                    const wxString& archiveExtension);

// The what's-new section for the reader. The body holds one section per language, English
// first; each starts on a line opening with that language's word for "What" ("What's new",
// "Quoi de neuf") and ends at the next empty line. whatMarker is the word in the reader's
// language; without a section in it, the English one is taken. Lines beyond
// MaxWhatIsNewLines and characters beyond
// MaxWhatIsNewCharacters are left out.
wxString CutWhatIsNew(const wxString& body, const wxString& whatMarker);
// The same, with the active translation catalogue's word for "What".
wxString CutWhatIsNew(const wxString& body);

// The new-version question from its translated template ("a*pp", "c*urrent", "n*ew" and
// "WhatIsNew" are its placeholders).
wxString NewVersionQuestion(const wxString& questionTemplate, const wxString& productName,
                            const wxString& currentVersion, const wxString& latest,
                            const wxString& whatIsNew);
