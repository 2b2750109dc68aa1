#pragma once

#include "Records.h"

#include <wx/string.h>

#include <optional>
#include <vector>

// A site's identity, the moments of its fields and its earlier versions: how
// they are made, kept within bounds, and held as text in the working database.
namespace SiteFields {

// The identity of a site from before identities were kept: the same on every
// computer that upgrades the same file, from its folded name.
wxString DerivedId(const wxString& name);
// The identity of a site created now: the computer and the moment of creation.
wxString NewId(const ChangeStamp& created);

// Gives a site read without identity or field moments (an earlier release's,
// or one whose moments were lost) its derived identity, and each field
// without a moment the latest change of its history.
void Complete(SiteRecord& site);
// The latest change of a site's history, which a field without a moment takes.
ChangeStamp LatestChange(const SiteRecord& site);

// A site as edited now, from before: each field that differs takes stamp, and
// the value it replaces goes into the history.
void StampEdit(const SiteRecord& before, SiteRecord& after, const ChangeStamp& stamp);

// Adds values to a history: each once, newest first, within the bounds.
void AddEarlier(std::vector<EarlierValue>& history, const std::vector<EarlierValue>& more);
void Bound(std::vector<EarlierValue>& history);
// Newest first, then by field and value: the same order on every computer.
bool Newer(const EarlierValue& a, const EarlierValue& b);

// Length-prefixed texts in one: "<length>:<text>" each.
wxString Pack(const std::vector<wxString>& texts);
std::optional<std::vector<wxString>> Unpack(const wxString& packed);

// The stamps and the history as the working database keeps them.
wxString StampsText(const SiteRecord& site);
void ReadStamps(const wxString& text, SiteRecord& site);
wxString EarlierText(const std::vector<EarlierValue>& history);
std::vector<EarlierValue> ReadEarlier(const wxString& text);

// A whole site as one text, for a removed site the working database keeps.
wxString RecordText(const SiteRecord& site);
std::optional<SiteRecord> ReadRecord(const wxString& text);

}  // namespace SiteFields
