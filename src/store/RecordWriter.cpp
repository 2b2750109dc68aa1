/*
 * Turns a snapshot of settings, login ids and sites into the text of a data file and enciphers it.
 * The file-building calls all lead to WriteRecordText, which feeds a PlaintextBuilder that either
 * keeps the bytes or only adds up their size, so measuring and writing apply the same checks. The
 * text is a run of records with four-digit length prefixes: parameters, login ids and sites up to
 * the end marker, then two sections of change data. BuildPlaintext pads that text to whole cipher
 * blocks and EncipherDataFile enciphers it in place. Content that cannot be stored surfaces as a
 * DataFileError, which WhyUnwritable turns into a reason.
 */
#include "DataFile.h"
#include "RecordFormat.h"

#include "Cp1252.h"
#include "SiteFields.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

// Applies the rules Record enforces, but before a save and without throwing. The first problem
// found is the one reported, and only an unencodable character is handed back with it.
Storability CheckStorable(const wxString& text)
{
    if (const auto bad = Cp1252::FirstUnencodable(text)) {
        return {StorableProblem::Unencodable, *bad};
    }
    // Cp1252 takes one byte a character, so once the check above has passed this length equals the
    // byte count that Record limits.
    if (text.length() > MaxRecordLength) {
        return {StorableProblem::TooLong, wxUniChar()};
    }
    if (text.Contains(Markers::EndMarker)) {
        return {StorableProblem::Reserved, wxUniChar()};
    }
    return {};
}

namespace {

// Methods append whole records to Bytes and then call Settle, which empties Bytes when measuring.
// A position in Bytes therefore holds only until the next Settle.
class PlaintextBuilder {
public:
    // Measuring, each record is checked and counted, then dropped: the size of
    // the text without holding it.
    explicit PlaintextBuilder(bool measuring = false) : Measuring(measuring) {}

    // Encodes first and checks the bytes: one pass over the text instead of three.
    void Record(const wxString& content, const char* what)
    {
        // The length is known only after encoding, so four zeros hold its place and PutCount
        // overwrites them: "abc" becomes "0003abc". After a throw the unfinished record stays in
        // Bytes, so the builder must be dropped.
        const std::size_t start = Bytes.size();
        Bytes.append("0000");
        if (Cp1252::Encode(content, Bytes)) {
            throw DataFileError(std::string("a character cannot be stored in ") + what);
        }
        const std::size_t length = Bytes.size() - start - 4;
        if (length > MaxRecordLength) {
            throw DataFileError(std::string("a text is too long in ") + what);
        }
        // The search starts behind this record's own prefix, and going through a view keeps substr
        // from copying the bytes.
        if (std::string_view(Bytes.data(), Bytes.size()).substr(start + 4).find(EndMarkerBytes) !=
            std::string_view::npos) {
            throw DataFileError(std::string("the reserved end marker appears in ") + what);
        }
        PutCount(start, length);
        Settle();
    }

    // Writes the decimal text as a record of its own: 42 becomes "000242" and -5 becomes "0002-5".
    void Number(long value)
    {
        // A 64-bit long needs at most 20 characters with its sign, so to_chars cannot run out of
        // room and its error code is not looked at.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const auto length = static_cast<std::size_t>(end - digits);
        Count(length);
        Bytes.append(digits, length);
        Settle();
    }

    // Writes four bare digits with no text of their own: 3 becomes "0003". They serve as a count,
    // or as the length prefix of bytes the caller appends next.
    void Count(std::size_t n)
    {
        Bytes.append("0000");
        PutCount(Bytes.size() - 4, n);
        Settle();
    }

    // Four zero-padded digits at the given place; n is at most 9999 here.
    void PutCount(std::size_t at, std::size_t n)
    {
        // Fills from the last digit back, so 120 gives "0120". Digits beyond the fourth would be
        // dropped silently, which is why callers check their limits first.
        for (std::size_t i = 4; i-- > 0; n /= 10) {
            Bytes[at + i] = static_cast<char>('0' + n % 10);
        }
    }

    // A record of the change section: UTF-8, so that every folded name fits.
    void Utf8Record(const wxString& content)
    {
        // Unlike Record, this does not look for the end marker: these records come after it.
        const std::size_t start = Bytes.size();
        Bytes.append("0000");
        // Moments, devices and counts are ASCII: those need no converted copy
        // (a NUL goes the converter's way, as before).
        const wxStringCharType* chars = content.wx_str();
        const std::size_t length = content.length();
        if (std::all_of(chars, chars + length,
                        [](wxStringCharType c) { return c > 0 && c < 0x80; })) {
            if (length > MaxRecordLength) {
                throw DataFileError("a text is too long in the change section");
            }
            for (std::size_t i = 0; i < length; ++i) {
                Bytes.push_back(static_cast<char>(chars[i]));
            }
            PutCount(start, length);
            Settle();
            return;
        }
        const wxScopedCharBuffer utf8 = content.utf8_str();
        // The limit and the prefix count UTF-8 bytes, not characters: a lone "é" is written with
        // the prefix 0002.
        if (utf8.length() > MaxRecordLength) {
            throw DataFileError("a text is too long in the change section");
        }
        Bytes.append(utf8.data(), utf8.length());
        PutCount(start, utf8.length());
        Settle();
    }

    // Writes a count as a record, so 12 becomes "000212". Unlike Count, it is not bound to four
    // digits.
    void Utf8Count(std::size_t n)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        const auto length = static_cast<std::size_t>(end - digits);
        Count(length);
        Bytes.append(digits, length);
        Settle();
    }

    // Writes "0011LAST_RECORD" directly, because Record refuses this very text.
    void EndMarker()
    {
        Count(Markers::EndMarker.length());
        Bytes += Markers::EndMarker.ToStdString().c_str();
        Settle();
    }

    // Takes what another builder holds, and frees it.
    void Append(PlaintextBuilder& other)
    {
        // Both builders must be in the same mode: a keeping builder takes only the other's Bytes
        // and would lose a measured size.
        if (Measuring) {
            Measured += other.Size();
        } else {
            Bytes.append(other.Bytes);
        }
        // Swapping with a temporary releases the memory at the end of this statement; clear()
        // could keep the capacity.
        PlainBytes().swap(other.Bytes);
        other.Measured = 0;
    }

    std::size_t Size() const { return Measured + Bytes.size(); }

    const bool Measuring;
    PlainBytes Bytes;

private:
    // Must come after PutCount, since clearing Bytes removes the prefix that is still to be filled
    // in.
    void Settle()
    {
        if (Measuring) {
            Measured += Bytes.size();
            Bytes.clear();
        }
    }

    std::size_t Measured = 0;
};

// Writes the id, one moment and device for each SiteField in enum order, then the counted earlier
// versions. Live sites and the kept content of removed ones share this layout.
void WriteSiteFields(PlaintextBuilder& b, const SiteRecord& site)
{
    // Written as the reader completes it, so a copy read back writes the same bytes.
    b.Utf8Record(site.Id.empty() ? SiteFields::DerivedId(site.WebSite) : site.Id);
    std::optional<ChangeStamp> latest;
    for (const auto& stamp : site.Stamps) {
        // Worked out at most once a site, and only when a stamp lacks its moment. Such a stamp is
        // replaced whole, device included.
        if (stamp.Moment.empty() && !latest) {
            latest = SiteFields::LatestChange(site);
        }
        const ChangeStamp& written = stamp.Moment.empty() ? *latest : stamp;
        b.Utf8Record(written.Moment);
        b.Utf8Record(written.Device);
    }
    if (site.Earlier.size() > MaxEarlierValues) {
        throw DataFileError("a site holds too many earlier versions");
    }
    b.Utf8Count(site.Earlier.size());
    for (const auto& earlier : site.Earlier) {
        // One number carries both the field and the Apart flag: Password is 3, or 3 + 5 = 8 when
        // apart. Reordering SiteField would change what stored numbers mean.
        b.Utf8Count(static_cast<std::size_t>(earlier.Field) + (earlier.Apart ? SiteFieldCount : 0));
        b.Record(earlier.Value, "an earlier version of a site");
        b.Utf8Record(earlier.When.Moment);
        b.Utf8Record(earlier.When.Device);
    }
}

}  // namespace

namespace {

// The size of the record text, or a little more: one byte a character (UTF-8
// texts of the change section are ASCII but for a few folded names), a prefix
// a record, and room for the counts. Reserved at once, the text never grows:
// growing would hold it twice for a moment.
std::size_t RecordTextSizeOf(const DataFileSnapshot& s, const SiteStream& sites)
{
    // The fixed allowance comes to 32 + 24 + 56 + 160 = 272 bytes a site, on top of its texts.
    std::size_t size = 1024 + sites.TextLength + sites.Count * (8 * 4 + 24 + 14 * 4 + 5 * 32);
    for (const wxString* value :
         {&s.Parameters.AppVersion, &s.Parameters.ApplicationPassword, &s.Parameters.AutoConnect,
          &s.Parameters.PreferredLastUpdate, &s.Parameters.Changed}) {
        // Four bytes is the most UTF-8 needs for one character.
        size += 4 + value->length() * 4;
    }
    for (std::size_t i = 0; i < s.LoginIds.size(); ++i) {
        size += 8 + s.LoginIds[i].length() +
                (i < s.LoginIdMoments.size() ? s.LoginIdMoments[i].length() : 0);
    }
    for (const Deletion& d : s.SiteDeletions) {
        size += 5 * 4 + 24 + d.Name.length() * 4 + d.Moment.length() + d.TimeStamp.length() +
                d.Version.length();
    }
    for (const Deletion& d : s.LoginIdDeletions) {
        size += 2 * 4 + d.Name.length() * 4 + d.Moment.length();
    }
    return size;
}

}  // namespace

// The stream refers to the vector instead of copying it, so the vector must outlive the stream and
// stay unchanged while it is read.
SiteStream StreamOf(const std::vector<SiteRecord>& sites)
{
    SiteStream stream;
    stream.Count = sites.size();
    for (const SiteRecord& site : sites) {
        stream.TextLength += site.WebSite.length() + site.SiteUrl.length() + site.UserId.length() +
                             site.UserPassword.length() + site.TimeStamp.length() +
                             site.AdditionalData.length() + site.Version.length();
    }
    stream.ForEach = [&sites](const SiteStream::Each& each) {
        for (const SiteRecord& site : sites) {
            each(site);
        }
    };
    return stream;
}

PlainBytes BuildRecordText(const DataFileSnapshot& s)
{
    return BuildRecordText(s, StreamOf(s.Sites));
}

namespace {

void WriteRecordText(PlaintextBuilder& b, const DataFileSnapshot& s, const SiteStream& sites)
{
    // The login ids are counted with four bare digits, so their number is bounded before anything
    // is written.
    if (s.LoginIds.size() > MaxLoginIds) {
        throw DataFileError("too many login ids to store");
    }
    if (!b.Measuring) {
        b.Bytes.reserve(RecordTextSizeOf(s, sites));
    }
    const auto& p = s.Parameters;
    // The version comes from the marker, not from the snapshot's own FileVersion. The values after
    // it carry no names, so their order is the format.
    b.Record(Markers::CurrentFileVersion, "the parameters");
    for (const wxString* value :
         {&p.AppVersion, &p.ApplicationPassword, &p.SecondsToShutApplication,
          &p.SecondsToErasePassword, &p.PrinterPaperId, &p.DisplayPasswordMessage, &p.FontSize,
          &p.AutoConnect, &p.SecondsShutoffLag, &p.PreferredLastUpdate}) {
        b.Record(*value, "the parameters");
    }
    b.Count(s.LoginIds.size());
    for (const auto& id : s.LoginIds) {
        b.Record(id, "a login id");
    }
    // The versions and the fields' moments come after the end marker:
    // gathered on the way, so the sites are read once.
    PlaintextBuilder versions(b.Measuring);
    PlaintextBuilder fields(b.Measuring);
    std::size_t count = 0;
    // No count precedes the sites: the end marker alone closes the list, so it must not occur
    // inside a text.
    sites.ForEach([&](const SiteRecord& site) {
        for (const wxString* value : {&site.WebSite, &site.SiteUrl, &site.UserId,
                                      &site.UserPassword, &site.TimeStamp, &site.AdditionalData}) {
            b.Record(*value, "a site");
        }
        b.Number(site.AccessCount);
        // Both side builders are filled in site order, so their entries match the sites by
        // position.
        versions.Utf8Record(site.Version);
        WriteSiteFields(fields, site);
        // Counts the sites actually handed over; the stream's own Count only sizes the
        // reservation.
        ++count;
    });
    b.EndMarker();
    // Every reader of earlier releases stops at the end marker: what follows
    // is theirs to drop, not to choke on.
    b.Utf8Record(Markers::ChangesTag);
    b.Utf8Record(p.Changed);
    b.Utf8Count(s.LoginIds.size());
    for (std::size_t i = 0; i < s.LoginIds.size(); ++i) {
        // A missing moment is written as an empty record, keeping the moments in step with the
        // login ids.
        b.Utf8Record(i < s.LoginIdMoments.size() ? s.LoginIdMoments[i] : wxString());
    }
    b.Utf8Count(count);
    b.Append(versions);
    b.Utf8Count(s.SiteDeletions.size());
    for (const auto& d : s.SiteDeletions) {
        b.Utf8Record(d.Name);
        b.Utf8Record(d.Moment);
        b.Utf8Record(DecimalText(d.AccessCount));
        b.Utf8Record(d.TimeStamp);
        b.Utf8Record(d.Version);
    }
    b.Utf8Count(s.LoginIdDeletions.size());
    for (const auto& d : s.LoginIdDeletions) {
        b.Utf8Record(d.Name);
        b.Utf8Record(d.Moment);
    }
    b.Utf8Record(Markers::ChangesEnd);
    // The fields' own moments, each setting apart and the earlier versions:
    // a release that reads only the section before stops at its end.
    b.Utf8Record(Markers::FieldsTag);
    std::size_t settings = 0;
    for (const auto& column : SettingColumns) {
        // Must select the same settings as the skip in the loop below, or the count would not
        // match the records. With a stamp for FontSize alone it gives 3: that one and the two
        // settings outside the header.
        settings += !column.InHeader || p.Stamps.count(column.Name) > 0;
    }
    b.Utf8Count(settings);
    for (const auto& column : SettingColumns) {
        const auto stamp = p.Stamps.find(column.Name);
        if (column.InHeader && stamp == p.Stamps.end()) {
            continue;
        }
        b.Utf8Record(column.Name);
        // A header setting's value is already among the parameters, so it is left empty here. For
        // the others Setting falls back to the column's default, so the pointer is not null.
        b.Record(column.InHeader ? wxString() : *p.Setting(column.Name), "the parameters");
        b.Utf8Record(stamp == p.Stamps.end() ? wxString() : stamp->second.Moment);
        b.Utf8Record(stamp == p.Stamps.end() ? wxString() : stamp->second.Device);
    }
    b.Utf8Count(count);
    b.Append(fields);
    // Same list and order as in the section before; names are not repeated, so entries are matched
    // by position.
    b.Utf8Count(s.SiteDeletions.size());
    for (const auto& d : s.SiteDeletions) {
        b.Utf8Record(d.Id);
        b.Utf8Record(d.Seen);
        if (d.Content.size() > 1) {
            throw DataFileError("a removed site is kept twice");
        }
        b.Utf8Count(d.Content.size());
        for (const SiteRecord& site : d.Content) {
            for (const wxString* value :
                 {&site.WebSite, &site.SiteUrl, &site.UserId, &site.UserPassword, &site.TimeStamp,
                  &site.AdditionalData}) {
                b.Record(*value, "a removed site");
            }
            // Version and fields follow directly here, since a removed site is written whole in
            // one place.
            b.Number(site.AccessCount);
            b.Utf8Record(site.Version);
            WriteSiteFields(b, site);
        }
    }
    b.Utf8Count(s.LoginIdDeletions.size());
    for (const auto& d : s.LoginIdDeletions) {
        b.Utf8Record(d.Seen);
    }
    b.Utf8Record(Markers::FieldsEnd);
}

}  // namespace

PlainBytes BuildRecordText(const DataFileSnapshot& s, const SiteStream& sites)
{
    PlaintextBuilder b;
    WriteRecordText(b, s, sites);
    // A member is not moved on return by itself; without std::move the whole text would be copied.
    return std::move(b.Bytes);
}

// Runs the full write without keeping the text, so it throws for the same content as a real one.
// The padding is not included.
std::size_t RecordTextSize(const DataFileSnapshot& s)
{
    PlaintextBuilder b(true);
    WriteRecordText(b, s, StreamOf(s.Sites));
    return b.Size();
}

// Returns nothing when the snapshot can be written. A text of exactly the given size still passes,
// and exceptions other than DataFileError go on to the caller.
std::optional<std::string> WhyUnwritable(const DataFileSnapshot& snapshot, std::size_t size)
{
    try {
        if (RecordTextSize(snapshot) > size) {
            return std::string("it would be larger than a data file can be");
        }
    } catch (const DataFileError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

PlainBytes BuildPlaintext(const DataFileSnapshot& snapshot)
{
    return BuildPlaintext(snapshot, StreamOf(snapshot.Sites));
}

PlainBytes BuildPlaintext(const DataFileSnapshot& frame, const SiteStream& sites)
{
    PlainBytes text = BuildRecordText(frame, sites);
    // Blowfish works on blocks of 8 bytes. There is always at least one blank in front: 21 bytes
    // get 3, and 24 get a full 8.
    const std::size_t padding = 8 - text.size() % 8;
    text.insert(0, padding, ' ');
    return text;
}

PlainBytes EncipherDataFile(const DataFileSnapshot& snapshot, const BlowfishContext& context)
{
    return EncipherDataFile(snapshot, StreamOf(snapshot.Sites), context);
}

PlainBytes EncipherDataFile(const DataFileSnapshot& frame, const SiteStream& sites,
                            const BlowfishContext& context)
{
    PlainBytes bytes = BuildPlaintext(frame, sites);
    // Overwrites the plaintext in its own buffer, so no second copy is made; BuildPlaintext has
    // already made the length a multiple of 8.
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    return bytes;
}
