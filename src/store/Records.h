#pragma once

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

// The values of a site a person types, each changed on its own. The access
// count and the time stamp are uses, not edits: they have none.
enum class SiteField { Name, Url, UserId, Password, AdditionalData };
constexpr std::size_t SiteFieldCount = 5;

// When a value was typed, and on which computer. Of two, the later moment is
// current; a tie goes to the greater device, then the greater value, the same
// on every computer. An empty moment is older than all: a value from before
// change moments were kept.
struct ChangeStamp {
    wxString Moment;
    wxString Device;
    bool operator==(const ChangeStamp& o) const { return Moment == o.Moment && Device == o.Device; }
    bool operator!=(const ChangeStamp& o) const { return !(*this == o); }
    bool operator<(const ChangeStamp& o) const
    {
        return std::tie(Moment, Device) < std::tie(o.Moment, o.Device);
    }
};

// An earlier value of one of a site's fields: replaced here, or by a change
// made apart on another computer.
struct EarlierValue {
    SiteField Field = SiteField::Name;
    wxString Value;
    ChangeStamp When;
    // Replaced by a change made apart, not by an edit that had seen it.
    bool Apart = false;
    bool operator==(const EarlierValue& o) const
    {
        return Field == o.Field && Value == o.Value && When == o.When && Apart == o.Apart;
    }
    bool SameValue(const EarlierValue& o) const
    {
        return Field == o.Field && Value == o.Value && When == o.When;
    }
};

// The earlier versions a site keeps: newest first, at most this many, and at
// most this many characters of values together.
constexpr std::size_t MaxEarlierValues = 10;
constexpr std::size_t MaxEarlierCharacters = 20000;

// One row of Sites.
struct SiteRecord {
    wxString WebSite;
    wxString SiteUrl;
    wxString UserId;
    wxString UserPassword;
    wxString TimeStamp;
    wxString AdditionalData;
    long AccessCount = 0;
    // Its change history (SiteVersion's text): moves when the content changes,
    // never when the site is used.
    wxString Version{};
    // Its identity, the same on every computer and through renames.
    wxString Id{};
    // When each field was typed, by SiteField.
    std::array<ChangeStamp, SiteFieldCount> Stamps{};
    std::vector<EarlierValue> Earlier{};

    const wxString& Field(SiteField f) const;
    wxString& Field(SiteField f);
    const ChangeStamp& StampOf(SiteField f) const { return Stamps[static_cast<std::size_t>(f)]; }
    ChangeStamp& StampOf(SiteField f) { return Stamps[static_cast<std::size_t>(f)]; }
};

inline const wxString& SiteRecord::Field(SiteField f) const
{
    switch (f) {
        case SiteField::Name:
            return WebSite;
        case SiteField::Url:
            return SiteUrl;
        case SiteField::UserId:
            return UserId;
        case SiteField::Password:
            return UserPassword;
        case SiteField::AdditionalData:
            break;
    }
    return AdditionalData;
}

inline wxString& SiteRecord::Field(SiteField f)
{
    return const_cast<wxString&>(static_cast<const SiteRecord&>(*this).Field(f));
}

constexpr SiteField kSiteFields[SiteFieldCount] = {SiteField::Name, SiteField::Url,
                                                   SiteField::UserId, SiteField::Password,
                                                   SiteField::AdditionalData};

// The Parameters row as the database stores it: every column is text.
struct ParametersText {
    wxString FileVersion;
    wxString AppVersion;
    wxString ApplicationPassword;
    wxString SecondsToShutApplication;
    wxString SecondsToErasePassword;
    wxString PrinterPaperId;
    wxString DisplayPasswordMessage;
    wxString FontSize;
    wxString AutoConnect;
    wxString SecondsShutoffLag;
    wxString PreferredLastUpdate;
    // The moment the password or a setting last changed; empty when unknown.
    wxString Changed{};
    // The settings the classic header lacks, by column name (SettingColumns).
    std::map<wxString, wxString> Extra{};
    // When each setting was changed, by column name; one missing changed
    // when Changed says, on no known computer.
    std::map<wxString, ChangeStamp> Stamps{};

    // A setting's value by column name; nullptr for a name not in SettingColumns.
    const wxString* Setting(const wxString& name) const;
    wxString* Setting(const wxString& name);
    ChangeStamp StampOf(const wxString& name) const;
};

// Every setting that travels between computers, each changed on its own: the
// application password is one. Those the classic header lacks travel in the
// change section, with their value; a new setting is one row here (and its
// column in the working database).
struct SettingColumn {
    const char* Name;
    const char* Default;
    bool InHeader;
};
inline constexpr SettingColumn SettingColumns[] = {
    {"ApplicationPassword", "", true},
    {"SecondsToShutApplication", "120", true},
    {"SecondsToErasePassword", "15", true},
    {"PrinterPaperId", "3", true},
    {"DisplayPasswordMessage", "OuiAfficher", true},
    {"FontSize", "11", true},
    {"AutoConnect", "NON", true},
    {"SecondsShutoffLag", "10", true},
    {"CloseWithDesktop", "1", false},
    {"TypeEndsWithReturn", "0", false},
};

inline wxString* ParametersText::Setting(const wxString& name)
{
    const std::pair<const char*, wxString*> header[] = {
        {"ApplicationPassword", &ApplicationPassword},
        {"SecondsToShutApplication", &SecondsToShutApplication},
        {"SecondsToErasePassword", &SecondsToErasePassword},
        {"PrinterPaperId", &PrinterPaperId},
        {"DisplayPasswordMessage", &DisplayPasswordMessage},
        {"FontSize", &FontSize},
        {"AutoConnect", &AutoConnect},
        {"SecondsShutoffLag", &SecondsShutoffLag},
    };
    for (const auto& [column, value] : header) {
        if (name == column) {
            return value;
        }
    }
    for (const auto& column : SettingColumns) {
        if (!column.InHeader && name == column.Name) {
            const auto found = Extra.find(name);
            return found != Extra.end() ? &found->second
                                        : &Extra.emplace(name, column.Default).first->second;
        }
    }
    return nullptr;
}

inline const wxString* ParametersText::Setting(const wxString& name) const
{
    for (const auto& column : SettingColumns) {
        if (!column.InHeader && name == column.Name && Extra.count(name) == 0) {
            static const std::map<wxString, wxString> defaults = [] {
                std::map<wxString, wxString> d;
                for (const auto& c : SettingColumns) {
                    d.emplace(c.Name, c.Default);
                }
                return d;
            }();
            return &defaults.at(name);
        }
    }
    return const_cast<ParametersText*>(this)->Setting(name);
}

inline ChangeStamp ParametersText::StampOf(const wxString& name) const
{
    const auto found = Stamps.find(name);
    return found != Stamps.end() ? found->second : ChangeStamp{Changed, wxString()};
}

// What is left of a removed site or login id, so that a merge with a copy that
// still holds it removes it there too. Sites are named by their folded name.
struct Deletion {
    wxString Name;
    wxString Moment;
    long AccessCount = 0;  // a site's, kept so that merges in any order agree
    wxString TimeStamp{};
    wxString Version{};  // a site's: the histories of what was removed, for the same reason
    // When this computer first kept it, by its own clock: what expiry goes by,
    // never a moment another copy wrote.
    wxString Seen{};
    // A removed site's identity, which a copy may hold under another name;
    // empty for a rename, which leaves the site.
    wxString Id{};
    // What the removed site held, with its moments and history, while it can
    // still be restored: none, or one. An edit made apart that keeps the site
    // keeps this too.
    std::vector<SiteRecord> Content{};
    bool operator==(const Deletion& o) const
    {
        return Name == o.Name && Moment == o.Moment && AccessCount == o.AccessCount &&
               TimeStamp == o.TimeStamp && Version == o.Version && Seen == o.Seen && Id == o.Id &&
               Content.size() == o.Content.size();
    }
};

// Everything a data file holds, in the order it is written.
struct DataFileSnapshot {
    ParametersText Parameters;
    std::vector<wxString> LoginIds;  // ascending
    // The moment each login id was added, parallel to LoginIds; an entry
    // missing or empty is unknown.
    std::vector<wxString> LoginIdMoments{};
    std::vector<SiteRecord> Sites;             // ascending by WebSite
    std::vector<Deletion> SiteDeletions{};     // ascending by Name
    std::vector<Deletion> LoginIdDeletions{};  // ascending by Name
};

// The sites of a file, handed over one at a time in file order, so that a
// save need not hold a copy of every site: each may be one record, reused.
struct SiteStream {
    using Each = std::function<void(const SiteRecord&)>;
    std::function<void(const Each&)> ForEach;
    std::size_t Count = 0;
    // Of all their texts, in characters: room for the record text is made once.
    std::size_t TextLength = 0;
};

namespace Markers {
inline const wxString CurrentFileVersion = "FV1.11";
inline const wxString EndMarker = "LAST_RECORD";
inline const wxString EmptyData = "EmptyData";
inline const wxString DefaultTimeStamp = "1000-01-01 00:00:00";
inline const wxString ShowMessage = "OuiAfficher";
inline const wxString HideMessage = "NonAfficher";
inline const wxString AutoConnectOn = "OUI";
inline const wxString AutoConnectOff = "NON";
// The section of change moments after the end marker, and its last record.
inline const wxString ChangesTag = "CHANGES1";
inline const wxString ChangesEnd = "END_CHANGES";
// The section of each field's and each setting's moments that follows it.
inline const wxString FieldsTag = "CHANGES2";
inline const wxString FieldsEnd = "END_CHANGES2";
}  // namespace Markers

// Decimal text as the database's integer access reads it: leading blanks and a
// sign allowed, digits up to the first other character, 0 when there are none.
long ParseDecimal(const wxString& text);

// The decimal text of a number, as settings are stored and shown: "%ld".
inline wxString DecimalText(long value)
{
    return wxString::Format("%ld", value);
}
