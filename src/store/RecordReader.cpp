#include "DataFile.h"
#include "RecordFormat.h"

#include "Cp1252.h"
#include "Moments.h"
#include "NameFolding.h"
#include "RegularFile.h"
#include "SealedFile.h"
#include "SiteFields.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

long ParseDecimal(const wxString& text)
{
    std::size_t at = 0;
    while (at < text.length() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    bool negative = false;
    if (at < text.length() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    long value = 0;
    for (; at < text.length() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (value > (LONG_MAX - 9) / 10) {
            break;
        }
        value = value * 10 + static_cast<long>(text[at].GetValue() - '0');
    }
    return negative ? -value : value;
}

std::optional<std::size_t> FourDigitsAt(std::string_view text, std::size_t at)
{
    if (at > text.size() || text.size() - at < LengthPrefixWidth) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (std::size_t i = at; i < at + LengthPrefixWidth; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    return value;
}

RecordAt SplitRecord(std::string_view text, std::size_t at)
{
    RecordAt record;
    record.Next = at;
    if (at > text.size() || text.size() - at < LengthPrefixWidth) {
        record.Shape = RecordShape::CutShort;
        return record;
    }
    const std::optional<std::size_t> length = FourDigitsAt(text, at);
    if (!length) {
        record.Shape = RecordShape::NotDigits;
        return record;
    }
    // Compared with what is left, so that no sum can wrap round.
    if (*length > text.size() - at - LengthPrefixWidth) {
        record.Shape = RecordShape::PastEnd;
        return record;
    }
    record.Shape = RecordShape::Whole;
    record.Content = text.substr(at + LengthPrefixWidth, *length);
    record.Next = at + LengthPrefixWidth + *length;
    return record;
}

DataFileText DecipherDataFile(PlainBytes bytes, const BlowfishContext& context)
{
    BlowfishDecipherBuffer(context, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    const std::size_t length = bytes.size();
    const auto first = std::min(bytes.find_first_not_of(" \t\n\v\f\r"), length);
    bytes.erase(0, first);
    return {std::move(bytes), length, std::string()};
}

DataFileText ReadDataFileText(const wxString& path, const BlowfishContext& context)
{
    FileBytes file = ReadRegularFile(path);
    if (!file.Ok()) {
        return {PlainBytes(), 0, file.Problem};
    }
    return DecipherDataFile(std::move(file.Bytes), context);
}

long FileVersionNumber(const wxString& version)
{
    wxString digits = version.Mid(2);
    digits.Replace(".", "");
    return ParseDecimal(digits);
}

namespace {

// "FV", digits, a dot, digits: the shape every writer has used.
bool IsVersionText(const wxString& text)
{
    if (!text.StartsWith("FV")) {
        return false;
    }
    const std::size_t dot = text.find('.');
    if (dot == wxString::npos || dot <= 2 || dot + 1 >= text.length()) {
        return false;
    }
    for (std::size_t i = 2; i < text.length(); ++i) {
        if (i != dot && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

// The layouts this program reads: FV1.00 to the one it writes.
bool IsKnownVersion(const wxString& text, long v)
{
    return text.length() == 6 && text.StartsWith("FV1.") && v >= 100 &&
           v <= FileVersionNumber(Markers::CurrentFileVersion);
}

// Walks the records of a data file text. Reading past the end marker or past
// the end of the text sets the end flag; a malformed record also marks the
// text as damaged.
class RecordReader {
public:
    explicit RecordReader(const DataFileText& text) : Text(text.Bytes), Untrimmed(text.Length) {}
    RecordReader(std::string_view text, std::size_t untrimmed) : Text(text), Untrimmed(untrimmed) {}
    explicit RecordReader(std::string_view text) : RecordReader(text, text.size()) {}

    wxString ReadRecord()
    {
        wxString content;
        ReadRecordInto(content);
        return content;
    }

    // Reads the next record into content; true when one was read. At the end,
    // or on damage, content is emptied.
    bool ReadRecordInto(wxString& content)
    {
        content.clear();
        if (End) {
            return false;
        }
        if (Position >= Text.length()) {
            End = true;  // used up; the end marker is missing
            return false;
        }
        const RecordAt record = SplitRecord(Text, Position);
        switch (record.Shape) {
            case RecordShape::Whole:
                break;
            case RecordShape::CutShort:
            case RecordShape::NotDigits:
                Damage("a length prefix is not a number");
                return false;
            case RecordShape::PastEnd:
                Damage("a record runs past the end of the file");
                return false;
        }
        const std::string_view bytes = record.Content;
        Position = record.Next;
        if (bytes.find(EndMarkerBytes) != std::string_view::npos) {
            End = true;
            SawEndMarker = true;
            return false;
        }
        Cp1252::DecodeInto(bytes.data(), bytes.size(), content);
        return true;
    }

    wxString ReadRaw(std::size_t width)
    {
        if (Position + width > Text.length()) {
            Damage("the header is cut short");
            return wxString();
        }
        const std::string_view field = Text.substr(Position, width);
        Position += width;
        return Cp1252::Decode(field.data(), field.size());
    }

    // Four digits without a record around them: an old header's numbers.
    long ReadRawNumber()
    {
        const std::size_t at = Position;
        const wxString field = ReadRaw(LengthPrefixWidth);
        if (!Damaged && !FourDigitsAt(Text, at)) {
            Damage("a header number is not a number");
        }
        return ParseDecimal(field);
    }

    wxString Damage(const char* reason)
    {
        if (!Damaged) {
            Damaged = true;
            Reason = reason;
        }
        End = true;
        return wxString();
    }

    bool More() const { return !End && Position < Untrimmed; }

    const std::string_view Text;  // the plaintext without its padding
    const std::size_t Untrimmed;
    std::size_t Position = 0;
    bool End = false;
    bool SawEndMarker = false;
    bool Damaged = false;
    wxString Reason;
};

void ParseOldestHeader(RecordReader& r, DataFileHeader& h)
{
    r.Position = 4;
    h.AppVersion = r.ReadRaw(22);
    h.SecondsToShutApplication = r.ReadRawNumber();
    h.SecondsToErasePassword = r.ReadRawNumber();
    h.ApplicationPassword = r.ReadRecord();
}

void ParseEarlyHeader(RecordReader& r, DataFileHeader& h, long v)
{
    h.AppVersion = r.ReadRecord();
    h.ApplicationPassword = r.ReadRecord();
    h.SecondsToShutApplication = r.ReadRawNumber();
    h.SecondsToErasePassword = r.ReadRawNumber();
    if (v >= 103) {
        h.PrinterPaperId = r.ReadRawNumber();
    }
    if (v >= 104) {
        h.ShowErasedMessage = r.ReadRaw(11) == Markers::ShowMessage;
    }
    if (v >= 105) {
        h.FontSize = r.ReadRawNumber();
    }
    if (v >= 106) {
        h.AutoConnect = r.ReadRaw(3);
    }
}

void ParseLaterHeader(RecordReader& r, DataFileHeader& h, long v)
{
    if (v < 110) {
        r.ReadRecord();
    }
    h.AppVersion = r.ReadRecord();
    h.ApplicationPassword = r.ReadRecord();
    h.SecondsToShutApplication = ParseDecimal(r.ReadRecord());
    h.SecondsToErasePassword = ParseDecimal(r.ReadRecord());
    if (v >= 103) {
        h.PrinterPaperId = ParseDecimal(r.ReadRecord());
    }
    if (v >= 104) {
        h.ShowErasedMessage = r.ReadRecord() == Markers::ShowMessage;
    }
    if (v >= 105) {
        h.FontSize = ParseDecimal(r.ReadRecord());
    }
    if (v >= 106) {
        h.AutoConnect = r.ReadRecord();
        if (!r.End) {
            h.SecondsShutoffLag = ParseDecimal(r.ReadRecord());
        }
    }
    if (v >= 111) {
        h.PreferredLastUpdate = r.ReadRecord();
    }
    if (v >= 109 && !r.End) {
        h.HasLoginIds = true;
        const std::optional<std::size_t> n = FourDigitsAt(r.Text, r.Position);
        r.ReadRaw(LengthPrefixWidth);
        if (!r.Damaged && !n) {
            r.Damage("the login id count is not a number");
        }
        for (std::size_t i = 0; n && i < *n && !r.End; ++i) {
            h.LoginIds.push_back(r.ReadRecord());
        }
    }
}

// The bytes of the next record from at, moving at past it; none when its
// length prefix is not four digits or it runs past the end.
std::optional<std::string_view> NextRecord(std::string_view text, std::size_t& at)
{
    const RecordAt record = SplitRecord(text, at);
    if (record.Shape != RecordShape::Whole) {
        return std::nullopt;
    }
    at = record.Next;
    return record.Content;
}

bool HoldsEndMarker(std::string_view record)
{
    return record.find(EndMarkerBytes) != std::string_view::npos;
}

// How many records come from a place up to the end marker, or to the end of
// what reads as records: a glance at the length prefixes only.
std::size_t RecordsAhead(std::string_view text, std::size_t at)
{
    std::size_t count = 0;
    while (const std::optional<std::string_view> record = NextRecord(text, at)) {
        if (*record == EndMarkerBytes) {
            break;
        }
        ++count;
    }
    return count;
}

// A long file's sites are decoded on several threads, once their records
// are found: a few thousand decode in less time than a thread takes to start.
constexpr std::size_t SitesInParts = 16384;

// Runs decode(from, to) over [0, count) in parts, on up to four threads.
void DecodeInParts(std::size_t count, const std::function<void(std::size_t, std::size_t)>& decode)
{
    const std::size_t threads = std::min<std::size_t>(
        {4, std::max(1u, std::thread::hardware_concurrency()), count / SitesInParts + 1});
    const std::size_t share = count / threads;
    std::vector<std::future<void>> others;
    for (std::size_t t = 1; t < threads; ++t) {
        others.push_back(std::async(std::launch::async, decode, t * share,
                                    t + 1 == threads ? count : (t + 1) * share));
    }
    decode(0, threads > 1 ? share : count);
    for (std::future<void>& other : others) {
        other.get();
    }
}

// The sites of a long file in the layout of seven records a site, read as
// the record-by-record parse below reads them, in parts. False, with nothing
// read, for a short file and for anything that parse must judge: a damaged
// record, the end marker anywhere but where a name would be, an old
// writer's time stamp in place of the data.
bool ParseSitesInParts(RecordReader& r, std::vector<SiteRecord>& sites)
{
    std::size_t at = r.Position;
    if (RecordsAhead(r.Text, at) / 7 < SitesInParts) {
        return false;
    }
    using Fields = std::array<std::string_view, 7>;
    std::vector<Fields> found;
    found.reserve(RecordsAhead(r.Text, at) / 7);
    for (;;) {
        const std::optional<std::string_view> name = NextRecord(r.Text, at);
        if (!name) {
            return false;
        }
        if (HoldsEndMarker(*name)) {
            break;
        }
        Fields& fields = found.emplace_back();
        fields[0] = *name;
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const std::optional<std::string_view> field = NextRecord(r.Text, at);
            if (!field || HoldsEndMarker(*field)) {
                return false;
            }
            fields[i] = *field;
        }
        if (fields[4] == EmptyDataBytes) {
            return false;
        }
    }
    sites.resize(found.size() + 1);
    DecodeInParts(found.size(), [&found, &sites](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Fields& f = found[i];
            SiteRecord& site = sites[i];
            Cp1252::DecodeInto(f[0].data(), f[0].size(), site.WebSite);
            Cp1252::DecodeInto(f[1].data(), f[1].size(), site.SiteUrl);
            Cp1252::DecodeInto(f[2].data(), f[2].size(), site.UserId);
            Cp1252::DecodeInto(f[3].data(), f[3].size(), site.UserPassword);
            Cp1252::DecodeInto(f[4].data(), f[4].size(), site.TimeStamp);
            Cp1252::DecodeInto(f[5].data(), f[5].size(), site.AdditionalData);
            site.AccessCount = ParseDecimal(Cp1252::Decode(f[6].data(), f[6].size()));
        }
    });
    // The end marker where a name would be: a nameless site that keeps the
    // last one's other fields, as the parse below makes it.
    SiteRecord& end = sites.back();
    if (sites.size() > 1) {
        const SiteRecord& last = sites[sites.size() - 2];
        end.SiteUrl = last.SiteUrl;
        end.UserId = last.UserId;
        end.UserPassword = last.UserPassword;
        end.TimeStamp = last.TimeStamp;
        end.AdditionalData = last.AdditionalData;
    }
    r.Position = at;
    r.End = true;
    r.SawEndMarker = true;
    return true;
}

void ParseSites(RecordReader& r, const DataFileHeader& h, long v, const wxString& defaultTimeStamp,
                std::vector<SiteRecord>& sites)
{
    if (v >= 110 && sites.empty() && ParseSitesInParts(r, sites)) {
        return;
    }
    const wxString& version = h.LoadedFileVersion;
    const bool fourFields = version.empty() || version == "FV1.00";
    const bool fiveFields = version == "FV1.01";
    // Room for every site at once: growing copies them all, wxString having
    // no move, and that costs more than this count.
    const std::size_t fields = fourFields ? 4 : fiveFields ? 5 : v >= 110 ? 7 : 6;
    sites.reserve(RecordsAhead(r.Text, r.Position) / fields + 2);
    while (r.More()) {
        // Built in place: wxString is copied, not moved, and a file has many.
        SiteRecord& site = sites.emplace_back();
        const SiteRecord* previous = sites.size() > 1 ? &sites[sites.size() - 2] : nullptr;
        // A value that is not read keeps the previous site's content.
        const auto read = [&](wxString SiteRecord::*field) {
            if (!r.End) {
                r.ReadRecordInto(site.*field);
            } else if (previous != nullptr) {
                site.*field = previous->*field;
            }
        };
        read(&SiteRecord::WebSite);
        const bool endInsteadOfAName = r.End;
        read(&SiteRecord::SiteUrl);
        read(&SiteRecord::UserId);
        read(&SiteRecord::UserPassword);
        if (previous != nullptr) {
            site.AccessCount = previous->AccessCount;
        }
        if (fourFields) {
            site.TimeStamp = defaultTimeStamp;
            site.AdditionalData = Markers::EmptyData;
        } else if (fiveFields) {
            site.TimeStamp = defaultTimeStamp;
            read(&SiteRecord::AdditionalData);
        } else {
            read(&SiteRecord::TimeStamp);
            if (!r.End && site.TimeStamp == Markers::EmptyData) {
                site.AdditionalData = Markers::EmptyData;
                r.ReadRecordInto(site.TimeStamp);
            } else {
                read(&SiteRecord::AdditionalData);
            }
            site.AccessCount = 0;
            if (v >= 110 && !r.End) {
                site.AccessCount = ParseDecimal(r.ReadRecord());
            }
        }
        if (!endInsteadOfAName && r.SawEndMarker) {
            // The fields not read would be the previous site's: its password among them.
            r.Damage("the end marker comes inside a site");
        }
    }
}

// The change section after the end marker. False, with nothing kept, when it
// does not parse or does not match the records before it.
class ChangesReader {
public:
    ChangesReader(std::string_view text, std::size_t at) : Text(text), Position(at) {}

    bool Read(ParsedDataFile& file)
    {
        wxString tag;
        if (!Next(tag) || tag != Markers::ChangesTag) {
            return false;
        }
        DataFileHeader& h = file.Header;
        std::size_t count = 0;
        if (!NextMoment(h.ParametersChanged) || !NextCount(count) || count != h.LoginIds.size()) {
            return false;
        }
        h.LoginIdMoments.resize(count);
        for (auto& moment : h.LoginIdMoments) {
            if (!NextMoment(moment)) {
                return false;
            }
        }
        // The parse ends with a nameless site where it met the end marker instead of a name.
        std::size_t sites = file.Sites.size();
        if (sites > 0 && file.Sites.back().WebSite.empty()) {
            --sites;
        }
        if (!NextCount(count) || count != sites) {
            return false;
        }
        SiteVersion version;
        for (std::size_t i = 0; i < sites; ++i) {
            SiteRecord& site = file.Sites[i];
            if (!Next(site.Version) || !SiteVersion::Parse(site.Version, version)) {
                return false;
            }
        }
        if (!NextCount(count)) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            Deletion d;
            wxString accessCount;
            if (!Next(d.Name) || !NextMoment(d.Moment) || d.Moment.empty() || !Next(accessCount) ||
                !Next(d.TimeStamp) || !Next(d.Version) || !SiteVersion::Parse(d.Version, version)) {
                return false;
            }
            d.Name = FoldName(d.Name);
            d.AccessCount = ParseDecimal(accessCount);
            file.SiteDeletions.push_back(std::move(d));
        }
        if (!NextCount(count)) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            Deletion d;
            if (!Next(d.Name) || !NextMoment(d.Moment) || d.Moment.empty()) {
                return false;
            }
            file.LoginIdDeletions.push_back(std::move(d));
        }
        wxString end;
        return Next(end) && end == Markers::ChangesEnd;
    }

    bool AtEnd() const { return Position >= Text.size(); }

    // The fields' moments that follow; false, with nothing kept, when they
    // do not parse or do not match the records before them.
    bool ReadFields(ParsedDataFile& file)
    {
        wxString tag;
        if (!Next(tag) || tag != Markers::FieldsTag) {
            return false;
        }
        std::size_t count = 0;
        if (!NextCount(count) || count > std::size(SettingColumns) * 4) {
            return false;
        }
        DataFileHeader& h = file.Header;
        for (std::size_t i = 0; i < count; ++i) {
            wxString name;
            wxString value;
            ChangeStamp stamp;
            if (!Next(name) || !NextText(value) || !NextMoment(stamp.Moment) ||
                !Next(stamp.Device)) {
                return false;
            }
            const auto column =
                std::find_if(std::begin(SettingColumns), std::end(SettingColumns),
                             [&](const SettingColumn& c) { return name == c.Name; });
            if (column == std::end(SettingColumns)) {
                continue;  // a later release's setting
            }
            if (!column->InHeader) {
                h.SettingsExtra[name] = value;
            }
            if (!stamp.Moment.empty()) {
                h.SettingStamps[name] = stamp;
            }
        }
        std::size_t sites = file.Sites.size();
        if (sites > 0 && file.Sites.back().WebSite.empty()) {
            --sites;
        }
        if (!NextCount(count) || count != sites) {
            return false;
        }
        std::set<wxString> ids;
        for (std::size_t i = 0; i < sites; ++i) {
            SiteRecord& site = file.Sites[i];
            if (!ReadSiteFields(site) || !ids.insert(site.Id).second) {
                return false;
            }
        }
        for (auto* list : {&file.SiteDeletions, &file.LoginIdDeletions}) {
            if (!NextCount(count) || count != list->size()) {
                return false;
            }
            for (auto& d : *list) {
                if ((list == &file.SiteDeletions && !Next(d.Id)) || !NextMoment(d.Seen)) {
                    return false;
                }
                if (list == &file.SiteDeletions && !ReadRemovedContent(d)) {
                    return false;
                }
            }
        }
        wxString end;
        return Next(end) && end == Markers::FieldsEnd;
    }

private:
    bool ReadSiteFields(SiteRecord& site)
    {
        if (!Next(site.Id) || site.Id.empty()) {
            return false;
        }
        for (auto& stamp : site.Stamps) {
            if (!NextMoment(stamp.Moment) || !Next(stamp.Device)) {
                return false;
            }
        }
        std::size_t earlier = 0;
        if (!NextCount(earlier) || earlier > MaxEarlierValues) {
            return false;
        }
        site.Earlier.resize(earlier);
        for (auto& value : site.Earlier) {
            std::size_t kind = 0;
            if (!NextCount(kind) || kind >= 2 * SiteFieldCount || !NextText(value.Value) ||
                !NextMoment(value.When.Moment) || !Next(value.When.Device)) {
                return false;
            }
            value.Field = static_cast<SiteField>(kind % SiteFieldCount);
            value.Apart = kind >= SiteFieldCount;
        }
        return true;
    }

    bool ReadRemovedContent(Deletion& d)
    {
        std::size_t count = 0;
        if (!NextCount(count) || count > 1) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            SiteRecord site;
            wxString accessCount;
            SiteVersion version;
            if (!NextText(site.WebSite) || site.WebSite.empty() || !NextText(site.SiteUrl) ||
                !NextText(site.UserId) || !NextText(site.UserPassword) ||
                !NextText(site.TimeStamp) || !NextText(site.AdditionalData) || !Next(accessCount) ||
                !Next(site.Version) || !SiteVersion::Parse(site.Version, version) ||
                !ReadSiteFields(site)) {
                return false;
            }
            site.AccessCount = ParseDecimal(accessCount);
            d.Content.push_back(std::move(site));
        }
        return true;
    }

    // A value record: Windows-1252, as the records before the end marker.
    bool NextText(wxString& content)
    {
        std::size_t at = Position;
        const std::optional<std::string_view> record = NextRecord(Text, at);
        if (!record) {
            return false;
        }
        content = Cp1252::Decode(record->data(), record->size());
        Position = at;
        return true;
    }

    bool Next(wxString& content)
    {
        std::size_t at = Position;
        const std::optional<std::string_view> record = NextRecord(Text, at);
        if (!record) {
            return false;
        }
        content = wxString::FromUTF8(record->data(), record->size());
        if (!record->empty() && content.empty()) {
            return false;  // not UTF-8
        }
        Position = at;
        return true;
    }

    bool NextMoment(wxString& moment)
    {
        return Next(moment) && (moment.empty() || Moments::IsMoment(moment));
    }

    bool NextCount(std::size_t& count)
    {
        wxString text;
        if (!Next(text) || text.empty() || text.length() > 9) {
            return false;
        }
        count = 0;
        for (const wxUniChar c : text) {
            if (c < '0' || c > '9') {
                return false;
            }
            count = count * 10 + static_cast<std::size_t>(c.GetValue() - '0');
        }
        return true;
    }

    std::string_view Text;
    std::size_t Position;
};

void ReadChanges(const RecordReader& reader, ParsedDataFile& file)
{
    if (reader.SawEndMarker && reader.Position < reader.Text.length()) {
        ChangesReader changes(reader.Text, reader.Position);
        if (changes.Read(file)) {
            file.Changes = ChangesState::Read;
            if (!changes.AtEnd()) {
                if (changes.ReadFields(file)) {
                    file.Fields = ChangesState::Read;
                } else {
                    // The moments before stand; the fields are dated by them.
                    file.Fields = ChangesState::Unreadable;
                    file.Header.SettingsExtra.clear();
                    file.Header.SettingStamps.clear();
                    for (auto& site : file.Sites) {
                        site.Id.clear();
                        site.Stamps = {};
                        site.Earlier.clear();
                    }
                    for (auto* list : {&file.SiteDeletions, &file.LoginIdDeletions}) {
                        for (auto& d : *list) {
                            d.Seen.clear();
                            d.Id.clear();
                            d.Content.clear();
                        }
                    }
                }
            }
        } else {
            file.Changes = ChangesState::Unreadable;
            file.Header.ParametersChanged.clear();
            file.Header.LoginIdMoments.clear();
            file.SiteDeletions.clear();
            file.LoginIdDeletions.clear();
            for (auto& site : file.Sites) {
                site.Version.clear();
            }
        }
    }
    // Sites an earlier release wrote changed last when they were last stamped.
    // Sites stamped together are many (an import stamps all its rows at once),
    // and each local time conversion reads the time zone again.
    wxString stamp;
    wxString version;
    bool converted = false;
    for (auto& site : file.Sites) {
        if (site.Version.empty()) {
            if (!converted || site.TimeStamp != stamp) {
                stamp = site.TimeStamp;
                version = VersionFromTimeStamp(stamp);
                converted = true;
            }
            site.Version = version;
        }
        if (!site.WebSite.empty() &&
            (site.Id.empty() ||
             std::any_of(site.Stamps.begin(), site.Stamps.end(),
                         [](const ChangeStamp& stamp) { return stamp.Moment.empty(); }))) {
            SiteFields::Complete(site);
        }
    }
}

}  // namespace

wxString VersionFromTimeStamp(const wxString& timeStamp)
{
    const wxString moment = Moments::FromTimeStamp(timeStamp);
    return moment.empty() ? wxString() : UnknownDevice + "=" + moment;
}

namespace {

// Reads the header as the whole parse does; false, with the verdict and its
// reason set, when the records that follow are not to be read.
bool ParseHeader(RecordReader& reader, ParsedDataFile& result, long& v)
{
    DataFileHeader& header = result.Header;
    const std::string_view bytes = reader.Text;
    if (FourDigitsAt(bytes, 0) == std::optional<std::size_t>(22)) {
        ParseOldestHeader(reader, header);
    } else {
        header.LoadedFileVersion = reader.ReadRecord();
        if (!IsVersionText(header.LoadedFileVersion)) {
            result.Verdict = DataFileVerdict::Damaged;
            result.Reason = "the header does not name a file version";
            return false;
        }
        v = FileVersionNumber(header.LoadedFileVersion);
        if (v > FileVersionNumber(Markers::CurrentFileVersion)) {
            // Reading it as ours and saving would drop what the newer layout added.
            result.Verdict = DataFileVerdict::Newer;
            result.Reason = "the file was written by a newer version of the program";
            return false;
        }
        if (!IsKnownVersion(header.LoadedFileVersion, v)) {
            result.Verdict = DataFileVerdict::Damaged;
            result.Reason = "the header names an unknown file version";
            return false;
        }
        if (header.LoadedFileVersion < "FV1.08") {
            ParseEarlyHeader(reader, header, v);
        } else {
            ParseLaterHeader(reader, header, v);
        }
    }
    if (reader.End && !reader.Damaged) {
        // Every writer wrote the whole header; zero delays and an empty
        // password are not what such a file held.
        reader.Damage(reader.SawEndMarker ? "the end marker comes inside the header"
                                          : "the header is cut short");
    }
    return true;
}

}  // namespace

std::optional<ClassicGlance> GlanceAtClassicHeader(const wxString& path)
{
    const int file = open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // Only a regular file: anything else is for the whole read to refuse.
    PlainBytes start;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        start.resize(
            std::min<std::size_t>(static_cast<std::size_t>(status.st_size), ClassicGlanceBytes));
        std::size_t got = 0;
        while (got < start.size()) {
            const ssize_t n = read(file, start.data() + got, start.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        start.resize(got - got % 8);  // whole cipher blocks only
    }
    close(file);
    if (start.empty() || IsSealedFile(start)) {
        return std::nullopt;
    }
    BlowfishContext context{};
    BlowfishInit(context, 0, 0);
    const DataFileText text = DecipherDataFile(std::move(start), context);
    ParsedDataFile parsed;
    RecordReader reader(text.Bytes, text.Bytes.size());
    long v = 0;
    // A header that reaches past the bytes read is judged by the whole read.
    if (!ParseHeader(reader, parsed, v) || reader.End || reader.Damaged) {
        return std::nullopt;
    }
    return ClassicGlance{std::move(parsed.Header), static_cast<std::size_t>(status.st_size)};
}

namespace {
ParsedDataFile ParseDataFileText(std::string_view bytes, std::size_t length,
                                 const std::string& problem, const wxString& defaultTimeStamp);
}

ParsedDataFile ParseDataFileText(const DataFileText& text, const wxString& defaultTimeStamp)
{
    return ParseDataFileText(text.Bytes, text.Length, text.Problem, defaultTimeStamp);
}

ParsedDataFile ParsePlaintext(std::string_view plaintext)
{
    return ParseDataFileText(plaintext, plaintext.size(), std::string(), Markers::DefaultTimeStamp);
}

namespace {

ParsedDataFile ParseDataFileText(std::string_view bytes, std::size_t length,
                                 const std::string& problem, const wxString& defaultTimeStamp)
{
    ParsedDataFile result;
    if (length < 1) {
        result.Verdict = DataFileVerdict::Empty;
        result.Reason = problem.empty() ? wxString("the file is empty or cannot be read")
                                        : wxString::FromUTF8(problem);
        return result;
    }
    RecordReader reader(bytes, length);
    DataFileHeader& header = result.Header;
    long v = 0;
    if (!ParseHeader(reader, result, v)) {
        return result;
    }
    ParseSites(reader, header, v, defaultTimeStamp, result.Sites);

    if (reader.Damaged) {
        result.Verdict = DataFileVerdict::Damaged;
        result.Reason = reader.Reason;
    } else if (header.LoadedFileVersion == Markers::CurrentFileVersion && !reader.SawEndMarker) {
        result.Verdict = DataFileVerdict::Damaged;
        result.Reason = "the end marker is missing";
    }
    if (result.Verdict == DataFileVerdict::Ok) {
        ReadChanges(reader, result);
    }
    return result;
}

}  // namespace

std::optional<SiteOutline> OutlineDataFileText(std::string_view text)
{
    RecordReader reader(text);
    SiteOutline outline;
    DataFileHeader& header = outline.Header;
    header.LoadedFileVersion = reader.ReadRecord();
    if (header.LoadedFileVersion != Markers::CurrentFileVersion) {
        return std::nullopt;
    }
    const long v = FileVersionNumber(header.LoadedFileVersion);
    ParseLaterHeader(reader, header, v);
    if (reader.End || reader.Damaged) {
        return std::nullopt;
    }
    // Seven records a site, in name order, up to the end marker where a name
    // would be: anything else is left to the whole parse. The records are
    // found first, then decoded, a long file's on several threads.
    std::size_t at = reader.Position;
    struct Found {
        std::string_view Name;
        std::string_view AccessCount;
    };
    std::vector<Found> found;
    found.reserve(RecordsAhead(text, at) / 7);
    for (;;) {
        const std::optional<std::string_view> name = NextRecord(text, at);
        if (!name) {
            return std::nullopt;
        }
        if (HoldsEndMarker(*name)) {
            break;
        }
        std::string_view fields[6];
        for (std::size_t i = 0; i < 6; ++i) {
            const std::optional<std::string_view> field = NextRecord(text, at);
            if (!field || HoldsEndMarker(*field)) {
                return std::nullopt;
            }
            fields[i] = *field;
        }
        if (fields[3] == EmptyDataBytes) {
            return std::nullopt;  // an old writer's time stamp in place of the data
        }
        found.push_back({*name, fields[5]});
    }
    outline.Names.resize(found.size());
    outline.AccessCounts.resize(found.size());
    const auto decode = [&found, &outline](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            Cp1252::DecodeInto(found[i].Name.data(), found[i].Name.size(), outline.Names[i]);
            outline.AccessCounts[i] = ParseDecimal(
                Cp1252::Decode(found[i].AccessCount.data(), found[i].AccessCount.size()));
        }
    };
    DecodeInParts(found.size(), decode);
    std::optional<std::size_t> lastNamed;
    for (std::size_t i = 0; i < outline.Names.size(); ++i) {
        const wxString& named = outline.Names[i];
        if (!named.empty()) {
            if (lastNamed && !(outline.Names[*lastNamed] < named)) {
                return std::nullopt;  // out of order, or a name twice
            }
            lastNamed = i;
        }
    }
    return outline;
}

ParsedDataFile ReadDataFile(const wxString& path, const BlowfishContext& context)
{
    return ParseDataFileText(ReadDataFileText(path, context));
}
