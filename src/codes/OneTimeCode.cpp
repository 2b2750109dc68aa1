/*
 * Finds a one-time code key in a site's notes, decodes it and computes the code for a given
 * moment. SiteCodeKey runs the first half: OneTimeCodeValue picks the first key line and
 * ReadOneTimeCodeKey turns it into a key, either from an otpauth URI or from bare base32. CodeAt
 * then takes that key and a time. WithoutOneTimeCodeLine and WithOneTimeCodeLine take the key out
 * of the notes and put it back, using the same line rules, so a change to LineValue affects
 * reading and editing alike.
 */
#include "OneTimeCode.h"

#include <wx/arrstr.h>
#include <wx/intl.h>

#include <liboath/oath.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const wxString kUriStart = "otpauth://";
const wxString kTimeBasedStart = "otpauth://totp/";
const wxString kLineLabel = "TOTP:";

bool StartsWithNoCase(const wxString& text, const wxString& start)
{
    return text.length() >= start.length() && text.Left(start.length()).IsSameAs(start, false);
}

// liboath keeps no state worth ending; it only has to be started once.
bool OathReady()
{
    // A failed start is remembered as well: later calls answer false without another attempt.
    static const bool ready = oath_init() == OATH_OK;
    return ready;
}

int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c.GetValue() - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c.GetValue() - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c.GetValue() - 'A' + 10);
    }
    return -1;
}

// A query value's %XX escapes and '+' as a space, as URI writers use them.
std::string Unescaped(const wxString& value)
{
    const std::string bytes(value.utf8_str());
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // An incomplete or invalid escape stays as it is written. "%2B" gives 2 * 16 + 11 = 43, a
        // real '+', and is not turned into a space because the loop skips past it.
        if (bytes[i] == '%' && i + 2 < bytes.size()) {
            const int high = HexValue(bytes[i + 1]);
            const int low = HexValue(bytes[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += bytes[i] == '+' ? ' ' : bytes[i];
    }
    return out;
}

KeyProblem DecodeSeed(const std::string& seed, OneTimeCodeKey& key)
{
    // Blank text is told apart from text that is not base32, so the user gets the fitting message.
    if (seed.find_first_not_of(" \t") == std::string::npos) {
        return KeyProblem::NoSecret;
    }
    if (!OathReady()) {
        return KeyProblem::UndecodableSecret;
    }
    char* decoded = nullptr;
    std::size_t length = 0;
    const int status = oath_base32_decode(seed.data(), seed.size(), &decoded, &length);
    if (status != OATH_OK || decoded == nullptr || length == 0) {
        std::free(decoded);
        return KeyProblem::UndecodableSecret;
    }
    // The length is passed on because decoded bytes may include zeros, which would cut short a C
    // string.
    key.Secret = SecretBytes(std::string_view(decoded, length));
    std::memset(decoded, 0, length);
    std::free(decoded);
    return KeyProblem::None;
}

// A whole number from low to high; nothing otherwise.
std::optional<int> NumberIn(const std::string& text, long low, long high)
{
    // Signs and spaces are refused, and the limit of six characters keeps strtol far from
    // overflow. "0030" is read as 30.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 6) {
        return std::nullopt;
    }
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

KeyReading ReadUri(const wxString& uri)
{
    KeyReading reading;
    if (!StartsWithNoCase(uri, kTimeBasedStart)) {
        reading.Problem = KeyProblem::NotTimeBased;
        return reading;
    }
    OneTimeCodeKey key;
    std::optional<std::string> secret;
    const int query = uri.Find('?');
    const wxString parameters = query == wxNOT_FOUND ? wxString() : uri.Mid(query + 1);
    // Splitting comes before unescaping, so a "%26" inside a value does not end it. Names are
    // matched without regard to case, unknown ones are ignored, and the last of several secrets
    // counts.
    for (const wxString& parameter : wxSplit(parameters, '&', '\0')) {
        const wxString name = parameter.BeforeFirst('=').Lower();
        // Cutting at the first '=' keeps base32 padding in the value. A name without '=' gets an
        // empty value, so a bare "digits" is a bad digit count.
        const std::string value = Unescaped(parameter.AfterFirst('='));
        if (name == "secret") {
            secret = value;
        } else if (name == "algorithm") {
            const wxString algorithm = wxString::FromUTF8(value.c_str()).Upper();
            if (algorithm == "SHA1") {
                key.Algorithm = CodeAlgorithm::Sha1;
            } else if (algorithm == "SHA256") {
                key.Algorithm = CodeAlgorithm::Sha256;
            } else if (algorithm == "SHA512") {
                key.Algorithm = CodeAlgorithm::Sha512;
            } else {
                reading.Problem = KeyProblem::UnknownAlgorithm;
                return reading;
            }
        } else if (name == "digits") {
            const auto digits = NumberIn(value, 6, 8);
            if (!digits) {
                reading.Problem = KeyProblem::BadDigits;
                return reading;
            }
            key.Digits = *digits;
        } else if (name == "period") {
            const auto period = NumberIn(value, 1, 3600);
            if (!period) {
                reading.Problem = KeyProblem::BadPeriod;
                return reading;
            }
            key.Period = *period;
        }
    }
    // No secret parameter at all is caught here; one that is present but blank is caught by
    // DecodeSeed, with the same result.
    if (!secret) {
        reading.Problem = KeyProblem::NoSecret;
        return reading;
    }
    reading.Problem = DecodeSeed(*secret, key);
    std::fill(secret->begin(), secret->end(), '\0');
    if (reading.Problem == KeyProblem::None) {
        reading.Key = std::move(key);
    }
    return reading;
}

}  // namespace

KeyReading ReadOneTimeCodeKey(const wxString& value)
{
    wxString text = value;
    text.Trim(true).Trim(false);
    // Tests for the scheme alone, so that URIs of other kinds reach ReadUri and its message
    // instead of failing as base32.
    if (StartsWithNoCase(text, kUriStart)) {
        return ReadUri(text);
    }
    KeyReading reading;
    OneTimeCodeKey key;
    std::string seed(text.utf8_str());
    reading.Problem = DecodeSeed(seed, key);
    std::fill(seed.begin(), seed.end(), '\0');
    // Key is filled only when Problem is None, so a caller can rely on either one.
    if (reading.Problem == KeyProblem::None) {
        reading.Key = std::move(key);
    }
    return reading;
}

wxString KeyProblemMessage(KeyProblem problem)
{
    // There is no default case, so a compiler can warn when a new KeyProblem has no message.
    switch (problem) {
        case KeyProblem::None:
            return wxString();
        case KeyProblem::NoSecret:
            return _("The one-time code key holds no secret.");
        case KeyProblem::UndecodableSecret:
            return _("The one-time code key is not valid base32.");
        case KeyProblem::NotTimeBased:
            return _("Only time-based one-time codes (otpauth://totp/) are supported.");
        case KeyProblem::UnknownAlgorithm:
            return _(
                "The one-time code key names an unknown algorithm (SHA1, SHA256 or SHA512 "
                "are known).");
        case KeyProblem::BadDigits:
            return _("A one-time code has 6 to 8 digits.");
        case KeyProblem::BadPeriod:
            return _("The one-time code's period must be 1 to 3600 seconds.");
    }
    return wxString();
}

std::optional<OneTimeCode> CodeAt(const OneTimeCodeKey& key, std::time_t moment)
{
    // The period is checked here as well, because a key need not come from ReadUri and a zero
    // would divide by zero below.
    if (!OathReady() || key.Secret.Empty() || key.Period <= 0) {
        return std::nullopt;
    }
    // No flag means SHA-1, which is why that algorithm has no branch.
    int flags = 0;
    if (key.Algorithm == CodeAlgorithm::Sha256) {
        flags = OATH_TOTP_HMAC_SHA256;
    } else if (key.Algorithm == CodeAlgorithm::Sha512) {
        flags = OATH_TOTP_HMAC_SHA512;
    }
    // Room for the 8 digits ReadUri allows at most and the closing zero.
    char digits[16] = {};
    const std::string_view secret = key.Secret.View();
    if (oath_totp_generate2(secret.data(), secret.size(), moment, static_cast<unsigned>(key.Period),
                            0, static_cast<unsigned>(key.Digits), flags, digits) != OATH_OK) {
        return std::nullopt;
    }
    OneTimeCode code;
    code.Code = wxString::FromAscii(digits);
    const long long elapsed = static_cast<long long>(moment) % key.Period;
    // With a period of 30, a moment 5 seconds into its step leaves 25, and one on the boundary
    // leaves the full 30, so the result is never 0. A moment before 1970 has a negative remainder,
    // which is shifted up first: -5 becomes 25 and leaves 5.
    code.SecondsLeft = key.Period - static_cast<int>(elapsed < 0 ? elapsed + key.Period : elapsed);
    return code;
}

namespace {

// The value of line when it holds a key, without its label.
std::optional<wxString> LineValue(const wxString& line)
{
    wxString text = line;
    text.Trim(true).Trim(false);
    // "totp: ABC" gives "ABC". A label with nothing after it gives an empty value, not no value,
    // so the line still counts as a key line.
    if (StartsWithNoCase(text, kLineLabel)) {
        wxString value = text.Mid(kLineLabel.length());
        value.Trim(false);
        return value;
    }
    if (StartsWithNoCase(text, kTimeBasedStart)) {
        return text;
    }
    return std::nullopt;
}

wxArrayString Lines(const wxString& text)
{
    wxString unified = text;
    unified.Replace("\r\n", "\n");
    return wxSplit(unified, '\n', '\0');
}

}  // namespace

std::optional<wxString> OneTimeCodeValue(const wxString& additionalData)
{
    // Both the label and the URI start contain "totp", so this test cannot miss a key line.
    if (additionalData.Lower().Find("totp") == wxNOT_FOUND) {
        return std::nullopt;  // the common case, without splitting the text
    }
    for (const wxString& line : Lines(additionalData)) {
        if (auto value = LineValue(line)) {
            return value;
        }
    }
    return std::nullopt;
}

wxString WithoutOneTimeCodeLine(const wxString& additionalData)
{
    // Notes without a key come back untouched, Windows line ends included; otherwise the kept
    // lines are joined with "\n".
    if (!OneTimeCodeValue(additionalData)) {
        return additionalData;
    }
    const wxArrayString lines = Lines(additionalData);
    wxString kept;
    bool first = true;
    // Every key line goes: one left behind would win over the key written
    // back with the notes, or come back as the key after an export.
    for (const wxString& line : lines) {
        if (LineValue(line)) {
            continue;
        }
        // The flag is used instead of testing kept for emptiness, so that a blank first line
        // survives.
        kept += (first ? "" : "\n") + line;
        first = false;
    }
    return kept;
}

wxString WithOneTimeCodeLine(const wxString& notes, const wxString& value)
{
    if (value.empty()) {
        return notes;
    }
    wxString text = notes;
    // "note" and "ABC" give "note\nTOTP: ABC". A key line already in the notes would come first
    // and win, so it has to be removed beforehand.
    if (!text.empty() && !text.EndsWith("\n")) {
        text += '\n';
    }
    return text + "TOTP: " + value;
}

std::optional<OneTimeCodeKey> SiteCodeKey(const wxString& additionalData)
{
    const auto value = OneTimeCodeValue(additionalData);
    if (!value) {
        return std::nullopt;
    }
    // The reason for an unusable key is lost here; a caller that wants to show it must call
    // ReadOneTimeCodeKey itself.
    KeyReading reading = ReadOneTimeCodeKey(*value);
    return std::move(reading.Key);
}
