// Our own export: every column of a site, the stamp as stored.
#include "CsvFormat.h"

namespace {

std::vector<wxString> Write(const SiteRecord& s)
{
    // One cell for each column of the format, in the same order as HeaderText writes them. A new
    // column needs its cell at the same place here, or the later values would stand under the
    // wrong names.
    return {s.WebSite,
            s.SiteUrl,
            s.UserId,
            s.UserPassword,
            FormatText::NotesFromData(s.AdditionalData),
            s.TimeStamp,
            wxString::Format("%ld", s.AccessCount)};
}

}  // namespace

const CsvFormat& ClavoriumFormat()
{
    // The Local style hands a well-formed stamp back unchanged, with no shift between zones. URL,
    // additional data and access count may be absent from a header.
    static const CsvFormat format{"clavorium",
                                  "Clavorium",
                                  "clavorium-cli export",
                                  {{Field::Name, {"Website"}, true},
                                   {Field::Url, {"URL"}},
                                   {Field::LoginId, {"Login Id"}, true},
                                   {Field::Password, {"Password"}, true},
                                   {Field::Notes, {"Additional data"}},
                                   {Field::TimeStamp, {"Time stamp"}, true},
                                   {Field::AccessCount, {"Access count"}}},
                                  StampStyle::Local,
                                  nullptr,
                                  Write};
    return format;
}
