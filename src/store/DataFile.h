#pragma once

#include "Blowfish.h"
#include "Records.h"
#include "SecretBytes.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A data file that cannot be written. The message never quotes record content.
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest content of one record and the largest number of login ids.
constexpr std::size_t MaxRecordLength = 9999;
constexpr std::size_t MaxLoginIds = 9999;

// Why a text cannot be stored in a data file, if it cannot.
enum class StorableProblem { None, Unencodable, TooLong, Reserved };
struct Storability {
    StorableProblem Problem = StorableProblem::None;
    wxUniChar Character;  // the first unencodable character
};
Storability CheckStorable(const wxString& text);

// The sites of a vector as a stream, which reads them from there.
SiteStream StreamOf(const std::vector<SiteRecord>& sites);

// The records, encoded, from the version record to the end marker. Throws
// DataFileError.
PlainBytes BuildRecordText(const DataFileSnapshot& snapshot);
// The same with the sites from a stream; those of frame are not written.
PlainBytes BuildRecordText(const DataFileSnapshot& frame, const SiteStream& sites);
// The size BuildRecordText would give, with its checks, without holding the
// text. Throws DataFileError.
std::size_t RecordTextSize(const DataFileSnapshot& snapshot);
// Why a snapshot cannot be written as a file the reader accepts back, within
// size bytes of record text; none when it can. A merge result is checked so
// before it is taken in.
std::optional<std::string> WhyUnwritable(const DataFileSnapshot& snapshot, std::size_t size);

// Padding and record text, ready to be enciphered with Blowfish.
PlainBytes BuildPlaintext(const DataFileSnapshot& snapshot);
PlainBytes BuildPlaintext(const DataFileSnapshot& frame, const SiteStream& sites);

// The whole file: the plaintext enciphered block by block, under a key every
// copy of the program has.
PlainBytes EncipherDataFile(const DataFileSnapshot& snapshot, const BlowfishContext& context);
PlainBytes EncipherDataFile(const DataFileSnapshot& frame, const SiteStream& sites,
                            const BlowfishContext& context);

// The mkstemp pattern of a save's temporary beside fileName: hidden, and a
// name no person would give a file, so the start-up clean-up never takes a
// user's own copy for one.
std::string SaveTemporaryPattern(const std::string& fileName);

// Writes bytes to path so that the file is either replaced whole or left as it
// was: a private temporary file in the same folder, synced, then renamed. When
// path is a symbolic link, the file it leads to is replaced and the link kept.
// Only a regular file is ever replaced. Throws DataFileError.
void WriteFileAtomically(const wxString& path, std::string_view bytes);
// The same; just before the rename, mayReplace is asked whether the file may
// still be replaced. False: the temporary file is removed, nothing replaced,
// and false returned.
bool WriteFileAtomically(const wxString& path, std::string_view bytes,
                         const std::function<bool()>& mayReplace);

// The deciphered plaintext of a file and its untrimmed length. Records are
// decoded one by one as they are read.
struct DataFileText {
    PlainBytes Bytes;     // padding removed
    std::size_t Length;   // counts the padding; 0 for an empty or unreadable file
    std::string Problem;  // why an unreadable file could not be read
};
DataFileText ReadDataFileText(const wxString& path, const BlowfishContext& context);
DataFileText DecipherDataFile(PlainBytes bytes, const BlowfishContext& context);

// Header values; those the file's layout lacks stay empty.
struct DataFileHeader {
    wxString LoadedFileVersion;  // empty for the oldest layout
    wxString AppVersion;         // the writing program's version, kept by imports
    wxString ApplicationPassword;
    long SecondsToShutApplication = 0;
    long SecondsToErasePassword = 0;
    std::optional<long> PrinterPaperId;
    std::optional<bool> ShowErasedMessage;
    std::optional<long> FontSize;
    std::optional<wxString> AutoConnect;
    std::optional<long> SecondsShutoffLag;
    std::optional<wxString> PreferredLastUpdate;
    bool HasLoginIds = false;
    std::vector<wxString> LoginIds;          // in file order, duplicates kept
    std::vector<wxString> LoginIdMoments{};  // parallel to LoginIds, from the change section
    wxString ParametersChanged{};            // from the change section
    // From the fields' section: the settings the header lacks, and when each
    // setting changed.
    std::map<wxString, wxString> SettingsExtra{};
    std::map<wxString, ChangeStamp> SettingStamps{};
};

// The section of change moments after the end marker: absent in files of
// earlier releases, unreadable when damaged (then ignored, and rebuilt at the
// next save).
enum class ChangesState { Absent, Read, Unreadable };

// Newer: the file names a layout later than this program writes; it is read no
// further and must never be written over.
enum class DataFileVerdict { Ok, Empty, Damaged, Newer };

struct ParsedDataFile {
    DataFileVerdict Verdict = DataFileVerdict::Ok;
    wxString Reason;  // why it is not Ok; never quotes content
    DataFileHeader Header;
    std::vector<SiteRecord> Sites;  // in file order, nameless ones included
    ChangesState Changes = ChangesState::Absent;
    // The fields' moments after the change section: absent in files of the
    // release before; then each site's fields are dated by its history.
    ChangesState Fields = ChangesState::Absent;
    std::vector<Deletion> SiteDeletions{};
    std::vector<Deletion> LoginIdDeletions{};
};

// The computer of a change made before change moments were kept.
inline const wxString UnknownDevice = "-";
// The version of a site that carries only a time stamp: an unknown computer's
// change at that moment; empty for the stamp of old files.
wxString VersionFromTimeStamp(const wxString& timeStamp);

ParsedDataFile ParseDataFileText(const DataFileText& text,
                                 const wxString& defaultTimeStamp = Markers::DefaultTimeStamp);
// The same of a plaintext as it stands, without padding.
ParsedDataFile ParsePlaintext(std::string_view plaintext);
ParsedDataFile ReadDataFile(const wxString& path, const BlowfishContext& context);

// What a window draws first: the header and each site's name and access
// count, in file order, read ahead of the rest of the file.
struct SiteOutline {
    DataFileHeader Header;  // without what the change section adds
    std::vector<wxString> Names;
    std::vector<long> AccessCounts;
};
// Given only for a plaintext this program writes, whole, whose sites are in
// name order, each name once; the whole parse then reads it as loadable and
// gives the same. None for any other: that is for the whole parse to judge.
std::optional<SiteOutline> OutlineDataFileText(std::string_view text);

// The header of a classic data file as the whole parse reads it, read from
// the file's first bytes only, and the file's size: what a window needs
// before the password, while the rest is still being read. None when those
// bytes do not hold the whole header, or the file is not a regular one, is
// sealed or is of a layout the whole parse refuses: that is for it to judge.
struct ClassicGlance {
    DataFileHeader Header;
    std::size_t FileSize = 0;
};
constexpr std::size_t ClassicGlanceBytes = 64 * 1024;
std::optional<ClassicGlance> GlanceAtClassicHeader(const wxString& path);

// The version number of a version text: the characters after "FV" without dots.
long FileVersionNumber(const wxString& version);
