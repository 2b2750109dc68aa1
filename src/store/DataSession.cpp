#include "DataSession.h"

#include "Blowfish.h"
#include "RegularFile.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <sys/stat.h>
#include <utility>

namespace {

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

const BlowfishContext& ClassicCipher()
{
    static const BlowfishContext context = [] {
        BlowfishContext c{};
        BlowfishInit(c, 0, 0);
        return c;
    }();
    return context;
}

}  // namespace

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

SessionProblem DataSession::Fail(SessionProblem problem, const wxString& reason)
{
    ProblemText = reason;
    return problem;
}

SessionProblem DataSession::Open()
{
    ContentRead = false;
    SealedBytes.clear();
    Parsed = ParsedDataFile();
    Verdict = LoadCheck();
    ProblemText.clear();

    FileBytes file = ReadRegularFile(FilePath, MaxDataFileSize);
    switch (file.Kind) {
        case FileBytes::Failure::None:
            break;
        case FileBytes::Failure::Missing: {
            struct stat link {};
            // A link that leads nowhere is no first start: a save would write through it.
            if (lstat(FilePath.fn_str(), &link) == 0) {
                return Fail(SessionProblem::NotRegular, "a link that leads to no file");
            }
            return SessionProblem::Missing;
        }
        case FileBytes::Failure::NotRegular:
            return Fail(SessionProblem::NotRegular, "not a regular file");
        case FileBytes::Failure::TooLarge:
            return Fail(SessionProblem::TooLarge, "larger than any data file can be");
        case FileBytes::Failure::System:
            return Fail(SessionProblem::Unreadable, wxString::FromUTF8(file.Problem));
    }
    if (IsSealedFile(file.Bytes)) {
        ReadLayout = WriteLayout = DataFileLayout::Sealed;
        if (ReadSealedHeader(file.Bytes, Header) != SealedHeaderProblem::None) {
            return Fail(SessionProblem::SealedUnknown,
                        "the file is damaged or was written by a newer version");
        }
        SealedBytes = std::move(file.Bytes);
        return SessionProblem::None;
    }
    ReadLayout = WriteLayout = DataFileLayout::Classic;
    Parsed = ParseDataFileText(DecipherDataFile(std::move(file.Bytes), ClassicCipher()));
    Verdict = CheckLoad(Parsed);
    ContentRead = true;
    if (!Verdict.Loadable()) {
        return Fail(SessionProblem::Refused, Parsed.Reason);
    }
    return SessionProblem::None;
}

SessionProblem DataSession::Unlock(const wxString& password)
{
    const std::string utf8 = Utf8(password);
    if (ReadLayout == DataFileLayout::Classic) {
        if (!ContentRead || password != Parsed.Header.ApplicationPassword) {
            return SessionProblem::WrongPassword;
        }
        return Verdict.Loadable() ? SessionProblem::None : SessionProblem::Refused;
    }
    if (ContentRead) {
        return KeyPassword.Equals(utf8) ? SessionProblem::None : SessionProblem::WrongPassword;
    }
    std::optional<SecretBytes> key = DeriveSealedKey(utf8, Header);
    if (!key) {
        return Fail(SessionProblem::NoMemory, "not enough memory to derive the key");
    }
    std::optional<std::string> plaintext = OpenSealed(SealedBytes, Header, *key);
    if (!plaintext) {
        return Fail(SessionProblem::WrongPassword, "wrong password or damaged file");
    }
    Key = std::move(key);
    KeyPassword = SecretBytes(utf8);
    std::string().swap(SealedBytes);
    const std::size_t length = plaintext->size();
    Parsed = ParseDataFileText({std::move(*plaintext), length, std::string()});
    Verdict = CheckLoad(Parsed);
    ContentRead = true;
    if (!Verdict.Loadable()) {
        return Fail(SessionProblem::Refused, Parsed.Reason);
    }
    return SessionProblem::None;
}

void DataSession::ReleaseContent()
{
    std::vector<SiteRecord>().swap(Parsed.Sites);
}

void DataSession::StartNew()
{
    ReadLayout = WriteLayout = DataFileLayout::Sealed;
    ContentRead = true;
    Parsed = ParsedDataFile();
    Verdict = LoadCheck();
    Key.reset();
    KeyPassword.Clear();
}

std::string DataSession::Encode(const DataFileSnapshot& snapshot)
{
    if (WriteLayout == DataFileLayout::Classic) {
        return EncipherDataFile(snapshot, ClassicCipher());
    }
    const std::string password = Utf8(snapshot.Parameters.ApplicationPassword);
    if (!Key || !KeyPassword.Equals(password)) {
        // A new password, or a file sealed for the first time: a fresh salt.
        SealedHeader header = NewSealedHeader();
        std::optional<SecretBytes> key = DeriveSealedKey(password, header);
        if (!key) {
            throw DataFileError("not enough memory to derive the key");
        }
        Header = header;
        Key = std::move(key);
        KeyPassword = SecretBytes(password);
    }
    std::string plaintext = BuildRecordText(snapshot);
    std::string file = SealPlaintext(plaintext, Header, *Key);
    WipeBytes(plaintext);
    return file;
}

void DataSession::Write(const DataFileSnapshot& snapshot)
{
    WriteFileAtomically(FilePath, Encode(snapshot));
}
