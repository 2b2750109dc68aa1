#pragma once

#include "CheckUp.h"

#include <wx/string.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Passwords known from breaches, looked up by the SHA-1 of each: online by the
// first five hexadecimal characters of it only (k-anonymity), or in a
// downloaded file of sorted hashes with their counts.

// The upper-case hexadecimal SHA-1 of the password's UTF-8 bytes.
std::string PasswordSha1(const wxString& password);

// The passwords of the sites, each once, by hash: what a look-up asks for.
struct BreachQuestion {
    // Hash prefix (5 characters) to the hash suffixes under it and their sites.
    std::map<std::string, std::map<std::string, std::vector<wxString>>> ByPrefix;
    std::size_t Hashes() const;
};
BreachQuestion AskAbout(const std::vector<CheckedSite>& sites);

// How often the hash suffix appears in the body of a range answer
// ("SUFFIX:COUNT" lines; padding lines count 0); 0 when absent.
long long SeenInRange(const std::string& body, const std::string& suffix);

// The Breached findings of the sites under prefix, from its range answer.
void AddRangeFindings(const BreachQuestion& question, const std::string& prefix,
                      const std::string& body, std::vector<Finding>& findings);

// Where the online look-up asks: the range address the hash prefix is appended
// to (empty: no online look-up), and the authorities it trusts.
struct BreachService {
    wxString RangeUrl;
    wxString TrustStoreFile;  // empty: the system's
    static BreachService Built();
};

struct OnlineLookUp {
    enum class Status { Done, Cancelled, Failed };
    Status Outcome = Status::Done;
    std::vector<Finding> Findings;  // the Breached ones, when done
};

// Asks the range service once per prefix of the question, one request after
// the other, with the padding header; nothing but the prefixes leaves. progress
// gets the prefixes done and their total, often, and may cancel by returning false.
OnlineLookUp LookUpOnline(const BreachQuestion& question, const BreachService& service,
                          const std::function<bool(std::size_t, std::size_t)>& progress = {});

// A downloaded file of "HASH:COUNT" lines sorted by hash, searched by seeking,
// never read whole.
class PwnedFile {
public:
    explicit PwnedFile(const wxString& path);
    bool IsOpen() const { return Opened; }
    // How often the (upper-case, 40 character) hash was seen; 0 when absent.
    long long Seen(const std::string& hash);

private:
    // The line starting at or after offset, where it starts and the offset after
    // it; false at the end.
    bool LineAt(std::uint64_t offset, std::string& line, std::uint64_t& start, std::uint64_t& next);

    std::ifstream In;
    std::uint64_t Size = 0;
    bool Opened = false;
};

// Looks every hash of the question up in the file; the Breached findings.
// progress gets the hashes done and their total and may cancel by returning false;
// nothing is returned then.
std::optional<std::vector<Finding>> FileFindings(
    const BreachQuestion& question, PwnedFile& file,
    const std::function<bool(std::size_t, std::size_t)>& progress = {});
