// Writes the seed corpus of the data file fuzzer: a file of every layout the
// reader accepts, as plaintext and enciphered, and a few it refuses. The name
// tells how the reader classifies it: <way>-<verdict>-<layout>.
#include "DataFile.h"

#include <wx/ffile.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

namespace {

// Puts the byte count before the content as four decimal digits: "pw" becomes "0002pw". Content
// over 9999 bytes would get a fifth digit and shift everything after it.
std::string Rec(const std::string& content)
{
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04zu", content.size());
    return prefix + content;
}

std::string Padded(std::string text)
{
    // Puts 1 to 8 blanks in front so that the size is a multiple of Blowfish's 8-byte block: 13
    // bytes grow to 16, and 16 grow to 24. ReaderFuzzing::ParsePlaintext skips these blanks again.
    text.insert(0, 8 - text.size() % 8, ' ');
    return text;
}

// Two sites, one of them with the additional data before the time stamp as
// some old writers stored it, in the fields the layout v has.
std::string Sites(long v)
{
    std::string text;
    const char* const names[] = {"Alpha", "Beta"};
    for (int i = 0; i < 2; ++i) {
        text += Rec(names[i]) + Rec("https://example.org/" + std::string(names[i])) +
                Rec("ann@example.org") + Rec("p4ss-word-" + std::to_string(i));
        if (v == 101) {
            text += Rec("note");
        } else if (v >= 102) {
            // The condition covers both tests, so only Alpha in layouts 102 to 109 has the two
            // fields swapped; Beta has the time stamp first.
            text += i == 0 && v < 110 ? Rec("EmptyData") + Rec("2020-05-06T07:08:09")
                                      : Rec("2020-05-06T07:08:09") + Rec("a note");
            if (v >= 110) {
                text += Rec(std::to_string(3 + i));
            }
        }
    }
    return text + Rec("LAST_RECORD");
}

std::string Version(long v)
{
    char text[16];
    // 105 gives "FV1.05" and 110 gives "FV1.10", both six characters long.
    std::snprintf(text, sizeof text, "FV%ld.%02ld", v / 100, v % 100);
    return text;
}

std::string Layout(long v)
{
    if (v == 0) {
        // The oldest layout has no version record: it starts with the length of the 22-character
        // text that follows. "0120" and "0015" are bare four-digit values, not length prefixes.
        return "0022" + std::string("1.000 2009-01-01 10:00") + "0120" + "0015" + Rec("pw") +
               Sites(100);
    }
    std::string text = Rec(Version(v));
    if (v < 108) {
        // Below 108 the settings stand without length prefixes, the numbers padded to four digits.
        // From 108 on the same values are records, so "0090" turns into "000290". The tests add
        // up: layout 105 has all but "NON".
        text += Rec("1.0") + Rec("pw") + "0090" + "0020";
        text += v >= 103 ? "0003" : "";
        text += v >= 104 ? "OuiAfficher" : "";
        text += v >= 105 ? "0011" : "";
        text += v >= 106 ? "NON" : "";
        return text + Sites(v);
    }
    if (v < 110) {
        text += Rec("ignored");
    }
    text += Rec("1.634 2026-03-14 21:30") + Rec("pw") + Rec("90") + Rec("20") + Rec("3") +
            Rec("OuiAfficher") + Rec("11") + Rec("NON") + Rec("10");
    if (v >= 111) {
        text += Rec("03");
    }
    if (v >= 109) {
        // "0002" counts the login id records that follow it and is not a length.
        text += "0002" + Rec("ann@example.org") + Rec("bob");
    }
    return text + Sites(v);
}

bool Write(const std::string& folder, const std::string& name, const std::string& bytes)
{
    wxFFile file(folder + "/" + name, "wb");
    return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size();
}

// Writes both ways of one plaintext.
bool WriteBoth(const std::string& folder, const std::string& verdict, const std::string& layout,
               const std::string& plain)
{
    BlowfishContext context;
    // The arguments must be those used in ReaderFuzzing::ParseEnciphered, or the cipher files
    // would not decipher to this plaintext.
    BlowfishInit(context, 0, 0);
    std::string enciphered = plain;
    // Works in place, hence the copy: the plain file still needs the original bytes.
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(enciphered.data()),
                           enciphered.size());
    return Write(folder, "plain-" + verdict + "-" + layout, plain) &&
           Write(folder, "cipher-" + verdict + "-" + layout, enciphered);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 64;
    }
    wxInitializer initializer;
    const std::string folder = argv[1];
    bool ok = true;
    // With &= a failed write does not keep the later files from being written; the exit code tells
    // of it at the end.
    ok &= WriteBoth(folder, "ok", "Oldest", Padded(Layout(0)));
    for (long v = 100; v <= 110; ++v) {
        ok &= WriteBoth(folder, "ok", "FV" + std::to_string(v), Padded(Layout(v)));
    }
    // The current layout comes from the writer itself.
    DataFileSnapshot s;
    s.Parameters = {
        "",  "1.634 2026-03-14 21:30", "pw", "120", "15", "3", "OuiAfficher", "11", "NON", "10",
        "03"};
    s.LoginIds = {"ann@example.org", "bob"};
    // Beta has an empty address and a password with characters outside ASCII, neither of which
    // occurs in the layouts built by hand above.
    s.Sites = {
        {"Alpha", "https://example.org/a", "ann@example.org", "p4ss-word-0", "2026-03-14T21:30:00",
         "EmptyData", 2},
        {"Beta", "", "bob", wxString::FromUTF8("€uro’s"), "2026-03-14T21:30:01", "a note", 0}};
    ok &= WriteBoth(folder, "ok", "FV111", std::string(BuildPlaintext(s)));
    const std::string current = Layout(111);
    // "0006FV1.11" takes up the first 10 bytes; replacing them changes the version and leaves the
    // rest of the file as it was.
    ok &= WriteBoth(folder, "newer", "FV112", Padded(Rec("FV1.12") + current.substr(10)));
    ok &= WriteBoth(folder, "newer", "FV200", Padded(Rec("FV2.00") + current.substr(10)));
    // The last 15 bytes are the end record: 4 digits of length and the 11 letters of LAST_RECORD.
    ok &=
        WriteBoth(folder, "damaged", "NoEndMarker", Padded(current.substr(0, current.size() - 15)));
    ok &= WriteBoth(folder, "empty", "Empty", "");
    return ok ? 0 : 1;
}
