#pragma once

#include "CopyTrust.h"
#include "DataFile.h"
#include "Loader.h"
#include "SaveResult.h"
#include "SealedFile.h"
#include "SnapshotMerge.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class WorkingDatabase;

// The bytes of a file as a digest: what the user agreed to merge, or refused.
using FileDigest = std::array<unsigned char, 32>;

// Why a changed file is merged only once the user says so.
enum class Consent {
    None,
    Unprotected,  // a classic copy in place of a sealed file: anybody could have written it
    Costly,       // sealed with costs above this file's: opening it takes longer
};

// What a save did. A file another computer wrote since it was last read is
// merged in first: Merged then holds what was written.
// Never WrittenBeside or NotAllowed: those are the save worker's.
struct SaveAnswer {
    SaveResult Status = SaveResult::Failed;
    wxString Reason;  // for Failed and CannotMerge; names no secret
    std::optional<DataFileSnapshot> Merged;
    MergeSummary Summary;
    Consent Asked = Consent::None;  // for NeedsConsent
    FileDigest Digest{};            // for NeedsConsent: of the file to agree to
    bool Unchanged = false;         // Written: the file already held it all, nothing was written
};

// The question asked before the next save changes to layout, as the
// untranslated English text that is the key of the translation catalogue.
const char* LayoutQuestion(DataFileLayout layout);

// A data file larger than this is refused before it is read: 9,999 login ids
// and sites of 9,999 characters a field could not reach it in any real use,
// and reading more would only freeze the program.
constexpr std::size_t MaxDataFileSize = 64 * 1024 * 1024;

// Why a data file cannot be used, as far as the session can tell.
enum class SessionProblem {
    None,
    Missing,        // no file there: a first start
    NotRegular,     // a folder, a FIFO, a device, or a link to one
    TooLarge,       // above MaxDataFileSize
    Unreadable,     // the system refused to read it
    Refused,        // read, but the loader refuses it: see Check()
    SealedUnknown,  // sealed, but damaged or written by a newer version
    WrongPassword,  // for a sealed file: or a damaged one
    NoMemory,       // the key derivation could not get its memory
    TooCostly,      // sealed with costs this computer cannot afford: refused before deriving
    Deferred,       // opening it needs a key derivation, and none may run now
};

// One data file, from opening to saving: tells its layout, unlocks it with the
// application password, judges it as the loader does, and writes it back in
// its layout. The window, the synchronisation, the portable copy and the
// command line all open files through it.
class DataSession {
public:
    explicit DataSession(wxString path = wxString());

    const wxString& Path() const { return FilePath; }

    // Reads the file. A classic file is deciphered and judged at once; of a
    // sealed one only the header is read, the rest waits for the password.
    SessionProblem Open();
    // Why Open or Unlock failed, in words that quote no content.
    const wxString& Reason() const { return ProblemText; }
    // What failed last, with that reason.
    SessionProblem Problem() const { return LastProblem; }

    // The layout of the file as it was read.
    DataFileLayout FileLayout() const { return ReadLayout; }
    // True once the records are known: after Open for a classic file, after
    // Unlock for a sealed one.
    bool HasContent() const { return ContentRead; }

    // Classic: compares with the password the file holds. Sealed: derives the
    // key, opens and judges the file; the password typed then stands as the
    // application password. Returns None, WrongPassword, Refused, NoMemory or
    // TooCostly.
    SessionProblem Unlock(const wxString& password);
    // The same for a sealed file, with its plaintext kept, not parsed: a
    // caller may read ahead in it (KeptText), also while ParseKept judges it
    // on another thread. ReleaseContent lets it go.
    SessionProblem UnlockKeepingText(const wxString& password);
    std::string_view KeptText() const { return Kept; }
    // What Unlock returns once the key is right: None or Refused.
    SessionProblem ParseKept();

    const ParsedDataFile& File() const { return Parsed; }
    ParsedDataFile& File() { return Parsed; }
    const LoadCheck& Check() const { return Checked; }
    // Works out what a later merge may need of the records read, if not done
    // yet (the window does it while its database fills), and frees them once
    // they are in the working database.
    void RememberWhatWasRead() { KnownBase(); }
    void ReleaseContent();

    // A first start: nothing read, and the file will be sealed.
    void StartNew();
    // The layout the next save writes; the file's own until changed.
    DataFileLayout SaveLayout() const { return WriteLayout; }
    void SetSaveLayout(DataFileLayout layout) { WriteLayout = layout; }

    // The file's bytes in the save layout. A sealed file is sealed under the
    // snapshot's application password: with the salt it was opened with while
    // that password is unchanged, with a fresh salt once it changes. Throws
    // DataFileError; the message names no secret.
    PlainBytes Encode(const DataFileSnapshot& snapshot);
    PlainBytes Encode(const DataFileSnapshot& frame, const SiteStream& sites);
    // Encode, then replace the file whole or not at all, without looking at
    // what the file holds now. Throws DataFileError.
    void Write(const DataFileSnapshot& snapshot);

    // Looks at the file again, merges in what another computer wrote there
    // since it was last read or written, then writes the snapshot, merged,
    // whole or not at all. A changed sealed file is opened with this
    // session's key or password, else with one of passwords.
    SaveAnswer Save(DataFileSnapshot snapshot, const std::vector<wxString>& passwords = {});
    // The records a save writes when they are not in a snapshot: the sites
    // go one by one from their source into the file text, and the whole is
    // taken only when another computer's save is to be merged.
    struct Source {
        std::function<DataFileSnapshot()> Frame;  // everything but the sites
        std::function<SiteStream()> Sites;
        std::function<DataFileSnapshot()> Whole;
    };
    SaveAnswer Save(const Source& ours, const std::vector<wxString>& passwords = {});
    // For a session that ends with its save (the command line): what it
    // writes is not kept in memory for a later merge, which never comes.
    void ForgetWrittenSites() { RemembersWrittenSites = false; }

    // Writes the snapshot beside the file, as "Clavorium.conflict-<host>-<UTC
    // time>.ini", never over anything; returns its path. Throws DataFileError.
    // A copy this run wrote before (over) is replaced rather than joined by another.
    wxString WriteConflictCopy(const DataFileSnapshot& snapshot, const wxString& over = {});

    // Opens a file another session has open: with that session's key where
    // the salt and costs agree, else with its password, else with one of
    // passwords. None, WrongPassword, Refused, NoMemory or TooCostly.
    SessionProblem UnlockLike(const DataSession& mine, const std::vector<wxString>& passwords = {});

    // Looks at the file again; when another computer wrote it since it was
    // last read or written, opens it and merges it into ours. The file then
    // counts as read. Nothing is written.
    struct ChangeCheck {
        enum class Result {
            Unchanged,
            Merged,
            NeedsPassword,
            CannotMerge,
            Failed,
            NeedsConsent,
            Deferred,  // it needs a key derivation, and mayDerive was false
        };
        Result Status = Result::Unchanged;
        wxString Reason;  // names no secret
        DataFileSnapshot Merged;
        MergeSummary Summary;
        bool SectionIgnored = false;  // its change moments did not parse
        Consent Asked = Consent::None;  // for NeedsConsent
        FileDigest Digest{};            // for NeedsConsent
    };
    ChangeCheck MergeChanges(const DataFileSnapshot& ours,
                             const std::vector<wxString>& passwords = {}, bool mayDerive = true);
    // Whether the file holds other bytes than were last read or written: a
    // quick look, before the work of taking a snapshot to merge.
    bool ChangedOnDisk() const;
    // The user's answer about a file MergeChanges or Save needs consent for:
    // agreed, those very bytes are merged; refused, they are written over by
    // the next save and nothing of them is taken.
    void AgreeToMerge(const FileDigest& digest);
    void RefuseToMerge(const FileDigest& digest);

    // Whether this copy, sealed, asks for more work to open than mine's own
    // costs: then it is opened only once AllowHigherCosts has been called.
    bool CostsAbove(const DataSession& mine) const;
    void AllowHigherCosts() { HigherCostsAllowed = true; }
    // Opens this copy only with a key already derived: where nobody may be
    // waiting on a derivation (the red box runs), the rest is Deferred.
    void DeriveNothing() { NoDerivation = true; }
    // Keeps the key that opened another copy of this file (a prompt opened it
    // to check its password): a later merge of that copy derives it no more.
    void RememberKeyOf(const DataSession& opened);

    // A file without change moments (theirs), read against what this session
    // read or wrote last, their common ancestor: a site that it held,
    // unchanged in ours since and missing from theirs, was deleted there; one
    // whose content is as it was is that same version, only used there.
    void ReadAgainstBase(const DataFileSnapshot& ours, DataFileSnapshot& theirs);

private:
    SessionProblem NoteProblem(SessionProblem problem, const wxString& reason);
    SessionProblem OpenBytes(PlainBytes bytes);
    enum class Parsing { Now, Later };
    SessionProblem UnlockSealed(const wxString& password, Parsing parsing);
    SessionProblem OpenWithKey(const SecretBytes& key, const SecretBytes& password,
                               Parsing parsing = Parsing::Now);
    void Remember(std::string_view bytes, const DataFileSnapshot* written);
    void RememberSites(const std::vector<SiteRecord>& sites, const std::vector<wxString>& loginIds);

    // The file as last read or written, and its sites then. Kept small: a
    // hundred thousand sites may be remembered for the whole run.
    struct BaseSite {
        std::string Version;  // UTF-8
        std::uint64_t Content = 0;
        std::string Id;                                      // UTF-8
        std::string Stamps;                                  // UTF-8, SiteFields::StampsText
        std::array<std::uint64_t, SiteFieldCount> Fields{};  // a digest of each
    };
    struct Base {
        std::unordered_map<std::uint64_t, BaseSite> Sites;  // by NameDigest
        std::unordered_set<wxString> LoginIds;
    };
    // A keyed digest of a site's folded name.
    static std::uint64_t NameDigest(const wxString& folded);
    static Base BaseOf(const std::vector<SiteRecord>& sites, const std::vector<wxString>& loginIds);
    static void AddToBase(Base& base, const SiteRecord& site);
    // Whether the file is still what was last read or written, or is gone.
    bool StillAsLastSeen() const;
    // The base, worked out now if it was left for later.
    const Base& KnownBase();
    // No base: nothing is then taken as deleted elsewhere.
    void ForgetBase();
    std::optional<FileDigest> LastHash;
    // The record text as last read or written: a save that would write the
    // same again, into a file still as last seen, writes nothing.
    std::optional<FileDigest> LastText;
    std::optional<FileDigest> EncodedText;  // of the last Encode
    bool EncodeRenewedHeader = false;       // the last Encode gave a new salt or costs
    // Whether writing bytes encoded now would change nothing on disk.
    bool WouldWriteTheSame(const PlainBytes& bytes) const;
    // Keyed digests of the passwords tried on this file and refused: each is
    // tried once.
    std::set<FileDigest> Tried;
    std::set<FileDigest> Agreed;
    std::set<FileDigest> Refused;
    bool HigherCostsAllowed = false;
    bool NoDerivation = false;
    // Keys of copies opened for this session, by their salt and costs.
    struct OtherKey {
        SealedHeader Header;
        SecretBytes Key;
        SecretBytes Password;
    };
    std::vector<OtherKey> OtherKeys;
    // The file's identity, size and time when LastHash was taken: equal, it
    // is the same file and need not be read again to tell.
    struct FileStamp {
        unsigned long long Device = 0, Inode = 0, Size = 0;
        long long Seconds = 0, Nanoseconds = 0;
        bool operator==(const FileStamp& o) const
        {
            return Device == o.Device && Inode == o.Inode && Size == o.Size &&
                   Seconds == o.Seconds && Nanoseconds == o.Nanoseconds;
        }
    };
    static std::optional<FileStamp> StampOf(const wxString& path);
    std::optional<FileStamp> LastStamp;
    bool RemembersWrittenSites = true;
    // Only a merge with a file without change moments reads the base, so the
    // records read are not worked into one until then, or until they are let go.
    Base Remembered;
    bool BaseIsParsed = false;  // the base is Parsed, not worked out yet

    wxString FilePath;
    wxString ProblemText;
    SessionProblem LastProblem = SessionProblem::None;
    DataFileLayout ReadLayout = DataFileLayout::Sealed;
    DataFileLayout WriteLayout = DataFileLayout::Sealed;
    bool ContentRead = false;
    PlainBytes SealedBytes;  // a sealed file as read, until unlocked
    PlainBytes Kept;         // its plaintext, from UnlockKeepingText to ReleaseContent
    SealedHeader Header;
    ParsedDataFile Parsed;
    LoadCheck Checked;
    // The key of the last sealing or unlock, and the password it came from.
    std::optional<SecretBytes> Key;
    SecretBytes KeyPassword;
};
