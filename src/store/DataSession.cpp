/*
 * Holds one data file across a run: reads it, unlocks it, merges in what other computers wrote,
 * and writes it back. OpenBytes parses a classic file at once but keeps a sealed one in
 * SealedBytes until UnlockSealed or UnlockLike finds a key that OpenWithKey can use. LastHash,
 * LastStamp and LastText describe the file as last seen, and every check for a foreign write
 * compares against them. The base, either Parsed or the digests in Remembered, tells a merge what
 * both sides started from. Save merges, encodes in WriteLayout and renames a temporary into place
 * only while the file is still the one last seen.
 */
#include "DataSession.h"

#include "SiteFields.h"

#include "Blowfish.h"
#include "ConflictCopies.h"
#include "Moments.h"
#include "NameFolding.h"
#include "PrivateFiles.h"
#include "RegularFile.h"

#include <sodium.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Built on the first call and kept for the process, so that OpenBytes and Encode work with one and
// the same context.
const BlowfishContext& ClassicCipher()
{
    static const BlowfishContext context = [] {
        BlowfishContext c{};
        BlowfishInit(c, 0, 0);
        return c;
    }();
    return context;
}

FileDigest HashOf(std::string_view bytes)
{
    std::array<unsigned char, 32> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                       0);
    return hash;
}

// A password tried on a file, as it is remembered: keyed for this run, so the
// digest tells nothing outside it.
FileDigest PasswordDigest(std::string_view utf8)
{
    // Drawn once per process: with a new key on each call, the same password would get another
    // digest and Tried would never find it.
    static const auto key = [] {
        std::array<unsigned char, crypto_generichash_KEYBYTES> k{};
        randombytes_buf(k.data(), k.size());
        return k;
    }();
    FileDigest digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), key.data(),
                       key.size());
    return digest;
}

// Digests compared only within this run: the text is hashed as it is held,
// with no conversion (and no copy of the password) on the way, keyed for the
// run so that another computer's values cannot be chosen to collide.
const std::array<unsigned char, crypto_shorthash_KEYBYTES>& RunHashKey()
{
    // Must stay the same while the process runs: digests kept in Remembered are compared with ones
    // worked out at a much later merge.
    static const auto key = [] {
        std::array<unsigned char, crypto_shorthash_KEYBYTES> k{};
        randombytes_buf(k.data(), k.size());
        return k;
    }();
    return key;
}

// The hash is 8 bytes long and fills the integer exactly. Its byte order does not matter, since
// the values are only compared with others made here.
std::uint64_t ShortDigest(const void* bytes, std::size_t size)
{
    std::uint64_t digest = 0;
    crypto_shorthash(reinterpret_cast<unsigned char*>(&digest),
                     static_cast<const unsigned char*>(bytes), size, RunHashKey().data());
    return digest;
}

using FieldDigests = std::array<std::uint64_t, SiteFieldCount>;

// Entry i belongs to kSiteFields[i], the same index ReadAgainstBase uses for a site's Stamps, so
// the two must keep one order. An empty field gets a digest too, that of zero bytes.
FieldDigests DigestsOf(const SiteRecord& site)
{
    FieldDigests digests{};
    for (std::size_t i = 0; i < SiteFieldCount; ++i) {
        const wxString& field = site.Field(kSiteFields[i]);
        digests[i] = ShortDigest(field.wx_str(), field.length() * sizeof(wxStringCharType));
    }
    return digests;
}

// What a site holds that a person changes, its fields all together: equal
// digests, equal content.
std::uint64_t ContentDigest(const FieldDigests& fields)
{
    // The field digests lie side by side, 8 bytes each, so their order counts: two values swapped
    // between fields give another result.
    return ShortDigest(fields.data(), sizeof fields);
}

// A day is 86400000 milliseconds, so an offset of -2 gives the moment 172800000 milliseconds
// before now.
wxString NowMoment(std::int64_t offsetDays = 0)
{
    return Moments::FromMilliseconds(Moments::NowMilliseconds() + offsetDays * 86400000);
}

}  // namespace

// The layout passed is the one to change to. wxTRANSLATE only marks the text for the catalogue and
// returns it untranslated, so the caller has to look up the translation before showing it.
const char* LayoutQuestion(DataFileLayout layout)
{
    if (layout == DataFileLayout::Sealed) {
        return wxTRANSLATE(
            "Protect the data file with the application password?\n\nFrom the next save on, "
            "Clavorium.ini opens only with its application password, in this version of "
            "Clavorium or a later one; older versions cannot open it. Copies already written in "
            "the classic layout (a mobile version, a reference folder, a backup) stay readable by "
            "anyone who has the program.");
    }
    return wxTRANSLATE(
        "Stop protecting the data file with the application password?\n\nFrom the next save on, "
        "Clavorium.ini is written in the classic layout: older versions of Clavorium can open it, "
        "and so can anyone who has a copy of the program, without the password.");
}

DataSession::DataSession(wxString path) : FilePath(std::move(path)) {}

// Hands the problem back so that a caller can note and return it in one statement. Success does
// not clear what was noted; only Open does. Some results, such as a missing file or a wrong
// password on a classic file, are returned without passing through here.
SessionProblem DataSession::NoteProblem(SessionProblem problem, const wxString& reason)
{
    ProblemText = reason;
    LastProblem = problem;
    return problem;
}

// Resets the key, the passwords tried, the parsed records and the base before it reads, then
// leaves the rest to OpenBytes. Agreed and Refused are kept: they are tied to digests of file
// contents, not to one opening.
SessionProblem DataSession::Open()
{
    // Nothing of an earlier file may seal or open this one.
    ForgetBase();
    ContentRead = false;
    SealedBytes.clear();
    Header = SealedHeader();
    Key.reset();
    KeyPassword.Clear();
    Tried.clear();
    OtherKeys.clear();
    LastText.reset();
    Kept = PlainBytes();
    Parsed = ParsedDataFile();
    Checked = LoadCheck();
    ProblemText.clear();
    LastProblem = SessionProblem::None;

    FileBytes file = ReadRegularFile(FilePath, MaxDataFileSize, OpeningOf(FilePath));
    switch (file.Kind) {
        case FileBytes::Failure::None:
            break;
        case FileBytes::Failure::Missing: {
            struct stat link {};
            // A link that leads nowhere is no first start: a save would write through it.
            if (lstat(FilePath.fn_str(), &link) == 0) {
                return NoteProblem(SessionProblem::NotRegular, "a link that leads to no file");
            }
            return SessionProblem::Missing;
        }
        case FileBytes::Failure::NotRegular:
            return NoteProblem(SessionProblem::NotRegular, "not a regular file");
        case FileBytes::Failure::TooLarge:
            return NoteProblem(SessionProblem::TooLarge, "larger than any data file can be");
        case FileBytes::Failure::System:
            return NoteProblem(SessionProblem::Unreadable, wxString::FromUTF8(file.Problem));
    }
    return OpenBytes(std::move(file.Bytes));
}

// Takes bytes already read, so that MergeChanges can run a second session over a copy it has
// hashed itself. For a sealed file, None means only that the header could be read: ContentRead
// stays false until a password opens it.
SessionProblem DataSession::OpenBytes(PlainBytes bytes)
{
    // Comes first because both layouts move the bytes away further down. No snapshot is passed, so
    // the base is left as it is here.
    Remember(bytes, nullptr);
    LastText.reset();
    if (IsSealedFile(bytes)) {
        // A save keeps the layout the file was read in until something sets WriteLayout otherwise,
        // for instance a merge.
        ReadLayout = WriteLayout = DataFileLayout::Sealed;
        SealedHeader header;
        if (ReadSealedHeader(bytes, header) != SealedHeaderProblem::None) {
            return NoteProblem(SessionProblem::SealedUnknown,
                               "the file is damaged or was written by a newer version");
        }
        Header = header;
        SealedBytes = std::move(bytes);
        return SessionProblem::None;
    }
    ReadLayout = WriteLayout = DataFileLayout::Classic;
    ForgetBase();
    LastText.reset();
    Parsed = ParseDataFileText(DecipherDataFile(std::move(bytes), ClassicCipher()));
    Checked = CheckLoad(Parsed);
    // Set even when the load check refuses the file: MergeChanges can still merge a classic file
    // that holds two sites of one name.
    ContentRead = true;
    // The parsed records stand in for the base; KnownBase turns them into digests only when one is
    // needed.
    BaseIsParsed = true;
    if (!Checked.Loadable()) {
        return NoteProblem(SessionProblem::Refused, Parsed.Reason);
    }
    return SessionProblem::None;
}

SessionProblem DataSession::Unlock(const wxString& password)
{
    return UnlockSealed(password, Parsing::Now);
}

// Leaves the plaintext in Kept instead of parsing it. The key is then known, but ContentRead stays
// false until ParseKept has run. For a classic file it does the same as Unlock.
SessionProblem DataSession::UnlockKeepingText(const wxString& password)
{
    return UnlockSealed(password, Parsing::Later);
}

// Goes from the cheapest check to the dearest: a plain comparison when the content is already
// read, then the passwords refused before, then whether deriving is allowed and the memory
// suffices, and only then the derivation itself.
SessionProblem DataSession::UnlockSealed(const wxString& password, Parsing parsing)
{
    SecretBytes utf8 = Utf8Secret(password);
    if (ReadLayout == DataFileLayout::Classic) {
        if (!ContentRead || password != Parsed.Header.ApplicationPassword) {
            return SessionProblem::WrongPassword;
        }
        // What the user typed: the first try on a copy another computer sealed.
        KeyPassword = std::move(utf8);
        return Checked.Loadable() ? SessionProblem::None : SessionProblem::Refused;
    }
    // Already open: the password is compared with the one that opened the file, and nothing is
    // derived.
    if (ContentRead) {
        return KeyPassword.Equals(utf8.View()) ? SessionProblem::None
                                               : SessionProblem::WrongPassword;
    }
    // A derivation may take a minute: a password this file refused once is
    // not tried on it again.
    const FileDigest tried = PasswordDigest(utf8.View());
    if (Tried.count(tried) > 0) {
        return NoteProblem(SessionProblem::WrongPassword, "wrong password or damaged file");
    }
    // Comes after the look into Tried, so a password known to be wrong is reported as wrong and
    // not put off as Deferred.
    if (NoDerivation) {
        return NoteProblem(SessionProblem::Deferred, "opening it needs a key derivation");
    }
    if (!MemoryAllowsDerivation(Header, PhysicalMemoryBytes())) {
        return NoteProblem(SessionProblem::TooCostly,
                           "the file asks for more memory to open than this computer can spare");
    }
    std::optional<SecretBytes> key = DeriveSealedKey(utf8.View(), Header);
    if (!key) {
        return NoteProblem(SessionProblem::NoMemory, "not enough memory to derive the key");
    }
    const SessionProblem opened = OpenWithKey(*key, utf8, parsing);
    // Only a wrong password is remembered. After NoMemory the same password may be tried again,
    // since nothing was learnt about it.
    if (opened == SessionProblem::WrongPassword) {
        Tried.insert(tried);
    }
    return opened;
}

// Tries a key already derived. On failure the key, the password and SealedBytes stay as they were,
// so the next candidate can be tried on the same bytes.
SessionProblem DataSession::OpenWithKey(const SecretBytes& key, const SecretBytes& password,
                                        Parsing parsing)
{
    std::optional<PlainBytes> plaintext = OpenSealed(SealedBytes, Header, key);
    if (!plaintext) {
        return NoteProblem(SessionProblem::WrongPassword, "wrong password or damaged file");
    }
    // Key, KeyPassword and Header belong together: Encode seals under this key without deriving it
    // again as long as the password is the same.
    Key = key;
    KeyPassword = password;
    // Swapping with an empty buffer gives the sealed bytes up at once; from here on the plaintext
    // is what counts.
    PlainBytes().swap(SealedBytes);
    ForgetBase();
    Kept = std::move(*plaintext);
    if (parsing == Parsing::Later) {
        return SessionProblem::None;
    }
    const SessionProblem parsed = ParseKept();
    Kept = PlainBytes();
    return parsed;
}

// Reads Kept but does not empty it: OpenWithKey does so after an immediate parse, ReleaseContent
// after a later one.
SessionProblem DataSession::ParseKept()
{
    // The digest of the record text, not of the sealed file: WouldWriteTheSame compares it with
    // the text a save has just encoded.
    LastText = HashOf(Kept);
    Parsed = ParsePlaintext(Kept);
    // The password typed is the one the next save seals under, whatever the
    // records say: a file another program wrote may hold a different one.
    Parsed.Header.ApplicationPassword =
        wxString::FromUTF8(KeyPassword.View().data(), KeyPassword.View().size());
    Checked = CheckLoad(Parsed);
    ContentRead = true;
    BaseIsParsed = true;
    if (!Checked.Loadable()) {
        return NoteProblem(SessionProblem::Refused, Parsed.Reason);
    }
    return SessionProblem::None;
}

// Tries what costs nothing first: the key of mine, then those it remembered from other copies,
// then passwords that need a derivation each. The first result other than WrongPassword ends the
// search, so a copy that opens but is refused is not tried further.
SessionProblem DataSession::UnlockLike(const DataSession& mine,
                                       const std::vector<wxString>& passwords)
{
    // A classic file, or one already open, needs no password here; only the load check decides.
    if (ReadLayout == DataFileLayout::Classic || ContentRead) {
        return Checked.Loadable() ? SessionProblem::None : SessionProblem::Refused;
    }
    // Saved by another computer that opened the same file: the same salt and
    // costs, so the key this session holds opens it without a new derivation.
    if (mine.Key && mine.Header.Salt == Header.Salt && mine.Header.OpsLimit == Header.OpsLimit &&
        mine.Header.MemLimitKiB == Header.MemLimitKiB) {
        const SessionProblem opened = OpenWithKey(*mine.Key, mine.KeyPassword);
        if (opened != SessionProblem::WrongPassword) {
            return opened;
        }
        // Its password would derive that same key again.
        Tried.insert(PasswordDigest(mine.KeyPassword.View()));
    }
    for (const OtherKey& known : mine.OtherKeys) {
        if (known.Header.Salt == Header.Salt && known.Header.OpsLimit == Header.OpsLimit &&
            known.Header.MemLimitKiB == Header.MemLimitKiB) {
            const SessionProblem opened = OpenWithKey(known.Key, known.Password);
            if (opened != SessionProblem::WrongPassword) {
                return opened;
            }
            Tried.insert(PasswordDigest(known.Password.View()));
        }
    }
    // Stands after the known keys, which open a copy without any derivation however high its
    // costs, and before the passwords, each of which would have to pay them.
    if (CostsAbove(mine) && !HigherCostsAllowed) {
        return NoteProblem(SessionProblem::TooCostly,
                           "the copy asks for more work to open than the file");
    }
    if (!mine.KeyPassword.Empty()) {
        const SessionProblem opened =
            Unlock(wxString::FromUTF8(mine.KeyPassword.View().data(), mine.KeyPassword.Size()));
        if (opened != SessionProblem::WrongPassword) {
            return opened;
        }
    }
    for (const auto& password : passwords) {
        const SessionProblem opened = Unlock(password);
        if (opened != SessionProblem::WrongPassword) {
            return opened;
        }
    }
    // Reached when no key or password fitted, and also when there was none to try.
    return SessionProblem::WrongPassword;
}

// Records the file as it now stands at FilePath. With a snapshot, the base becomes its sites, or
// is dropped when RemembersWrittenSites is off. Without one the base is untouched, and the caller
// has to see to it, as OpenBytes and the streaming Save do.
void DataSession::Remember(std::string_view bytes, const DataFileSnapshot* written)
{
    LastHash = HashOf(bytes);
    LastStamp = StampOf(FilePath);
    if (written != nullptr && RemembersWrittenSites) {
        RememberSites(written->Sites, written->LoginIds);
    } else if (written != nullptr) {
        ForgetBase();
    }
}

DataSession::Base DataSession::BaseOf(const std::vector<SiteRecord>& sites,
                                      const std::vector<wxString>& loginIds)
{
    Base base;
    base.Sites.reserve(sites.size());
    for (const auto& site : sites) {
        AddToBase(base, site);
    }
    base.LoginIds = std::unordered_set<wxString>(loginIds.begin(), loginIds.end());
    return base;
}

// A nameless site is left out, as there would be nothing to find it by. Names that fold alike
// share one entry, where the later site replaces the earlier.
void DataSession::AddToBase(Base& base, const SiteRecord& site)
{
    if (!site.WebSite.empty()) {
        BaseSite& kept = base.Sites[NameDigest(FoldName(site.WebSite))];
        const FieldDigests fields = DigestsOf(site);
        // Field values are kept only as digests, so the base can tell that a password changed
        // without holding the password.
        kept = {site.Version.utf8_string(), ContentDigest(fields), site.Id.utf8_string(),
                SiteFields::StampsText(site).utf8_string(), fields};
    }
}

std::uint64_t DataSession::NameDigest(const wxString& folded)
{
    // Keyed for this run: names another computer chose cannot be made to collide.
    return ShortDigest(folded.wx_str(), folded.length() * sizeof(wxStringCharType));
}

void DataSession::RememberSites(const std::vector<SiteRecord>& sites,
                                const std::vector<wxString>& loginIds)
{
    // Also clears BaseIsParsed; left set, it would make the next KnownBase replace these sites
    // with the older ones in Parsed.
    ForgetBase();
    Remembered = BaseOf(sites, loginIds);
}

// Swapping with empty containers gives their memory back, which clear() need not do for the hash
// buckets.
void DataSession::ForgetBase()
{
    BaseIsParsed = false;
    Base().Sites.swap(Remembered.Sites);
    Base().LoginIds.swap(Remembered.LoginIds);
}

// Digests the parsed records once, on first need, and returns the result from then on.
// ReleaseContent and StartNew call it just for that effect, before they drop the records.
const DataSession::Base& DataSession::KnownBase()
{
    if (BaseIsParsed) {
        Remembered = BaseOf(Parsed.Sites, Parsed.Header.LoginIds);
        BaseIsParsed = false;
    }
    return Remembered;
}

// Rebuilds what a copy without a readable change section cannot say, by comparing it with the
// base. Sites known there get back their id and the stamps of unchanged fields. A site or login id
// that the base knows and the copy lacks is entered as deleted there.
void DataSession::ReadAgainstBase(const DataFileSnapshot& ours, DataFileSnapshot& theirs)
{
    const Base& known = KnownBase();
    std::unordered_set<wxString> present;
    for (auto& site : theirs.Sites) {
        const wxString key = FoldName(site.WebSite);
        present.insert(key);
        const auto base = known.Sites.find(NameDigest(key));
        // Not in the base, so new there as far as this run knows: its stamps and version stay as
        // they were read.
        if (base == known.Sites.end()) {
            continue;
        }
        // The same site; a field as it was is that same value, dated as it was.
        SiteRecord before;
        SiteFields::ReadStamps(wxString::FromUTF8(base->second.Stamps), before);
        site.Id = wxString::FromUTF8(base->second.Id);
        const FieldDigests fields = DigestsOf(site);
        // Field by field: if only one field differs from the base, that one keeps the stamp read
        // from the copy and the others get their old stamps back. In a merge they then do not pass
        // for changes.
        for (std::size_t i = 0; i < SiteFieldCount; ++i) {
            if (base->second.Fields[i] == fields[i]) {
                site.Stamps[i] = before.Stamps[i];
            }
        }
        if (base->second.Content == ContentDigest(fields)) {
            // Only used there, if touched at all: its stamp moved, not its content.
            site.Version = wxString::FromUTF8(base->second.Version);
        }
    }
    for (const auto& site : ours.Sites) {
        const wxString key = FoldName(site.WebSite);
        const auto base = known.Sites.find(NameDigest(key));
        // Counts as a deletion only if our site still has the version of the base. One changed
        // here since then gets no deletion, so our change is not lost to its absence there.
        if (base != known.Sites.end() && base->second.Version == site.Version.utf8_string() &&
            present.count(key) == 0) {
            // Dated from the site's own latest change and not by this computer's clock. When no
            // such moment can be formed, no deletion is entered.
            const wxString moment = Moments::Next(SiteVersion::LatestIn(site.Version));
            if (!moment.empty()) {
                Deletion removed{key, moment, site.AccessCount, site.TimeStamp, site.Version};
                removed.Id = site.Id;
                removed.Content = {site};
                theirs.SiteDeletions.push_back(std::move(removed));
            }
        }
    }
    std::sort(theirs.SiteDeletions.begin(), theirs.SiteDeletions.end(),
              [](const Deletion& a, const Deletion& b) { return a.Name < b.Name; });
    const std::unordered_set<wxString> ids(theirs.LoginIds.begin(), theirs.LoginIds.end());
    // LoginIdMoments may be shorter than LoginIds; an id without a moment of its own has its
    // deletion dated now. An id of ours that the base does not know was added here and is not
    // taken as deleted.
    for (std::size_t i = 0; i < ours.LoginIds.size(); ++i) {
        const wxString& id = ours.LoginIds[i];
        const wxString added = i < ours.LoginIdMoments.size() ? ours.LoginIdMoments[i] : wxString();
        if (known.LoginIds.count(id) > 0 && ids.count(id) == 0) {
            theirs.LoginIdDeletions.push_back(
                {id, added.empty() ? NowMoment() : Moments::Next(added), 0, wxString()});
        }
    }
    std::sort(theirs.LoginIdDeletions.begin(), theirs.LoginIdDeletions.end(),
              [](const Deletion& a, const Deletion& b) { return a.Name < b.Name; });
}

// Follows links, so the stamp is that of the file they lead to. Device and inode are part of it: a
// file replaced by a rename shows up even when its size and time are the same.
std::optional<DataSession::FileStamp> DataSession::StampOf(const wxString& path)
{
    struct stat info {};
    if (stat(path.fn_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileStamp{
        static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
        static_cast<unsigned long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
        static_cast<long long>(info.st_mtim.tv_nsec)};
}

// Compares stamps first and reads the file only when they differ. A file merely touched has a new
// time but the same hash, and so counts as unchanged. One that cannot be read, or was never seen
// before, counts as changed.
bool DataSession::ChangedOnDisk() const
{
    // LastStamp itself must be set: otherwise two stamps that could not be taken would compare
    // equal and pass for an unchanged file.
    if (LastHash && LastStamp && StampOf(FilePath) == LastStamp) {
        return false;
    }
    const FileBytes file = ReadRegularFile(FilePath, MaxDataFileSize, OpeningOf(FilePath));
    if (file.Kind == FileBytes::Failure::Missing) {
        return false;  // gone: the next save puts it back
    }
    return !file.Ok() || !LastHash || *LastHash != HashOf(file.Bytes);
}

// Opens the copy on disk in a session of its own and merges it into ours; the result goes back in
// the check, and nothing is written. What this session knows of the file moves on only when the
// copy was refused earlier or has been merged. With the other answers it stays, so the call can be
// repeated once the user has agreed or given a password.
DataSession::ChangeCheck DataSession::MergeChanges(const DataFileSnapshot& ours,
                                                   const std::vector<wxString>& passwords,
                                                   bool mayDerive)
{
    ChangeCheck check;
    FileBytes file = ReadRegularFile(FilePath, MaxDataFileSize, OpeningOf(FilePath));
    if (file.Kind == FileBytes::Failure::Missing) {
        return check;  // gone: the save puts ours back
    }
    if (!file.Ok()) {
        // A folder or a device where the file goes is no other computer's save:
        // nothing is written there, nor beside it.
        const bool tooLarge = file.Kind == FileBytes::Failure::TooLarge;
        check.Status = tooLarge ? ChangeCheck::Result::CannotMerge : ChangeCheck::Result::Failed;
        check.Reason = file.Kind == FileBytes::Failure::System ? wxString::FromUTF8(file.Problem)
                       : tooLarge ? wxString("larger than any data file can be")
                                  : wxString("the data file is not a regular file");
        return check;
    }
    const FileDigest digest = HashOf(file.Bytes);
    if (LastHash && *LastHash == digest) {
        return check;
    }
    if (Refused.count(digest) > 0) {
        // The user would not have it: the next save writes over it.
        LastHash = digest;
        LastStamp = StampOf(FilePath);
        // The text last seen is no longer the one on disk. If it were kept, WouldWriteTheSame
        // could match it and skip the write that should replace the refused copy.
        LastText.reset();
        return check;
    }
    DataSession other(FilePath);
    SessionProblem opened = other.OpenBytes(std::move(file.Bytes));
    // Consent holds for exactly these bytes: once the file is written again its digest differs,
    // and the question is put anew.
    const bool agreed = Agreed.count(digest) > 0;
    Consent needed = Consent::None;
    // A classic file is read whole by Open, and may be merged though refused
    // (two sites of one name): asked about either way.
    const bool read = opened == SessionProblem::None || other.HasContent();
    if (read && !MergesWithoutAsking(WriteLayout, other.FileLayout())) {
        needed = Consent::Unprotected;
    } else if (opened == SessionProblem::None && !other.HasContent() && other.CostsAbove(*this)) {
        needed = Consent::Costly;
        // Takes effect only with consent: without it the function returns just below and this
        // session is dropped.
        other.AllowHigherCosts();
    }
    if (needed != Consent::None && !agreed) {
        check.Status = ChangeCheck::Result::NeedsConsent;
        check.Asked = needed;
        check.Digest = digest;
        return check;
    }
    // Keys already known may still open the copy; only a password that would need a derivation
    // ends in Deferred.
    if (!mayDerive) {
        other.DeriveNothing();
    }
    if (opened == SessionProblem::None) {
        opened = other.UnlockLike(*this, passwords);
    }
    if (opened == SessionProblem::Deferred) {
        check.Status = ChangeCheck::Result::Deferred;
        return check;
    }
    if (opened == SessionProblem::WrongPassword) {
        check.Status = ChangeCheck::Result::NeedsPassword;
        return check;
    }
    // Two sites of one name do not stop a merge: it keeps the later.
    const bool readable = opened == SessionProblem::None ||
                          (opened == SessionProblem::Refused && other.HasContent() &&
                           other.Parsed.Verdict == DataFileVerdict::Ok);
    if (!readable) {
        check.Status = opened == SessionProblem::NoMemory ? ChangeCheck::Result::Failed
                                                          : ChangeCheck::Result::CannotMerge;
        check.Reason =
            other.Reason().empty() ? wxString("the file cannot be read") : other.Reason();
        return check;
    }
    // Read now, because the next statement moves other.Parsed away.
    const ChangesState changes = other.Parsed.Changes;
    // Taken, not copied: the copy's records are not read again.
    DataFileSnapshot theirs = SnapshotOf(std::move(other.Parsed));
    check.SectionIgnored = changes == ChangesState::Unreadable;
    // Holds for a section that is absent as well as for one that is damaged.
    if (changes != ChangesState::Read) {
        ReadAgainstBase(ours, theirs);
    }
    KeepOnlyWhatMayBeTaken(ours, WriteLayout, theirs, other.FileLayout());
    const Admission admitted = Admit(ours, theirs, Moments::NowMilliseconds());
    // The file as read is the next merge's base: worked out before its sites
    // go into the result.
    Base seen = BaseOf(theirs.Sites, theirs.LoginIds);
    check.Merged = MergeSnapshots(ours, std::move(theirs));
    // Nothing of a merge that no file could hold is taken in: the copy stays as it is.
    if (const wxString why = WhyNotWritable(check.Merged); !why.empty()) {
        check.Status = ChangeCheck::Result::CannotMerge;
        check.Reason = "the merge could not be saved: " + why;
        check.Merged = DataFileSnapshot();
        return check;
    }
    check.Summary = Summarise(ours, check.Merged);
    // Filled in after Summarise, whose result replaces the whole summary.
    check.Summary.WrongClocks = admitted.WrongClocks;
    check.Status = ChangeCheck::Result::Merged;
    // Must come before LastText is chosen below, which compares the copy's layout with the new
    // WriteLayout.
    WriteLayout = MergedLayout(WriteLayout, other.FileLayout());
    // The copy just merged is now the one last seen, so StillAsLastSeen lets the merged result be
    // written over it.
    LastHash = other.LastHash;
    LastStamp = other.LastStamp;
    // Only what was read as it stands can be the same as what a save writes.
    LastText = other.FileLayout() == WriteLayout ? other.LastText : std::nullopt;
    ForgetBase();
    Remembered = std::move(seen);
    return check;
}

// Each round merges what is on disk, encodes, and writes only if nobody wrote in between. If
// another computer saves during the first encoding, the write is called off and the second round
// merges that save into the already merged snapshot. Any answer that needs the user returns before
// anything is written.
SaveAnswer DataSession::Save(DataFileSnapshot snapshot, const std::vector<wxString>& passwords)
{
    SaveAnswer answer;
    std::optional<DataFileSnapshot> before;  // ours, before the first merge
    std::vector<wxString> wrongClocks;
    for (int round = 0; round < 5; ++round) {
        ChangeCheck check = MergeChanges(snapshot, passwords);
        switch (check.Status) {
            case ChangeCheck::Result::Unchanged:
                break;
            case ChangeCheck::Result::Merged:
                // Kept from the first merge only, so that the summary at the end covers the
                // changes of all rounds together.
                if (!before) {
                    before = snapshot;
                }
                snapshot = std::move(check.Merged);
                wrongClocks.insert(wrongClocks.end(), check.Summary.WrongClocks.begin(),
                                   check.Summary.WrongClocks.end());
                break;
            case ChangeCheck::Result::NeedsPassword:
                answer.Status = SaveResult::NeedsPassword;
                return answer;
            case ChangeCheck::Result::CannotMerge:
                answer.Status = SaveResult::CannotMerge;
                answer.Reason = check.Reason;
                return answer;
            case ChangeCheck::Result::NeedsConsent:
                answer.Status = SaveResult::NeedsConsent;
                answer.Asked = check.Asked;
                answer.Digest = check.Digest;
                return answer;
            case ChangeCheck::Result::Failed:
            case ChangeCheck::Result::Deferred:  // never: a save may derive
                answer.Reason = check.Reason;
                return answer;
        }
        AgeDeletions(snapshot, Moments::NowMilliseconds());
        const PlainBytes bytes = Encode(snapshot);
        // Needs the Encode just above, which sets EncodedText. The comparison of digests comes
        // first, as StillAsLastSeen has to read the whole file again.
        if (WouldWriteTheSame(bytes) && StillAsLastSeen()) {
            // Two computers that merged each other's saves settle here: a
            // write would only make the other merge again.
            answer.Unchanged = true;
            if (RemembersWrittenSites) {
                RememberSites(snapshot.Sites, snapshot.LoginIds);
            }
        } else {
            const bool written =
                WriteFileAtomically(FilePath, bytes, [this] { return StillAsLastSeen(); });
            if (!written) {
                continue;  // written again meanwhile: merge that too
            }
            // After the rename, so that the stamp is taken from the new file.
            Remember(bytes, &snapshot);
            LastText = EncodedText;
        }
        answer.Status = SaveResult::Written;
        // Merged is filled only when a merge took place; otherwise the caller's own records are
        // what was written.
        if (before) {
            answer.Summary = Summarise(*before, snapshot);
            answer.Summary.WrongClocks = std::move(wrongClocks);
            answer.Merged = std::move(snapshot);
        }
        return answer;
    }
    answer.Reason = "the data file kept changing while it was saved";
    return answer;
}

// Writes from a stream, so the whole set of sites need not be held, as long as the file is the one
// last seen. As soon as there is something to merge it asks for the whole snapshot and hands over
// to the other Save.
SaveAnswer DataSession::Save(const Source& ours, const std::vector<wxString>& passwords)
{
    if (ChangedOnDisk()) {
        return Save(ours.Whole(), passwords);
    }
    DataFileSnapshot frame = ours.Frame();
    AgeDeletions(frame, Moments::NowMilliseconds());
    const SiteStream sites = ours.Sites();
    // What is written is remembered on the way, for a later merge.
    std::optional<Base> written;
    SiteStream seen = sites;
    if (RemembersWrittenSites) {
        written.emplace();
        written->Sites.reserve(sites.Count);
        // Passes each site on unchanged and notes it in the base on the way. The captured locals
        // outlive the Encode call that runs this, and a second pass over the stream would only set
        // the same entries again.
        seen.ForEach = [&sites, &written](const SiteStream::Each& each) {
            sites.ForEach([&](const SiteRecord& site) {
                AddToBase(*written, site);
                each(site);
            });
        };
    }
    const PlainBytes bytes = Encode(frame, seen);
    const bool same = WouldWriteTheSame(bytes) && StillAsLastSeen();
    // The digests gathered so far are dropped with this call when the write is called off: they
    // describe a file that never came to be.
    if (!same && !WriteFileAtomically(FilePath, bytes, [this] { return StillAsLastSeen(); })) {
        return Save(ours.Whole(), passwords);  // written meanwhile: merge that
    }
    if (!same) {
        // No snapshot is given, since the base comes from what the stream passed on.
        Remember(bytes, nullptr);
        LastText = EncodedText;
    }
    ForgetBase();
    if (written) {
        // The stream carries sites only; the login ids come from the frame.
        written->LoginIds =
            std::unordered_set<wxString>(frame.LoginIds.begin(), frame.LoginIds.end());
        Remembered = std::move(*written);
    }
    SaveAnswer answer;
    answer.Status = SaveResult::Written;
    answer.Unchanged = same;
    return answer;
}

// Only meaningful after Encode. A sealed file is judged by its record text, and never counts as
// the same once Encode has renewed the header: the text may be equal while the salt, the costs or
// the password are new and have to reach the disk.
bool DataSession::WouldWriteTheSame(const PlainBytes& bytes) const
{
    if (!LastHash) {
        return false;
    }
    if (WriteLayout == DataFileLayout::Classic) {
        return *LastHash == HashOf(bytes);  // the classic cipher gives the same bytes again
    }
    return LastText && EncodedText && *LastText == *EncodedText && !EncodeRenewedHeader;
}

// Gives UnlockLike a key for further copies with the same salt and costs, without another
// derivation. A classic file has none to offer.
void DataSession::RememberKeyOf(const DataSession& opened)
{
    if (opened.Key && opened.ReadLayout == DataFileLayout::Sealed) {
        OtherKeys.push_back({opened.Header, *opened.Key, opened.KeyPassword});
    }
}

void DataSession::AgreeToMerge(const FileDigest& digest)
{
    Agreed.insert(digest);
}

// MergeChanges then takes these bytes as seen without merging them, and the next save replaces
// them.
void DataSession::RefuseToMerge(const FileDigest& digest)
{
    Refused.insert(digest);
}

bool DataSession::CostsAbove(const DataSession& mine) const
{
    if (ReadLayout != DataFileLayout::Sealed) {
        return false;
    }
    // A classic file costs nothing to open; what this version writes is then the measure.
    const SealedHeader measure =
        mine.ReadLayout == DataFileLayout::Sealed ? mine.Header : SealedHeader();
    // One cost above the measure is enough. The measure is the higher of the file's own and this
    // program's: were those 4 and 3, a copy asking for 4 would pass and one asking for 5 would
    // not.
    return Header.OpsLimit > std::max(measure.OpsLimit, Sealed::OpsLimit) ||
           Header.MemLimitKiB > std::max(measure.MemLimitKiB, Sealed::MemLimitKiB);
}

// Reads and hashes the file every time instead of relying on its stamp, as it is the last check
// before a rename. A missing file may be written. A file that is there though none was ever seen
// may not, nor may one that cannot be read.
bool DataSession::StillAsLastSeen() const
{
    const FileBytes now = ReadRegularFile(FilePath, MaxDataFileSize, OpeningOf(FilePath));
    if (now.Kind == FileBytes::Failure::Missing) {
        return true;
    }
    return now.Ok() && LastHash && *LastHash == HashOf(now.Bytes);
}

// Writes the snapshot beside the data file and returns the path. A copy given in over is replaced
// if it is still a regular file of this user's; otherwise a new name is made from the host and the
// UTC time. What is remembered of the data file itself, such as LastHash, is not touched.
wxString DataSession::WriteConflictCopy(const DataFileSnapshot& snapshot, const wxString& over)
{
    // Only the regular file this run left there: a link put in its place
    // would have the data written wherever it leads.
    const auto ownCopy = [&over] {
        struct stat info {};
        return lstat(over.fn_str(), &info) == 0 && S_ISREG(info.st_mode) &&
               info.st_uid == geteuid();
    };
    if (!over.empty() && ownCopy()) {
        // The same check is asked again just before the rename, since the file may have been
        // exchanged while the snapshot was encoded.
        if (WriteFileAtomically(over, Encode(snapshot), ownCopy)) {
            return over;
        }
    }
    wxString host;
    for (const wxUniChar c : wxGetHostName()) {
        // Keeps ASCII letters and digits only, so a host "my-pc.lan" becomes "my_pc_lan" and
        // cannot bring a slash into the file name.
        host += wxIsalnum(c) && c < 128 ? c : wxUniChar('_');
    }
    const wxString stamp = wxDateTime::UNow().Format("%Y%m%d-%H%M%S", wxDateTime::UTC);
    const wxFileName file(FilePath);
    wxString path;
    for (int n = 0; n < 100; ++n) {
        path = wxFileName(file.GetPath(),
                          wxString::Format("Clavorium.conflict-%s-%s%s.ini", host, stamp,
                                           n == 0 ? wxString() : wxString::Format("-%d", n)))
                   .GetFullPath();
        // Looks at the name itself without following it, so a link that leads nowhere also counts
        // as taken. The first try has no suffix, the next ones -1, -2 and so on.
        if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) {
            break;
        }
    }
    const PlainBytes bytes = Encode(snapshot);
    WriteFileAtomically(path, bytes, [&path] {
        return !wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
    });
    return path;
}

// Drops the sites and the plaintext but keeps the header in Parsed. The base has to be worked out
// first, as it cannot be made from an emptied list.
void DataSession::ReleaseContent()
{
    KnownBase();  // the records' last use
    std::vector<SiteRecord>().swap(Parsed.Sites);
    Kept = PlainBytes();
}

void DataSession::StartNew()
{
    KnownBase();  // of the records about to be dropped
    ReadLayout = WriteLayout = DataFileLayout::Sealed;
    ContentRead = true;
    Kept = PlainBytes();
    Parsed = ParsedDataFile();
    Checked = LoadCheck();
    // Without a key the next Encode derives one, and starts from a default SealedHeader instead of
    // the costs of the earlier file.
    Key.reset();
    KeyPassword.Clear();
}

PlainBytes DataSession::Encode(const DataFileSnapshot& snapshot)
{
    return Encode(snapshot, StreamOf(snapshot.Sites));
}

// Gives the bytes of the file in WriteLayout without writing them. For the sealed layout it leaves
// behind EncodedText and EncodeRenewedHeader, which WouldWriteTheSame reads; both are reset first
// so that nothing of an earlier call is taken for this one.
PlainBytes DataSession::Encode(const DataFileSnapshot& frame, const SiteStream& sites)
{
    EncodedText.reset();
    EncodeRenewedHeader = false;
    if (WriteLayout == DataFileLayout::Classic) {
        return EncipherDataFile(frame, sites, ClassicCipher());
    }
    SecretBytes password = Utf8Secret(frame.Parameters.ApplicationPassword);
    if (!Key || !KeyPassword.Equals(password.View()) || HasWeakCosts(Header)) {
        // A new password, a file sealed for the first time, or one written
        // elsewhere with costs below ours: a fresh salt, and at least our costs.
        SealedHeader header = NewSealedHeader(Key ? Header : SealedHeader());
        // Derived into a local and taken over only on success: if the memory does not suffice, the
        // old header, key and password still belong together.
        std::optional<SecretBytes> key = DeriveSealedKey(password.View(), header);
        if (!key) {
            throw DataFileError("not enough memory to derive the key");
        }
        Header = header;
        Key = std::move(key);
        KeyPassword = std::move(password);
        EncodeRenewedHeader = true;
    }
    const PlainBytes plaintext = BuildRecordText(frame, sites);
    EncodedText = HashOf(plaintext);
    // Turned into a DataFileError with the same message, so that a failed sealing reaches callers
    // as the type the other write errors have.
    try {
        return SealPlaintext(plaintext, Header, *Key);
    } catch (const std::runtime_error& e) {
        throw DataFileError(e.what());
    }
}

// Unlike Save, it neither merges nor asks StillAsLastSeen: whatever regular file is at the path is
// replaced.
void DataSession::Write(const DataFileSnapshot& snapshot)
{
    const PlainBytes bytes = Encode(snapshot);
    WriteFileAtomically(FilePath, bytes);
    Remember(bytes, &snapshot);
    LastText = EncodedText;
}
