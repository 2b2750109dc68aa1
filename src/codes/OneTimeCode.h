#pragma once

#include "SecretBytes.h"

#include <wx/string.h>

#include <ctime>
#include <optional>

// Time-based one-time codes (TOTP): which sites have one, their keys, and
// the code of a moment. The HMAC and the base32 decoding are liboath's.

enum class CodeAlgorithm { Sha1, Sha256, Sha512 };

struct OneTimeCodeKey {
    SecretBytes Secret;  // the decoded seed
    CodeAlgorithm Algorithm = CodeAlgorithm::Sha1;
    int Digits = 6;
    int Period = 30;  // seconds
};

// Why a key cannot be used. None of them repeats the key.
enum class KeyProblem {
    None,
    NoSecret,           // empty, or a URI without secret
    UndecodableSecret,  // not base32
    NotTimeBased,       // an otpauth URI of another kind (hotp)
    UnknownAlgorithm,
    BadDigits,  // outside 6 to 8
    BadPeriod,  // not a whole number of seconds from 1 to 3600
};

struct KeyReading {
    std::optional<OneTimeCodeKey> Key;
    KeyProblem Problem = KeyProblem::None;
};

// An otpauth://totp/ URI or a bare base32 seed (spaces and lower case allowed).
KeyReading ReadOneTimeCodeKey(const wxString& value);

// The problem in words, translated; names no part of the key.
wxString KeyProblemMessage(KeyProblem problem);

struct OneTimeCode {
    wxString Code;        // digits, with leading zeros
    int SecondsLeft = 0;  // before the next code
};

// The code at that moment; nothing when liboath refuses the key.
std::optional<OneTimeCode> CodeAt(const OneTimeCodeKey& key, std::time_t moment);

// The site's one-time code key as the additional data holds it: the value of
// a "TOTP: <value>" line, or a bare otpauth://totp/ line. Nothing when there
// is none.
std::optional<wxString> OneTimeCodeValue(const wxString& additionalData);
// The additional data without any key line: the one OneTimeCodeValue reads
// and every other, so that notes and a key written back give that key.
wxString WithoutOneTimeCodeLine(const wxString& additionalData);
// notes with a "TOTP: value" line at the end; notes alone for an empty value.
wxString WithOneTimeCodeLine(const wxString& notes, const wxString& value);

// The site's key read from its additional data; nothing when it has none or
// it cannot be read.
std::optional<OneTimeCodeKey> SiteCodeKey(const wxString& additionalData);
