// libFuzzer target: arbitrary bytes through the data file reader.
#include "ReaderFuzzing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborts when a rule is broken, since libFuzzer takes the death of the process as a finding and
// keeps the input that led to it.
void Check(const ParsedDataFile& parsed)
{
    if (!ReaderFuzzing::Classified(parsed)) {
        std::abort();
    }
    // What the reader accepts in the current layout, the writer writes back
    // and the reader reads again the same, unless a value cannot be stored.
    if (parsed.Verdict != DataFileVerdict::Ok ||
        parsed.Header.LoadedFileVersion != Markers::CurrentFileVersion) {
        return;
    }
    // Only the password, the login ids and the sites are carried over, so only these are compared
    // after the second reading.
    DataFileSnapshot snapshot;
    snapshot.Parameters.ApplicationPassword = parsed.Header.ApplicationPassword;
    snapshot.LoginIds = parsed.Header.LoginIds;
    for (const auto& site : parsed.Sites) {
        // The reader's list ends with one entry more than the sites written: two stored sites come
        // back as three entries. Leaving out nameless entries here is what makes the "+ 1" below
        // come out right.
        if (!site.WebSite.empty()) {
            snapshot.Sites.push_back(site);
        }
    }
    std::string plain;
    try {
        plain = BuildPlaintext(snapshot);
    } catch (const DataFileError&) {
        // Only this exception type counts as a value that cannot be stored; another one would
        // escape and end the run as a finding.
        return;
    }
    const ParsedDataFile again = ReaderFuzzing::ParsePlaintext(plain);
    if (again.Verdict != DataFileVerdict::Ok ||
        again.Header.ApplicationPassword != snapshot.Parameters.ApplicationPassword ||
        again.Header.LoginIds != snapshot.LoginIds ||
        again.Sites.size() != snapshot.Sites.size() + 1) {
        std::abort();
    }
    for (std::size_t i = 0; i < snapshot.Sites.size(); ++i) {
        const SiteRecord& a = snapshot.Sites[i];
        const SiteRecord& b = again.Sites[i];
        if (a.WebSite != b.WebSite || a.SiteUrl != b.SiteUrl || a.UserId != b.UserId ||
            a.UserPassword != b.UserPassword || a.TimeStamp != b.TimeStamp ||
            a.AdditionalData != b.AdditionalData || a.AccessCount != b.AccessCount) {
            std::abort();
        }
    }
}

}  // namespace

// The same bytes are tried as plaintext and as an enciphered file, so one corpus serves both ways
// in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(ReaderFuzzing::ParsePlaintext(bytes));
    Check(ReaderFuzzing::ParseEnciphered(bytes));
    return 0;
}
