/*
 * Finds out which sites use a password that appears in a list of breached SHA-1 hashes. AskAbout
 * groups the sites by hash, split into prefix and suffix, so sites sharing a password share one
 * look-up. LookUpOnline then sends only the prefixes to a range service and compares the suffixes
 * here, while FileFindings searches a local sorted file through PwnedFile. Both return sorted
 * findings, one for each site.
 */
#include "Breaches.h"

#include "BuildSettings.h"
#include "HttpRequest.h"

#include <wx/event.h>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr std::size_t kPrefixLength = 5;
// A SHA-1 hash is 20 bytes, written as 40 hex digits; 35 remain after the prefix.
constexpr std::size_t kHashLength = 40;

// The hash and the count of a "HASH:COUNT" line, hash upper-cased.
bool SplitLine(const std::string& line, std::string& hash, long long& count)
{
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    hash = line.substr(0, colon);
    std::transform(hash.begin(), hash.end(), hash.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Reading stops at the first character that is no digit, and no digits at all give 0. The line
    // "00ab:12" yields "00AB" and 12.
    count = std::strtoll(line.c_str() + colon + 1, nullptr, 10);
    return true;
}

void AddFinding(const std::vector<wxString>& sites, long long seen, std::vector<Finding>& findings)
{
    for (const wxString& site : sites) {
        Finding finding = FindingOf(FindingKind::Breached, site);
        finding.Seen = seen;
        findings.push_back(std::move(finding));
    }
}

}  // namespace

std::string PasswordSha1(const wxString& password)
{
    // The hash is taken over the UTF-8 bytes, without the terminating null. Another encoding would
    // give other hashes for accented passwords.
    const wxScopedCharBuffer utf8 = password.utf8_str();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(utf8.data(), utf8.length(), digest, &length, EVP_sha1(), nullptr);
    static const char* const hex = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3F becomes "3F". Upper case matches what SplitLine returns,
        // so hashes can be compared as text.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// Counts distinct passwords, not sites: three sites with one password count once.
std::size_t BreachQuestion::Hashes() const
{
    std::size_t count = 0;
    for (const auto& prefix : ByPrefix) {
        count += prefix.second.size();
    }
    return count;
}

BreachQuestion AskAbout(const std::vector<CheckedSite>& sites)
{
    BreachQuestion question;
    for (const CheckedSite& checked : sites) {
        // An empty password would otherwise be hashed and looked up like a real one.
        if (checked.Site->UserPassword.empty()) {
            continue;
        }
        const std::string hash = PasswordSha1(checked.Site->UserPassword);
        question.ByPrefix[hash.substr(0, kPrefixLength)][hash.substr(kPrefixLength)].push_back(
            checked.Site->WebSite);
    }
    return question;
}

// Returns 0 when the suffix is not in the answer. A line with the count 0, as padding uses,
// therefore means the same as no line, and AddRangeFindings drops both.
long long SeenInRange(const std::string& body, const std::string& suffix)
{
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string hash;
        long long count = 0;
        if (SplitLine(line, hash, count) && hash == suffix) {
            return count;
        }
        start = end + 1;
    }
    return 0;
}

void AddRangeFindings(const BreachQuestion& question, const std::string& prefix,
                      const std::string& body, std::vector<Finding>& findings)
{
    const auto found = question.ByPrefix.find(prefix);
    if (found == question.ByPrefix.end()) {
        return;
    }
    for (const auto& [suffix, sites] : found->second) {
        if (const long long seen = SeenInRange(body, suffix); seen > 0) {
            AddFinding(sites, seen, findings);
        }
    }
}

// Binary mode keeps offsets equal to bytes. A file whose end can't be told stays unopened, and
// Seen then answers 0.
PwnedFile::PwnedFile(const wxString& path) : In(std::string(path.fn_str()), std::ios::binary)
{
    if (In) {
        In.seekg(0, std::ios::end);
        const auto end = In.tellg();
        Opened = end >= 0;
        Size = Opened ? static_cast<std::uint64_t>(end) : 0;
    }
}

// Finds the first line that starts at or after offset. Reading begins one byte earlier, so an
// offset already on a line start stays there. In "AB:1\nCD:2\n", offset 2 reads the rest "B:1"
// from byte 1 and gives start 1 + 3 + 1 = 5; offset 5 reads an empty rest from byte 4 and gives 5
// again.
bool PwnedFile::LineAt(std::uint64_t offset, std::string& line, std::uint64_t& start,
                       std::uint64_t& next)
{
    In.clear();
    start = offset;
    if (offset > 0) {
        // A line starts after the line feed before it.
        In.seekg(static_cast<std::streamoff>(offset - 1));
        std::string rest;
        if (!std::getline(In, rest)) {
            return false;
        }
        start = offset - 1 + rest.size() + 1;
    }
    if (start >= Size) {
        return false;
    }
    In.clear();
    In.seekg(static_cast<std::streamoff>(start));
    if (!std::getline(In, line)) {
        return false;
    }
    // Worked out before the carriage return is dropped, since that byte counts in the file.
    next = start + line.size() + 1;
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// The file must be sorted by hash in ascending order, and hash must be upper case, as PasswordSha1
// makes it.
long long PwnedFile::Seen(const std::string& hash)
{
    if (!Opened || hash.size() != kHashLength) {
        return 0;
    }
    // Halve [low, high), which holds the start of the line sought if it is there,
    // until a short stretch is left to read line by line.
    std::uint64_t low = 0;
    std::uint64_t high = Size;
    std::string line;
    std::string lineHash;
    long long count = 0;
    std::uint64_t start = 0;
    std::uint64_t next = 0;
    // Each round reads one line and drops about half the stretch, so a file of 1 GiB comes down to
    // 4096 bytes in some 18 rounds.
    while (high - low > 4096) {
        const std::uint64_t middle = low + (high - low) / 2;
        // No line starts between middle and high, so the one sought must start before middle.
        if (!LineAt(middle, line, start, next) || start >= high) {
            high = middle;
            continue;
        }
        if (!SplitLine(line, lineHash, count)) {
            high = middle;
            continue;
        }
        if (lineHash == hash) {
            return count;
        }
        if (lineHash < hash) {
            // next is the start of the following line, which keeps low on a line start for the
            // reading below.
            low = next;
        } else {
            high = start;
        }
    }
    std::uint64_t at = low;
    // low is a line start, so the first line read is the one there.
    while (at < high && LineAt(at, line, start, next)) {
        if (SplitLine(line, lineHash, count)) {
            if (lineHash == hash) {
                return count;
            }
            // In a sorted file, a larger hash means the place was passed.
            if (lineHash > hash) {
                return 0;
            }
        }
        at = next;
    }
    return 0;
}

BreachService BreachService::Built()
{
    BreachService service;
    service.RangeUrl = CLAVORIUM_BREACH_RANGE_URL;
    return service;
}

// Blocks until all prefixes are answered, one request at a time. The result is all or nothing: a
// cancel or a failed request clears the findings, so a partial answer can't pass for a full one.
OnlineLookUp LookUpOnline(const BreachQuestion& question, const BreachService& service,
                          const std::function<bool(std::size_t, std::size_t)>& progress)
{
    // A range answer is some thousand lines; anything far larger is no answer.
    constexpr std::uint64_t kMostRangeBytes = 4 * 1024 * 1024;
    HttpRequest::Options options;
    options.Store = HttpRequest::Storage::Memory;
    options.MaxBytes = kMostRangeBytes;
    options.TrustStoreFile = service.TrustStoreFile;
    // Every answer padded to a like size, so its length tells nothing either.
    options.Headers = {"Add-Padding: true"};
    // The requests' events are not waited for: their state is read as they run.
    wxEvtHandler unheard;
    OnlineLookUp lookUp;
    std::size_t done = 0;
    for (const auto& [prefix, suffixes] : question.ByPrefix) {
        HttpRequest request(&unheard, service.RangeUrl + wxString::FromAscii(prefix.c_str()),
                            options);
        request.Start();
        while (request.GetState() == HttpRequest::State::Idle ||
               request.GetState() == HttpRequest::State::Active) {
            // Asked about every 10 ms while a request runs, so a cancel takes effect in the middle
            // of it.
            if (progress && !progress(done, question.ByPrefix.size())) {
                lookUp.Outcome = OnlineLookUp::Status::Cancelled;
                lookUp.Findings.clear();
                return lookUp;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (request.GetState() != HttpRequest::State::Completed) {
            lookUp.Outcome = OnlineLookUp::Status::Failed;
            lookUp.Findings.clear();
            return lookUp;
        }
        AddRangeFindings(question, prefix, request.GetBody(), lookUp.Findings);
        ++done;
    }
    // Reports the full count at the end; the return value no longer matters. A question without
    // passwords gives progress(0, 0), so the callback must cope with a total of 0.
    if (progress) {
        progress(done, question.ByPrefix.size());
    }
    SortFindings(lookUp.Findings);
    return lookUp;
}

std::optional<std::vector<Finding>> FileFindings(
    const BreachQuestion& question, PwnedFile& file,
    const std::function<bool(std::size_t, std::size_t)>& progress)
{
    std::vector<Finding> findings;
    const std::size_t total = question.Hashes();
    std::size_t done = 0;
    for (const auto& [prefix, suffixes] : question.ByPrefix) {
        for (const auto& [suffix, sites] : suffixes) {
            // Called on every 50th hash: 120 hashes report 0, 50 and 100. nullopt means cancelled,
            // while an empty list means that nothing was found.
            if (progress && done % 50 == 0 && !progress(done, total)) {
                return std::nullopt;
            }
            if (const long long seen = file.Seen(prefix + suffix); seen > 0) {
                AddFinding(sites, seen, findings);
            }
            ++done;
        }
    }
    SortFindings(findings);
    return findings;
}
