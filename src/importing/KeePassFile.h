#pragma once

#include "ImportPlan.h"
#include "Kdbx.h"
#include "Records.h"

#include <vector>

// Between the KeePass format's entries and the data file's sites.

// The entry's one-time code as an otpauth:// URI or a bare base32 seed:
// KeePassXC's otp field, KeePass's TimeOtp-* fields or the older TOTP Seed
// and TOTP Settings; empty when it has none.
wxString EntryOneTimeCode(const Kdbx::Entry& entry);

// Each entry as an import row, numbered from 1 in document order: title, URL,
// user name, password, the notes then the other fields as "label: value"
// lines and the one-time code as the TOTP line; last modification as the time
// stamp; references to another entry's field are resolved first. The history
// becomes the site's earlier values: what each state held that the next newer
// one changed, at that state's last modification, on UnknownDevice, within
// the history's bounds. The entries are emptied on the way.
std::vector<ImportRow> KeePassRows(Kdbx::Database& database, const wxString& importStamp);

// Every site as an entry; the one-time code as an otpauth:// URI in otp; the
// earlier values as the history's states, each applied to the state after it;
// the UUID from the site's identity, the same in every export.
Kdbx::Database KeePassDatabase(const std::vector<SiteRecord>& sites);
