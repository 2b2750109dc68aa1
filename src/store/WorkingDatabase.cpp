/*
 * Holds settings, login ids, sites and records of deletions in an in-memory SQLite database, and
 * turns them into snapshots and back. Open comes first, since it creates the tables the other
 * methods use. Single edits go through the wxSQLite3 wrapper with bound text, while the bulk reads
 * and writes of sites use the raw handle and the UTF-8 helpers below. An edit of a site takes a
 * new version from the shared Clock, and the moment found in that version stamps the site's
 * fields. Removals, and some renames, leave a row in Deletions. Replace and RestoreSite run inside
 * a Transaction, which rolls back unless it was committed.
 */
#include "WorkingDatabase.h"

#include "DataFile.h"
#include "NameFolding.h"
#include "SiteFields.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace {

// The runs of blanks are kept as the statements have always had them.
const char* const kCreateStatements[] = {
    "CREATE TABLE Parameters (FileVersion TEXT, AppVersion TEXT,                               "
    "ApplicationPassword TEXT, SecondsToShutApplication TEXT,                               "
    "SecondsToErasePassword TEXT, PrinterPaperId TEXT,                               "
    "DisplayPasswordMessage TEXT, FontSize TEXT, AutoConnect TEXT,                               "
    "SecondsShutoffLag TEXT, PreferredLastUpdate TEXT DEFAULT '0000-00-00 00:00', "
    "Changed TEXT DEFAULT '', CloseWithDesktop INTEGER DEFAULT 1, "
    "TypeEndsWithReturn INTEGER DEFAULT 0)",
    // When each setting last changed, and where; one missing changed when
    // Parameters.Changed says.
    "CREATE TABLE SettingStamps (Name TEXT PRIMARY KEY, Moment TEXT, Device TEXT)",
    "CREATE TABLE LoginIds (LoginId TEXT PRIMARY KEY, Added TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE Sites (WebSite TEXT PRIMARY KEY, SiteUrl TEXT, UserId TEXT,                      "
    "         "
    "UserPassword TEXT, TimeStamp TEXT, AdditionalData TEXT, AccessCount INT DEFAULT '0', "
    "Version TEXT NOT NULL DEFAULT '', Id TEXT NOT NULL DEFAULT '', "
    "Stamps TEXT NOT NULL DEFAULT '', Earlier TEXT NOT NULL DEFAULT '')",
    // Kind 0: a site, by its folded name; kind 1: a login id.
    "CREATE TABLE Deletions (Kind INT, Name TEXT, Moment TEXT, AccessCount INT, TimeStamp TEXT, "
    "Version TEXT NOT NULL DEFAULT '', Seen TEXT NOT NULL DEFAULT '', "
    "Id TEXT NOT NULL DEFAULT '', Content TEXT NOT NULL DEFAULT '', "
    "PRIMARY KEY (Kind, Name, Id))",
};

// The numbers are stored in the Kind column and compared there. Kind is declared INT, so SQLite
// turns the text that Text(kind) binds back into a number, both on storing and on comparing.
enum DeletionKind { SiteDeletion = 0, LoginIdDeletion = 1 };

// Binds each value, as text, to the parameters ?1, ?2, ... in order.
wxSQLite3Statement Prepare(wxSQLite3Database& db, const char* sql,
                           std::initializer_list<wxString> values)
{
    wxSQLite3Statement statement = db.PrepareStatement(sql);
    // SQLite counts parameters from 1. A list shorter than the statement's parameters leaves the
    // remaining ones NULL.
    int index = 1;
    for (const auto& value : values) {
        statement.Bind(index++, value);
    }
    return statement;
}

// Gives back the number of rows changed, which DeleteLoginId uses to learn whether the id was
// there at all.
int Update(wxSQLite3Database& db, const char* sql, std::initializer_list<wxString> values)
{
    return Prepare(db, sql, values).ExecuteUpdate();
}

// Numbers are bound as text like the other values of Prepare. A column declared INT stores "12" as
// the integer 12, and RowHolds relies on that when it asks for an integer AccessCount.
wxString Text(long value)
{
    return wxString::Format("%ld", value);
}

// Rows of "SELECT * FROM Sites": the columns in table order.
SiteRecord SiteFrom(wxSQLite3ResultSet& rows)
{
    // Positions follow the CREATE TABLE statement, where AccessCount is column 6. The insert
    // statement further down binds it last, so the two orders must not be mixed up.
    SiteRecord site;
    site.WebSite = rows.GetAsString(0);
    site.SiteUrl = rows.GetAsString(1);
    site.UserId = rows.GetAsString(2);
    site.UserPassword = rows.GetAsString(3);
    site.TimeStamp = rows.GetAsString(4);
    site.AdditionalData = rows.GetAsString(5);
    site.AccessCount = ParseDecimal(rows.GetAsString(6));
    site.Version = rows.GetAsString(7);
    site.Id = rows.GetAsString(8);
    SiteFields::ReadStamps(rows.GetAsString(9), site);
    site.Earlier = SiteFields::ReadEarlier(rows.GetAsString(10));
    return site;
}

// The statement must select the whole row of Sites in table order, since SiteFrom reads by
// position.
std::vector<SiteRecord> AllSites(wxSQLite3Database& db, const char* sql)
{
    std::vector<SiteRecord> sites;
    auto rows = db.ExecuteQuery(sql);
    while (rows.NextRow()) {
        sites.push_back(SiteFrom(rows));
    }
    return sites;
}

// The bulk statements of a load and a save go to SQLite directly, with UTF-8
// bytes: through the wrapper, converting every value to and from wxString
// costs more than the statements themselves.

struct Finalize {
    // As the deleter of Statement, this finalizes a prepared statement on each way out of its
    // scope, also when ThrowLastError leaves the function.
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// The same exception the wrapper raises; SQLite's message names tables and
// columns, never values.
[[noreturn]] void ThrowLastError(sqlite3* db)
{
    // SQLite keeps just the outcome of the latest call on the connection, so this has to run
    // before another call is made on it. The exception is built before unwinding finalizes the
    // caller's statements.
    throw wxSQLite3Exception(sqlite3_extended_errcode(db), wxString::FromUTF8(sqlite3_errmsg(db)));
}

// Ownership passes to the returned Statement. On failure SQLite leaves the pointer null, so there
// is nothing to release before throwing. A null handle is caught first, because the error text is
// otherwise read from the connection.
Statement PrepareDirect(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (db == nullptr) {
        throw wxSQLite3Exception(SQLITE_MISUSE, "the database is not open");
    }
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        ThrowLastError(db);
    }
    return Statement(statement);
}

// wxString holds UTF-32 here; anything that is not a character becomes U+FFFD.
std::size_t Utf8Of(std::uint32_t c, char* out)
{
    // Writes one to four bytes without a terminator and returns how many, so out needs room for
    // four. For example U+20AC takes the three-byte branch and gives E2 82 AC.
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    // Replaced before the width is chosen: U+FFFD then goes through the three-byte branch like an
    // ordinary character and gives EF BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = 0xFFFD;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Overwrites out but keeps the room it has, so a caller that passes the same string again seldom
// allocates.
void ToUtf8(const wxString& text, std::string& out)
{
    const wchar_t* in = text.wx_str();
    const std::size_t length = text.length();
    // Most text is ASCII: written in place, a character at a time only past it.
    out.resize(length);
    std::size_t i = 0;
    for (; i < length && static_cast<std::uint32_t>(in[i]) < 0x80; ++i) {
        out[i] = static_cast<char>(in[i]);
    }
    // Cuts the text back to its ASCII start before appending the rest. For "café" the loop above
    // stops at 3, the string shrinks to "caf", and the last character adds C3 A9, which makes five
    // bytes from four characters.
    out.resize(i);
    char bytes[4];
    for (; i < length; ++i) {
        out.append(bytes, Utf8Of(static_cast<std::uint32_t>(in[i]), bytes));
    }
}

// Reads a column's UTF-8 bytes against texts, as ToUtf8 and the packing of
// SiteFields would write them, without writing them.
class Utf8Match {
public:
    // Members are initialised in the order they are declared, Valid, At, End, and both the type
    // check and the use of At for End depend on it. A NULL column gives Valid false and two null
    // pointers, so Whole is false for it.
    Utf8Match(sqlite3_stmt* row, int column)
        // The type first: reading the text could convert it.
        : Valid(sqlite3_column_type(row, column) == SQLITE_TEXT),
          At(sqlite3_column_text(row, column)),
          End(At + (At != nullptr ? sqlite3_column_bytes(row, column) : 0))
    {
    }
    // Encodes one character at a time and compares it with the bytes at At. After the first
    // difference Valid stays false and At stays put, so further calls can be chained without a
    // check between them.
    Utf8Match& Text(const wxString& text)
    {
        const wchar_t* in = text.wx_str();
        char bytes[4];
        for (std::size_t i = 0, length = text.length(); Valid && i < length; ++i) {
            const std::size_t n = Utf8Of(static_cast<std::uint32_t>(in[i]), bytes);
            // The remaining length is checked before the bytes are compared, so nothing past End
            // is read.
            Valid = static_cast<std::size_t>(End - At) >= n && std::equal(bytes, bytes + n, At);
            At += Valid ? n : 0;
        }
        return *this;
    }
    // "<length>:<text>"
    Utf8Match& Packed(const wxString& text)
    {
        // The length counts characters, not bytes: "café" is matched as "4:" followed by five
        // bytes. The strict comparison in the next statement leaves room for the colon after the
        // digits.
        const std::string length = std::to_string(text.length());
        Valid = Valid && static_cast<std::size_t>(End - At) > length.size() &&
                std::equal(length.begin(), length.end(), At) && At[length.size()] == ':';
        At += Valid ? length.size() + 1 : 0;
        return Text(text);
    }
    // Reaching End matters as much as matching: a column "abcd" compared with "abc" is still
    // valid, but one byte is left over.
    bool Whole() const { return Valid && At == End; }

private:
    bool Valid;
    const unsigned char* At;
    const unsigned char* End;
};

// Room to decode into, wiped at the end: it held the texts, passwords among them.
struct DecodeRoom {
    std::wstring Text;
    DecodeRoom() = default;
    // One room is shared by reference through a whole loop. A copy would be a second buffer
    // holding decoded text.
    DecodeRoom(const DecodeRoom&) = delete;
    DecodeRoom& operator=(const DecodeRoom&) = delete;
    ~DecodeRoom() { std::fill(Text.begin(), Text.end(), L'\0'); }
};

// A malformed sequence becomes U+FFFD and decoding goes on after its first byte.
// Decoded into room that is kept, then given to text at once: a wxString
// written through a buffer is written twice.
void AssignUtf8(wxString& text, const unsigned char* in, std::size_t size, DecodeRoom& room)
{
    // Returning early here also guarantees that the buffer has at least one element when its
    // address is taken below.
    if (in == nullptr || size == 0) {
        text.clear();
        return;
    }
    // Each byte yields at most one character, so as many characters as there are bytes is enough
    // room. The room grows and is not shrunk, which spares later rows the allocation.
    if (room.Text.size() < size) {
        room.Text.resize(size);
    }
    wchar_t* out = &room.Text[0];
    std::size_t n = 0;
    for (std::size_t i = 0; i < size;) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            out[n++] = static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t c = 0;
        // The smallest code point that needs a sequence of this length. C1 81 decodes to 0x41,
        // which is below 0x80 and so is refused as overlong. Both bytes then become U+FFFD, the
        // second because it cannot start a sequence.
        std::uint32_t least = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, least = 0x10000;
        }
        // A byte that matched none of the lead patterns, such as a stray continuation byte, leaves
        // extra at 0 and is invalid from the start.
        bool valid = extra > 0;
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            // The bound is tested before the byte is read, so a sequence cut off at the end of the
            // column is treated as malformed.
            if (i + k >= size || (in[i + k] & 0xC0) != 0x80) {
                valid = false;
            } else {
                c = (c << 6) | (in[i + k] & 0x3F);
            }
        }
        if (!valid || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out[n++] = 0xFFFD;
            // Just one byte is skipped, so a good character that follows a broken lead byte is
            // still decoded.
            ++i;
            continue;
        }
        out[n++] = static_cast<wchar_t>(c);
        i += extra + 1;
    }
    // The count is needed because the room may be longer than this text and still hold the tail of
    // an earlier one.
    text.assign(out, n);
}

// A NULL column comes as a null pointer and ends as an empty text, so the caller cannot tell the
// two apart.
void ColumnInto(wxString& text, sqlite3_stmt* rows, int column, DecodeRoom& room)
{
    AssignUtf8(text, sqlite3_column_text(rows, column),
               static_cast<std::size_t>(sqlite3_column_bytes(rows, column)), room);
}

// Makes a room of its own for each call, which suits single columns. Loops over whole records
// share one room through ColumnInto instead.
wxString ColumnText(sqlite3_stmt* rows, int column)
{
    DecodeRoom room;
    wxString text;
    ColumnInto(text, rows, column, room);
    return text;
}

}  // namespace

WorkingDatabase::~WorkingDatabase()
{
    Close();
}

// A ":memory:" database lives as long as its connection, so each opening starts with empty tables
// and Close drops what they held.
void WorkingDatabase::Open()
{
    // One thread at a time uses the connection (the save worker runs while
    // the window waits for it), so SQLite's own locking is not needed.
    Db.Open(":memory:", wxEmptyString,
            WXSQLITE_OPEN_READWRITE | WXSQLITE_OPEN_CREATE | WXSQLITE_OPEN_NOMUTEX);
    for (const char* statement : kCreateStatements) {
        Db.ExecuteUpdate(statement);
    }
}

bool WorkingDatabase::IsOpen() const
{
    return Db.IsOpen();
}

// Can be called again on a closed database without effect. The count has to be taken before the
// connection closes, since TotalChanges gives 0 afterwards. The extra 1 moves the revision even
// when nothing was written: after 25 changes it reads 25 while open and 26 once closed.
void WorkingDatabase::Close()
{
    if (Db.IsOpen()) {
        // The next connection counts from zero again: the revision must not.
        ClosedRevisions += TotalChanges() + 1;
        Db.Close();
    }
}

// Counts the rows inserted, updated and deleted since this connection was opened. The handle is
// used for reading the counter alone, which is why the cast is made in a const method.
std::uint64_t WorkingDatabase::TotalChanges() const
{
    if (!Db.IsOpen()) {
        return 0;
    }
    // The wrapper does not give the count; its handle does.
    auto* handle = const_cast<HandleConnection&>(Db).Handle();
    return static_cast<std::uint64_t>(sqlite3_total_changes64(handle));
}

std::uint64_t WorkingDatabase::Revision() const
{
    // The sum goes on from the closed connections, so a revision remembered before a reopening is
    // not met again afterwards. Callers can compare two values to learn whether something was
    // written in between.
    return ClosedRevisions + TotalChanges();
}

// Marks a stretch of writes to be counted apart in BesideSiteTexts. The count at the start is
// taken before the first of them, so the object has to be made ahead of the writes it covers.
WorkingDatabase::Beside::Beside(WorkingDatabase& db) : Db(db), Before(db.TotalChanges())
{
    ++Db.BesideDepth;
}

// With nested objects the outermost one alone adds its span. If it starts at 10 changes and ends
// at 15, and an inner one covered two of those, 5 is added and not 7.
WorkingDatabase::Beside::~Beside()
{
    // A write that failed halfway changed only what it leaves alone.
    if (--Db.BesideDepth == 0) {
        Db.BesideSiteTexts += Db.TotalChanges() - Before;
    }
}

// Expects an empty Parameters table, as ReplaceWithin leaves it: the statement adds a row, and the
// updates below carry no WHERE and would change each row present.
void WorkingDatabase::InsertParameters(const ParametersText& p)
{
    const Beside beside(*this);
    Update(Db,
           "INSERT INTO Parameters (FileVersion, AppVersion, ApplicationPassword, "
           "SecondsToShutApplication, SecondsToErasePassword, PrinterPaperId, "
           "DisplayPasswordMessage, FontSize, AutoConnect, SecondsShutoffLag, PreferredLastUpdate, "
           "Changed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
           {p.FileVersion, p.AppVersion, p.ApplicationPassword, p.SecondsToShutApplication,
            p.SecondsToErasePassword, p.PrinterPaperId, p.DisplayPasswordMessage, p.FontSize,
            p.AutoConnect, p.SecondsShutoffLag, p.PreferredLastUpdate, p.Changed});
    Clock.Observe(p.Changed);
    // The columns marked InHeader are covered by the INSERT above. The others are written one at a
    // time, and Setting has to give a valid pointer for each of them because it is dereferenced
    // here.
    for (const auto& column : SettingColumns) {
        if (!column.InHeader) {
            // The column's name comes from the fixed table, never from input.
            Update(Db, (wxString("UPDATE Parameters SET ") + column.Name + " = ?1").utf8_str(),
                   {*p.Setting(column.Name)});
        }
    }
    // The stamps are to be exactly those of p, so older ones go first. Below, a stamp whose name
    // Setting does not know is dropped.
    Db.ExecuteUpdate("DELETE FROM SettingStamps");
    for (const auto& [name, stamp] : p.Stamps) {
        if (p.Setting(name) != nullptr) {
            StampSetting(name, stamp);
        }
    }
}

// Name is the primary key, so a second stamp for a setting replaces the first. Which moment is
// later is not compared here.
void WorkingDatabase::StampSetting(const wxString& name, const ChangeStamp& stamp)
{
    Update(Db,
           "INSERT INTO SettingStamps (Name, Moment, Device) VALUES (?1, ?2, ?3) "
           "ON CONFLICT (Name) DO UPDATE SET Moment = excluded.Moment, Device = excluded.Device",
           {name, stamp.Moment, stamp.Device});
    Clock.Observe(stamp.Moment);
}

// Stamps the named settings with one new moment and returns it, for the caller to store as
// Changed. It must run before Changed is overwritten. Say Changed is A and no stamps exist:
// changing FontSize at B gives the other settings a stamp of A and FontSize one of B. Without the
// stamps of A, the others would seem to have changed at B as well. With no Parameters row, the old
// moment is empty.
wxString WorkingDatabase::StampSettings(std::initializer_list<const char*> names)
{
    // The others keep the moment they had, which the row's Changed no longer tells.
    const wxString before =
        Db.ExecuteScalar("SELECT COUNT(*) FROM Parameters") > 0
            ? wxString(Db.ExecuteQuery("SELECT Changed FROM Parameters").GetAsString(0))
            : wxString();
    // DO NOTHING keeps a stamp that is already there, so this loop fills gaps and leaves known
    // moments as they are.
    for (const auto& column : SettingColumns) {
        Update(Db,
               "INSERT INTO SettingStamps (Name, Moment, Device) VALUES (?1, ?2, '') "
               "ON CONFLICT (Name) DO NOTHING",
               {column.Name, before});
    }
    // Taken once, so that settings changed together carry the same moment as the row's Changed.
    const wxString moment = Clock.NextMoment();
    for (const char* name : names) {
        StampSetting(name, {moment, Clock.Device()});
    }
    return moment;
}

// Reads by column name, so the order of the columns in the table does not matter here. No row
// gives nullopt, and SnapshotWithoutSites then keeps the default parameters.
std::optional<ParametersText> WorkingDatabase::ReadParameters()
{
    auto rows = Db.ExecuteQuery("SELECT * FROM Parameters");
    if (!rows.NextRow()) {
        return std::nullopt;
    }
    ParametersText p;
    p.FileVersion = rows.GetAsString("FileVersion");
    p.AppVersion = rows.GetAsString("AppVersion");
    p.ApplicationPassword = rows.GetAsString("ApplicationPassword");
    p.SecondsToShutApplication = rows.GetAsString("SecondsToShutApplication");
    p.SecondsToErasePassword = rows.GetAsString("SecondsToErasePassword");
    p.PrinterPaperId = rows.GetAsString("PrinterPaperId");
    p.DisplayPasswordMessage = rows.GetAsString("DisplayPasswordMessage");
    p.FontSize = rows.GetAsString("FontSize");
    p.AutoConnect = rows.GetAsString("AutoConnect");
    p.SecondsShutoffLag = rows.GetAsString("SecondsShutoffLag");
    p.PreferredLastUpdate = rows.GetAsString("PreferredLastUpdate");
    p.Changed = rows.GetAsString("Changed");
    // Settings outside the header have no member of their own filled here; they go into Extra
    // under their column name.
    for (const auto& column : SettingColumns) {
        if (!column.InHeader) {
            p.Extra[column.Name] = rows.GetAsString(column.Name);
        }
    }
    auto stamps = Db.ExecuteQuery("SELECT Name, Moment, Device FROM SettingStamps ORDER BY Name");
    while (stamps.NextRow()) {
        p.Stamps[stamps.GetAsString(0)] = {stamps.GetAsString(1), stamps.GetAsString(2)};
    }
    return p;
}

void WorkingDatabase::SetApplicationPassword(const wxString& password)
{
    const Beside beside(*this);
    // The argument list is evaluated before the statement runs, so StampSettings still reads the
    // old Changed and the UPDATE then stores the new one.
    Update(Db, "UPDATE Parameters SET ApplicationPassword = ?1, Changed = ?2",
           {password, StampSettings({"ApplicationPassword"})});
}

void WorkingDatabase::SetParameter(Parameter column, const wxString& value)
{
    const Beside beside(*this);
    // The column comes from this fixed set, never from input.
    const char* sql = nullptr;
    const char* name = nullptr;
    // A column name cannot be bound as a parameter, so each case brings its whole statement. The
    // name beside it has to be the same column, because the stamp is stored under it.
    switch (column) {
        case Parameter::DisplayPasswordMessage:
            sql = "UPDATE Parameters SET DisplayPasswordMessage = ?1, Changed = ?2";
            name = "DisplayPasswordMessage";
            break;
        case Parameter::FontSize:
            sql = "UPDATE Parameters SET FontSize = ?1, Changed = ?2";
            name = "FontSize";
            break;
        case Parameter::AutoConnect:
            sql = "UPDATE Parameters SET AutoConnect = ?1, Changed = ?2";
            name = "AutoConnect";
            break;
        case Parameter::PrinterPaperId:
            sql = "UPDATE Parameters SET PrinterPaperId = ?1, Changed = ?2";
            name = "PrinterPaperId";
            break;
    }
    Update(Db, sql, {value, StampSettings({name})});
}

// Writes the four settings in one statement under one moment. Each of them is stamped, also one
// whose value stayed the same.
void WorkingDatabase::SetDelays(long secondsToShut, long secondsToErase, long secondsShutoffLag,
                                const wxString& displayPasswordMessage)
{
    const Beside beside(*this);
    Update(
        Db,
        "UPDATE Parameters SET SecondsToShutApplication = ?1, SecondsToErasePassword = ?2, "
        "SecondsShutoffLag = ?3, DisplayPasswordMessage = ?4, Changed = ?5",
        {Text(secondsToShut), Text(secondsToErase), Text(secondsShutoffLag), displayPasswordMessage,
         StampSettings({"SecondsToShutApplication", "SecondsToErasePassword", "SecondsShutoffLag",
                        "DisplayPasswordMessage"})});
}

WorkingDatabase::DesktopSettings WorkingDatabase::ReadDesktopSettings()
{
    DesktopSettings settings;
    auto rows = Db.ExecuteQuery("SELECT CloseWithDesktop, TypeEndsWithReturn FROM Parameters");
    if (rows.NextRow()) {
        // The second argument is what a NULL column yields: 1 for CloseWithDesktop and 0 for
        // TypeEndsWithReturn, the same as the defaults in the table. Without a row, the initial
        // values of DesktopSettings are returned.
        settings.CloseWithDesktop = rows.GetInt(0, 1) != 0;
        settings.TypeEndsWithReturn = rows.GetInt(1, 0) != 0;
    }
    return settings;
}

void WorkingDatabase::SetDesktopSettings(const DesktopSettings& settings)
{
    const Beside beside(*this);
    auto statement = Db.PrepareStatement(
        "UPDATE Parameters SET CloseWithDesktop = ?1, TypeEndsWithReturn = ?2, Changed = ?3");
    statement.Bind(1, settings.CloseWithDesktop ? 1 : 0);
    statement.Bind(2, settings.TypeEndsWithReturn ? 1 : 0);
    // The statement is prepared but has not run yet, so StampSettings still finds the previous
    // Changed in the row.
    statement.Bind(3, StampSettings({"CloseWithDesktop", "TypeEndsWithReturn"}));
    statement.ExecuteUpdate();
}

std::vector<wxString> WorkingDatabase::LoginIds()
{
    std::vector<wxString> ids;
    auto rows = Db.ExecuteQuery("SELECT * FROM LoginIds ORDER BY LoginId");
    while (rows.NextRow()) {
        ids.push_back(rows.GetAsString(0));
    }
    return ids;
}

// Gives the id the present moment. InsertLoginId is for ids that bring the moment at which they
// were added.
void WorkingDatabase::AddLoginId(const wxString& id)
{
    InsertLoginId(id, Clock.NextMoment());
}

// LoginId is the primary key, so adding an id that exists raises an exception, and the clock is
// then not told of the moment.
void WorkingDatabase::InsertLoginId(const wxString& id, const wxString& added)
{
    const Beside beside(*this);
    Update(Db, "INSERT INTO LoginIds (LoginId, Added) VALUES (?1, ?2)", {id, added});
    Clock.Observe(added);
}

void WorkingDatabase::RenameLoginId(const wxString& from, const wxString& to)
{
    const Beside beside(*this);
    // One moment serves both halves of the rename: the new id is added and the old one deleted at
    // the same time.
    const wxString moment = Clock.NextMoment();
    Update(Db, "UPDATE LoginIds SET LoginId = ?1, Added = ?2 WHERE LoginId = ?3",
           {to, moment, from});
    // With the same name on both sides the row just gets a new Added. A deletion recorded then
    // would speak of an id that is still present.
    if (from != to) {
        RecordDeletion({from, moment, 0, wxString()}, LoginIdDeletion);
    }
}

void WorkingDatabase::DeleteLoginId(const wxString& id)
{
    const Beside beside(*this);
    // An id that was not in the table leaves no deletion behind.
    if (Update(Db, "DELETE FROM LoginIds WHERE LoginId = ?1", {id}) > 0) {
        RecordDeletion({id, Clock.NextMoment(), 0, wxString()}, LoginIdDeletion);
    }
}

// Stores a deletion under Kind, Name and Id, joining it with one already there. The SQL keeps the
// later Moment, the larger count and TimeStamp, and the earliest Seen that is not empty: a stored
// "5" and a new "3" give "3", while a new empty one leaves "5". A new deletion without Content
// does not wipe the one kept.
void WorkingDatabase::RecordDeletion(const Deletion& d, int kind)
{
    // The later deletion of a name is the one kept, with every history it removed.
    SiteVersion version;
    SiteVersion::Parse(d.Version, version);
    auto rows =
        Prepare(Db, "SELECT Version FROM Deletions WHERE Kind = ?1 AND Name = ?2 AND Id = ?3",
                {Text(kind), d.Name, d.Id})
            .ExecuteQuery();
    // Version histories cannot be joined by SQL functions, so the stored one is merged here. The
    // statement below can then simply overwrite Version with the joined text.
    if (rows.NextRow()) {
        SiteVersion earlier;
        SiteVersion::Parse(rows.GetAsString(0), earlier);
        version.Join(earlier);
    }
    Update(Db,
           "INSERT INTO Deletions (Kind, Name, Moment, AccessCount, TimeStamp, Version, Seen, Id, "
           "Content) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
           "ON CONFLICT (Kind, Name, Id) DO UPDATE SET "
           "Content = CASE WHEN excluded.Content = '' THEN Content ELSE excluded.Content END, "
           "Moment = max(Moment, excluded.Moment), "
           "AccessCount = max(AccessCount, excluded.AccessCount), "
           "TimeStamp = max(TimeStamp, excluded.TimeStamp), Version = excluded.Version, "
           "Seen = CASE WHEN Seen = '' THEN excluded.Seen WHEN excluded.Seen = '' THEN Seen "
           "ELSE min(Seen, excluded.Seen) END",
           {Text(kind), d.Name, d.Moment, Text(d.AccessCount), d.TimeStamp, version.Text(), d.Seen,
            d.Id, d.Content.empty() ? wxString() : SiteFields::RecordText(d.Content[0])});
    Clock.Observe(d.Moment);
}

namespace {

// Reads the same positions as SiteFrom, but through the raw statement. The record may still hold
// the previous row, so each field stored in the table has to be written on each call.
void ReadSavedColumns(sqlite3_stmt* row, SiteRecord& site, DecodeRoom& room, wxString& packed)
{
    // Each text decoded straight into its place: a copy of every text costs
    // as much as reading them.
    int column = 0;
    for (wxString* text : {&site.WebSite, &site.SiteUrl, &site.UserId, &site.UserPassword,
                           &site.TimeStamp, &site.AdditionalData}) {
        ColumnInto(*text, row, column++, room);
    }
    site.AccessCount = static_cast<long>(sqlite3_column_int64(row, 6));
    ColumnInto(site.Version, row, 7, room);
    ColumnInto(site.Id, row, 8, room);
    ColumnInto(packed, row, 9, room);
    // Unpacked before the next column is read, because packed is used again for Earlier.
    SiteFields::ReadStamps(packed, site);
    ColumnInto(packed, row, 10, room);
    // The vector has to be cleared explicitly, or a reused record would keep the earlier values of
    // the site before it.
    if (packed.empty()) {
        site.Earlier.clear();
    } else {
        site.Earlier = SiteFields::ReadEarlier(packed);
    }
}

// Selects the columns in table order, as ReadSavedColumns expects them. Names sort by their UTF-8
// bytes, SQLite's default for text.
const char* const SitesInFileOrder = "SELECT * FROM Sites ORDER BY WebSite";

}  // namespace

std::vector<SiteRecord> WorkingDatabase::SitesForSaving()
{
    sqlite3* db = Db.Handle();
    const Statement rows = PrepareDirect(db, SitesInFileOrder);
    std::vector<SiteRecord> sites;
    // Growing would copy every string: wxString is copied, not moved.
    sites.reserve(static_cast<std::size_t>(SiteCount()));
    DecodeRoom room;
    wxString packed;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        // The record is created in the vector first and filled there, so no finished record has to
        // be copied in.
        ReadSavedColumns(rows.get(), sites.emplace_back(), room, packed);
    }
    // The loop also ends on an error. Throwing here keeps a list that was cut short from being
    // taken for the whole table.
    if (step != SQLITE_DONE) {
        ThrowLastError(db);
    }
    return sites;
}

// Measures the sites now but reads them when ForEach is called. The database must still be open
// then, since the callback holds the raw handle, and a write in between would make Count and
// TextLength differ from what is streamed.
SiteStream WorkingDatabase::StreamSitesForSaving()
{
    SiteStream stream;
    sqlite3* db = Db.Handle();
    {
        const Statement sizes = PrepareDirect(
            db,
            "SELECT COUNT(*),TOTAL(LENGTH(WebSite))+TOTAL(LENGTH(SiteUrl))+"
            "TOTAL(LENGTH(UserId))+TOTAL(LENGTH(UserPassword))+TOTAL(LENGTH(TimeStamp))+"
            "TOTAL(LENGTH(AdditionalData))+TOTAL(LENGTH(Version))+TOTAL(LENGTH(Id))+"
            "TOTAL(LENGTH(Stamps))+TOTAL(LENGTH(Earlier)) FROM Sites");
        if (sqlite3_step(sizes.get()) != SQLITE_ROW) {
            ThrowLastError(db);
        }
        stream.Count = static_cast<std::size_t>(sqlite3_column_int64(sizes.get(), 0));
        // TOTAL gives a floating-point number, and 0.0 for an empty table where SUM would give
        // NULL. LENGTH counts characters in a text, so this is not a size in UTF-8 bytes.
        stream.TextLength = static_cast<std::size_t>(sqlite3_column_double(sizes.get(), 1));
    }
    stream.ForEach = [db](const SiteStream::Each& each) {
        const Statement rows = PrepareDirect(db, SitesInFileOrder);
        // The record passed to the callback is overwritten by the next row, so a receiver that
        // wants to keep something has to copy it.
        SiteRecord site;  // one for all: its strings keep their room
        DecodeRoom room;
        wxString packed;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
            ReadSavedColumns(rows.get(), site, room, packed);
            each(site);
        }
        if (step != SQLITE_DONE) {
            ThrowLastError(db);
        }
    };
    return stream;
}

// The most used sites come first and equal counts go by name: counts a 3, c 7, b 7 give b, c, a.
std::vector<std::pair<wxString, long>> WorkingDatabase::SitesForList()
{
    std::vector<std::pair<wxString, long>> sites;
    auto rows = Db.ExecuteQuery(
        "SELECT WebSite,AccessCount FROM Sites ORDER BY AccessCount DESC,WebSite ASC");
    while (rows.NextRow()) {
        sites.emplace_back(rows.GetAsString(0), ParseDecimal(rows.GetAsString(1)));
    }
    return sites;
}

std::vector<std::pair<wxString, wxString>> WorkingDatabase::SitesForComparison()
{
    std::vector<std::pair<wxString, wxString>> sites;
    auto rows = Db.ExecuteQuery("SELECT WebSite,TimeStamp FROM Sites ORDER BY WebSite");
    while (rows.NextRow()) {
        sites.emplace_back(rows.GetAsString(0), rows.GetAsString(1));
    }
    return sites;
}

// Uses the same name order as SitesForComparison, so entries at one index belong to the same site
// as long as nothing is written between the two calls.
std::vector<wxString> WorkingDatabase::SiteMoments()
{
    std::vector<wxString> moments;
    auto rows = Db.ExecuteQuery("SELECT Version FROM Sites ORDER BY WebSite");
    while (rows.NextRow()) {
        moments.push_back(SiteVersion::LatestIn(rows.GetAsString(0)));
    }
    return moments;
}

std::vector<SiteRecord> WorkingDatabase::SitesForPrinting()
{
    // By name: rows a merge added or a rename moved would otherwise come last.
    return AllSites(Db, "SELECT * FROM Sites ORDER BY WebSite");
}

// The name has to match exactly. Folded names are compared elsewhere, as in RestoreSite, and not
// by this query.
std::optional<SiteRecord> WorkingDatabase::ReadSite(const wxString& name)
{
    auto rows = Prepare(Db, "SELECT * FROM Sites WHERE WebSite = ?1", {name}).ExecuteQuery();
    if (!rows.NextRow()) {
        return std::nullopt;
    }
    return SiteFrom(rows);
}

// Fetches four columns and leaves the stamps and earlier values packed, which a mere selection
// does not need.
std::optional<WorkingDatabase::Selection> WorkingDatabase::ReadSiteForSelection(
    const wxString& name)
{
    auto rows = Prepare(Db,
                        "SELECT SiteUrl, UserId, UserPassword, AccessCount FROM Sites "
                        "WHERE WebSite = ?1",
                        {name})
                    .ExecuteQuery();
    if (!rows.NextRow()) {
        return std::nullopt;
    }
    return Selection{rows.GetAsString(0), rows.GetAsString(1), rows.GetAsString(2),
                     ParseDecimal(rows.GetAsString(3))};
}

// No site gives nullopt, while a site whose password is empty gives an empty text; callers should
// keep the two apart.
std::optional<wxString> WorkingDatabase::ReadPassword(const wxString& name)
{
    auto rows =
        Prepare(Db, "SELECT UserPassword FROM Sites WHERE WebSite = ?1", {name}).ExecuteQuery();
    if (!rows.NextRow()) {
        return std::nullopt;
    }
    return rows.GetAsString(0);
}

// Leaves Version and Stamps as they are, so using a site does not count as an edit of it. The new
// count is computed by the caller, not added to the stored one.
void WorkingDatabase::CountUse(const wxString& name, long accessCount, const wxString& timeStamp)
{
    const Beside beside(*this);
    Update(Db, "UPDATE Sites SET AccessCount = ?1, TimeStamp = ?2 WHERE WebSite = ?3",
           {Text(accessCount), timeStamp, name});
}

void WorkingDatabase::InsertSite(const SiteRecord& s)
{
    InsertSites({s});
}

// For sites that bring their own history: the version is stored as given, and Stored completes a
// missing identity or stamp.
void WorkingDatabase::InsertSites(const std::vector<SiteRecord>& sites)
{
    InsertSiteRows(sites, false);
}

// For sites without a history of their own here: whatever Version, Id, Stamps and Earlier they
// carry is replaced.
void WorkingDatabase::InsertNewSites(const std::vector<SiteRecord>& sites)
{
    InsertSiteRows(sites, true);
}

namespace {

// The columns of Sites in the order the statements below bind them.
constexpr int kSiteColumns = 11;
// AccessCount is bound last, as ?11, so that the text columns fill ?1 to ?10 and BindRow can loop
// over them. The UPDATE in ReplaceSites numbers its parameters the same way.
const char* const kInsertSite =
    "INSERT INTO Sites (WebSite, SiteUrl, UserId, UserPassword, TimeStamp, AdditionalData, "
    "Version, Id, Stamps, Earlier, AccessCount) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";

// A site's text columns as the table holds them, in UTF-8; reused from one
// site to the next, so that their room is made once.
using RowBytes = std::array<std::string, kSiteColumns - 1>;

// The order of the list is that of ?1 to ?10. The version is passed separately because a batch of
// new sites shares one that is not in the records. The packed texts are named locals since the
// list holds pointers to them.
void ToRowBytes(const SiteRecord& site, const wxString& version, RowBytes& bytes)
{
    const wxString stampsText = SiteFields::StampsText(site);
    const wxString earlierText = SiteFields::EarlierText(site.Earlier);
    std::size_t index = 0;
    for (const wxString* value :
         {&site.WebSite, &site.SiteUrl, &site.UserId, &site.UserPassword, &site.TimeStamp,
          &site.AdditionalData, &version, &site.Id, &stampsText, &earlierText}) {
        ToUtf8(*value, bytes[index++]);
    }
}

// The bytes must outlive the next step of the statement. An empty string still has a non-null data
// pointer, so it is stored as empty text and not as NULL, which the NOT NULL columns and RowHolds
// depend on.
void BindRow(sqlite3_stmt* statement, const RowBytes& bytes, long accessCount)
{
    // A statement that has been stepped refuses new values until it is reset. On a fresh one the
    // reset does nothing.
    sqlite3_reset(statement);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The bytes stay put until the statement steps: SQLite need not copy them.
        sqlite3_bind_text(statement, static_cast<int>(i) + 1, bytes[i].data(),
                          static_cast<int>(bytes[i].size()), SQLITE_STATIC);
    }
    // The number of columns is also the number of the last parameter, ?11.
    sqlite3_bind_int64(statement, kSiteColumns, accessCount);
}

// Whether a row read in the insert's column order holds exactly what the
// insert would write for the site: read in place, nothing converted.
bool RowHolds(sqlite3_stmt* row, const SiteRecord& site)
{
    // Counts along the SELECT in ReplaceSites, which lists the columns as kInsertSite does. A
    // column added to one must be added to the other and here.
    int column = 0;
    for (const wxString* value : {&site.WebSite, &site.SiteUrl, &site.UserId, &site.UserPassword,
                                  &site.TimeStamp, &site.AdditionalData, &site.Version, &site.Id}) {
        if (!Utf8Match(row, column++).Text(*value).Whole()) {
            return false;
        }
    }
    // If the packing here drifted from the one the column is written with, unchanged rows would
    // look changed and be written again.
    Utf8Match stamps(row, column++);
    for (const auto& stamp : site.Stamps) {
        stamps.Packed(stamp.Moment).Packed(stamp.Device);
    }
    if (!stamps.Whole()) {
        return false;
    }
    Utf8Match earlier(row, column++);
    for (const auto& value : site.Earlier) {
        // A value marked Apart is told by adding 5 to its field number: field 2 becomes 7 and is
        // matched as "1:7".
        const int field = static_cast<int>(value.Field) + (value.Apart ? 5 : 0);
        earlier.Packed(wxString::Format("%d", field))
            .Packed(value.Value)
            .Packed(value.When.Moment)
            .Packed(value.When.Device);
    }
    // By now column is 10, the AccessCount. The type is checked too, so a count that the table
    // holds as text or NULL is not taken as equal.
    return earlier.Whole() && sqlite3_column_type(row, column) == SQLITE_INTEGER &&
           sqlite3_column_int64(row, column) == site.AccessCount;
}

}  // namespace

// Returns s itself when its Id and first stamp are present, and otherwise completes a copy in
// completed. The reference therefore holds until completed is used again. Either way the clock is
// told of the site's latest moment first.
const SiteRecord& WorkingDatabase::Stored(const SiteRecord& s, SiteRecord& completed)
{
    Clock.Observe(SiteVersion::LatestIn(s.Version));
    if (s.Id.empty() || s.Stamps[0].Moment.empty()) {
        completed = s;
        SiteFields::Complete(completed);
        return completed;
    }
    return s;
}

// Writes the batch through one statement. A name that is already in the table breaks the primary
// key and throws, with the rows before it already inserted, so callers that need all or nothing
// open a Transaction.
void WorkingDatabase::InsertSiteRows(const std::vector<SiteRecord>& sites, bool changedNow)
{
    sqlite3* db = Db.Handle();
    // One statement for the whole batch: preparing it per row costs more than the insert.
    const Statement statement = PrepareDirect(db, kInsertSite);
    RowBytes bytes;
    // Sites that come from elsewhere (an import) are changed now, all at one moment.
    wxString stamped;
    ChangeStamp now;
    SiteRecord completed;
    for (const auto& s : sites) {
        if (s.WebSite.empty()) {
            continue;  // a site without a name is never kept
        }
        const SiteRecord* site = &s;
        const wxString* version = &s.Version;
        if (changedNow) {
            // The version is made at the first site that has a name, so an empty batch takes no
            // moment from the clock.
            if (stamped.empty()) {
                stamped = NewVersion(wxString());
                now = {SiteVersion::LatestIn(stamped), Clock.Device()};
            }
            version = &stamped;
            // Copied so that the caller's record stays as it was. The index in the Id counts
            // skipped nameless sites too: the third entry of the batch ends in "-2" even if the
            // second had no name.
            completed = s;
            // One moment for all: the place in the batch tells them apart.
            completed.Id = SiteFields::NewId(now) +
                           wxString::Format("-%zu", static_cast<std::size_t>(&s - sites.data()));
            completed.Stamps.fill(now);
            completed.Earlier.clear();
            site = &completed;
        } else {
            // The version pointer stays on s.Version, so the version is stored as given even when
            // a completed copy supplies the other columns.
            site = &Stored(s, completed);
        }
        ToRowBytes(*site, *version, bytes);
        BindRow(statement.get(), bytes, s.AccessCount);
        if (sqlite3_step(statement.get()) != SQLITE_DONE) {
            ThrowLastError(db);
        }
    }
}

// Walks the sorted table and the sorted sites side by side. With a, b, d in the table and b, c, d
// given, a is gone, c is added, and b and d are written just if RowHolds finds a difference. No
// transaction is opened here, so a failure halfway leaves the earlier writes in place unless the
// caller holds one, as Replace does.
void WorkingDatabase::ReplaceSites(const std::vector<SiteRecord>& sites)
{
    // Only the rows that differ are written: a merge changes some sites, and
    // writing every row costs more than the merge. The table ends as a whole
    // rewrite leaves it; sites out of name order, or two of one name, are
    // written whole, and fail as before.
    sqlite3* db = Db.Handle();
    // Positions in sites, not copies, since a record holds many strings.
    std::vector<std::size_t> changed;
    std::vector<std::size_t> added;
    std::vector<std::string> gone;
    bool inOrder = true;
    {
        // The enclosing block finalizes this reading statement before the first write to Sites.
        const Statement rows = PrepareDirect(
            db,
            "SELECT WebSite, SiteUrl, UserId, UserPassword, TimeStamp, AdditionalData, Version, "
            "Id, Stamps, Earlier, AccessCount FROM Sites ORDER BY WebSite");
        int step = sqlite3_step(rows.get());
        // The view points into SQLite's row and is good until the next step, which is why gone
        // stores copies. string_view compares char data as unsigned bytes, the order in which
        // SQLite sorts the names.
        const auto rowName = [&rows] {
            return std::string_view(
                reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0)),
                static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)));
        };
        // Not text (a NULL, say): left to the whole rewrite.
        const auto nameless = [&rows] { return sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT; };
        std::string name;
        std::string previous;
        SiteRecord completed;
        for (std::size_t i = 0; i < sites.size() && inOrder; ++i) {
            const SiteRecord& s = sites[i];
            if (s.WebSite.empty()) {
                continue;
            }
            const SiteRecord& stored = Stored(s, completed);
            ToUtf8(stored.WebSite, name);
            // Names are never empty: the first is after "".
            inOrder = previous < name;
            // An equal name stops the walk as well. The insert of the whole rewrite then meets the
            // duplicate and raises the error.
            if (!inOrder) {
                break;
            }
            // Swapping keeps the room of both strings; name is filled anew in the next round. The
            // view below stays good until the next swap.
            previous.swap(name);
            const std::string_view current(previous);
            // Rows whose names sort before the current site have no counterpart in sites, because
            // the sites still to come sort later.
            for (; step == SQLITE_ROW; step = sqlite3_step(rows.get())) {
                if (nameless()) {
                    inOrder = false;
                    break;
                }
                if (rowName() >= current) {
                    break;
                }
                gone.emplace_back(rowName());
            }
            // Equal names are one site in both lists. The row is consumed whether or not it
            // differs, so that the next site starts at the row after it.
            if (inOrder && step == SQLITE_ROW && rowName() == current) {
                if (!RowHolds(rows.get(), stored)) {
                    changed.push_back(i);
                }
                step = sqlite3_step(rows.get());
            } else {
                // Also reached after a nameless row has stopped the walk, but the lists are then
                // discarded for the whole rewrite.
                added.push_back(i);
            }
        }
        // Whatever rows remain sort after the last given site and are gone too. With no sites
        // given, that is the whole table.
        for (; inOrder && step == SQLITE_ROW; step = sqlite3_step(rows.get())) {
            if (nameless()) {
                inOrder = false;
                break;
            }
            gone.emplace_back(rowName());
        }
        // A reading error ends the loops above just as the last row does, and the remaining sites
        // would be listed as added. Throwing here comes before anything has been written.
        if (inOrder && step != SQLITE_DONE) {
            ThrowLastError(db);
        }
    }
    if (!inOrder) {
        Db.ExecuteUpdate("DELETE FROM Sites");
        InsertSiteRows(sites, false);
        return;
    }
    // Removals go first. The names are bound without a copy, which works because gone outlives the
    // steps of this statement.
    const Statement remove = PrepareDirect(db, "DELETE FROM Sites WHERE WebSite = ?1");
    for (const std::string& name : gone) {
        sqlite3_reset(remove.get());
        sqlite3_bind_text(remove.get(), 1, name.data(), static_cast<int>(name.size()),
                          SQLITE_STATIC);
        if (sqlite3_step(remove.get()) != SQLITE_DONE) {
            ThrowLastError(db);
        }
    }
    // A row updated in place costs less than one replaced: its name stays put.
    const Statement update = PrepareDirect(
        db,
        "UPDATE Sites SET SiteUrl = ?2, UserId = ?3, UserPassword = ?4, TimeStamp = ?5, "
        "AdditionalData = ?6, Version = ?7, Id = ?8, Stamps = ?9, Earlier = ?10, "
        "AccessCount = ?11 WHERE WebSite = ?1");
    const Statement insert = PrepareDirect(db, kInsertSite);
    RowBytes bytes;
    SiteRecord completed;
    // Both statements take the same eleven parameters in the same order, so one loop serves the
    // updates and then the inserts.
    for (const auto& [indices, statement] :
         {std::pair(&changed, update.get()), std::pair(&added, insert.get())}) {
        for (const std::size_t i : *indices) {
            // The walk kept positions and not completed records, so a site that lacks an identity
            // or stamp is completed again here.
            ToRowBytes(Stored(sites[i], completed), sites[i].Version, bytes);
            BindRow(statement, bytes, sites[i].AccessCount);
            if (sqlite3_step(statement) != SQLITE_DONE) {
                ThrowLastError(db);
            }
        }
    }
}

// Adds this device and a new moment to the given history; an empty text starts a new one. Callers
// read the moment back with LatestIn, so that the field stamps agree with the version.
wxString WorkingDatabase::NewVersion(const wxString& previous)
{
    SiteVersion version;
    SiteVersion::Parse(previous, version);
    version.Stamp(Clock.Device(), Clock.NextMoment());
    return version.Text();
}

// An empty text can mean that the site is absent or that it was stored without a version.
wxString WorkingDatabase::StoredVersion(const wxString& name)
{
    auto rows = Prepare(Db, "SELECT Version FROM Sites WHERE WebSite = ?1", {name}).ExecuteQuery();
    return rows.NextRow() ? rows.GetAsString(0) : wxString();
}

// Creates a site as edited now on this device: Version, Id, Stamps and Earlier of s are not used.
// AccessCount is not in the statement either, so the column's default makes it 0. A name already
// taken throws.
void WorkingDatabase::InsertNewSite(const SiteRecord& s)
{
    const wxString version = NewVersion(wxString());
    const ChangeStamp stamp{SiteVersion::LatestIn(version), Clock.Device()};
    SiteRecord site = s;
    site.Stamps.fill(stamp);
    site.Earlier.clear();
    Update(Db,
           "INSERT INTO Sites (WebSite, SiteUrl, UserId, UserPassword, TimeStamp, AdditionalData, "
           "Version, Id, Stamps, Earlier) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
           {s.WebSite, s.SiteUrl, s.UserId, s.UserPassword, s.TimeStamp, s.AdditionalData, version,
            SiteFields::NewId(stamp), SiteFields::StampsText(site), wxString()});
}

// Changes nothing when no site has this name. Id and AccessCount are not in the statement and keep
// their stored values.
void WorkingDatabase::OverwriteSite(const SiteRecord& s)
{
    const std::optional<SiteRecord> old = ReadSite(s.WebSite);
    if (!old) {
        return;
    }
    SiteRecord site = s;
    site.WebSite = old->WebSite;
    const wxString version = NewVersion(old->Version);
    // Gets the stored record beside the new one, so it has to run before the UPDATE. The stamps
    // and earlier values it leaves in site are what the statement packs below.
    SiteFields::StampEdit(*old, site, {SiteVersion::LatestIn(version), Clock.Device()});
    Update(Db,
           "UPDATE Sites SET SiteUrl = ?1, UserId = ?2, UserPassword = ?3, TimeStamp = ?4, "
           "AdditionalData = ?5, Version = ?6, Stamps = ?7, Earlier = ?8 WHERE WebSite = ?9",
           {s.SiteUrl, s.UserId, s.UserPassword, s.TimeStamp, s.AdditionalData, version,
            SiteFields::StampsText(site), SiteFields::EarlierText(site.Earlier), s.WebSite});
}

// If the new name belongs to another site, the primary key makes the UPDATE throw before a
// deletion is recorded. If oldName is absent, the UPDATE matches no row and the block after it is
// skipped.
void WorkingDatabase::ModifyAndRenameSite(const wxString& oldName, const SiteRecord& s)
{
    const std::optional<SiteRecord> old = ReadSite(oldName);
    const wxString version = NewVersion(old ? old->Version : wxString());
    SiteRecord site = s;
    if (old) {
        SiteFields::StampEdit(*old, site, {SiteVersion::LatestIn(version), Clock.Device()});
    }
    Update(Db,
           "UPDATE Sites SET WebSite = ?1, SiteUrl = ?2, UserId = ?3, UserPassword = ?4, "
           "TimeStamp = ?5, AdditionalData = ?6, Version = ?7, Stamps = ?8, Earlier = ?9 "
           "WHERE WebSite = ?10",
           {s.WebSite, s.SiteUrl, s.UserId, s.UserPassword, s.TimeStamp, s.AdditionalData, version,
            SiteFields::StampsText(site), SiteFields::EarlierText(site.Earlier), oldName});
    // A rename removes the old name from copies of releases that kept no
    // identities: the site they hold under it has the identity the name gives,
    // and goes. One that has that identity itself is this site and stays.
    const wxString derived = SiteFields::DerivedId(oldName);
    // Three things must hold: the site was there, its folded name really changed, and its identity
    // is not the one derived from the old name. In that last case the deletion would hit the
    // renamed site itself.
    if (old && FoldName(oldName) != FoldName(s.WebSite) && old->Id != derived) {
        // The moment is that of the rename, while the history is the one the site had before it.
        // Content stays empty, so RemovedSites does not offer this entry for restoring.
        Deletion renamed{FoldName(oldName), SiteVersion::LatestIn(version), old->AccessCount,
                         old->TimeStamp, old->Version};
        renamed.Id = derived;
        RecordDeletion(renamed, SiteDeletion);
    }
}

// The record is read before the row is deleted, because the deletion needs its count, history,
// identity and content. A name that is not there records nothing.
void WorkingDatabase::RemoveSite(const wxString& name)
{
    const std::optional<SiteRecord> old = ReadSite(name);
    if (!old) {
        return;
    }
    Update(Db, "DELETE FROM Sites WHERE WebSite = ?1", {name});
    Deletion removed{FoldName(name), Clock.NextMoment(), old->AccessCount, old->TimeStamp,
                     old->Version};
    // Part of the key in Deletions, so two sites removed under the same folded name but with
    // different identities keep separate entries.
    removed.Id = old->Id;
    // Kept whole, so that it can be restored, and so that an edit made apart
    // that keeps the site meets what was removed.
    removed.Content = {*old};
    RecordDeletion(removed, SiteDeletion);
}

// The result is empty both for a site without earlier values and for a name that is not there.
std::vector<EarlierValue> WorkingDatabase::EarlierVersions(const wxString& name)
{
    auto rows = Prepare(Db, "SELECT Earlier FROM Sites WHERE WebSite = ?1", {name}).ExecuteQuery();
    return rows.NextRow() ? SiteFields::ReadEarlier(rows.GetAsString(0))
                          : std::vector<EarlierValue>();
}

std::vector<WorkingDatabase::RemovedSite> WorkingDatabase::RemovedSites()
{
    std::vector<RemovedSite> removed;
    std::set<wxString> present;
    auto rows = Db.ExecuteQuery("SELECT Id FROM Sites");
    while (rows.NextRow()) {
        present.insert(rows.GetAsString(0));
    }
    // A removal that an edit made apart overruled leaves the site in place.
    // Of a site removed under two names, the later removal holds what the
    // earlier one kept: a removal here comes after the merge that joined them.
    std::map<wxString, std::size_t> listed;
    for (const Deletion& d : Deletions(SiteDeletion)) {
        if (d.Content.empty() || present.count(d.Id) > 0) {
            continue;
        }
        // If the identity is already listed, emplace changes nothing and at gives its place in
        // removed. Removals of one identity at 10:00 and 12:00 thus end as a single entry with the
        // content and moment of 12:00.
        const auto [at, added] = listed.emplace(d.Id, removed.size());
        if (added) {
            removed.push_back({d.Content[0], d.Moment});
        } else if (removed[at->second].Removed.compare(d.Moment) < 0) {
            removed[at->second] = {d.Content[0], d.Moment};
        }
    }
    // Puts the latest removal first. Being stable, the sort leaves removals of the same moment in
    // the order of name and identity that Deletions gives.
    std::stable_sort(
        removed.begin(), removed.end(),
        [](const RemovedSite& a, const RemovedSite& b) { return b.Removed < a.Removed; });
    return removed;
}

// Brings a removed site back and returns the name it now has, which may differ from the old one.
// An identity that RemovedSites does not list gives nullopt and changes nothing.
std::optional<wxString> WorkingDatabase::RestoreSite(const wxString& id)
{
    std::optional<SiteRecord> found;
    for (const auto& removed : RemovedSites()) {
        if (removed.Site.Id == id) {
            found = removed.Site;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    SiteRecord site = *found;
    // Compares folded names, so a name that differs from an existing one just in ways that
    // FoldName evens out counts as taken.
    const auto taken = [this](const wxString& name) {
        for (const auto& other : SitesForFinding()) {
            if (FoldName(other.WebSite) == FoldName(name)) {
                return true;
            }
        }
        return false;
    };
    if (taken(site.WebSite)) {
        wxString name = site.WebSite + " (" + site.UserId + ")";
        // If "Bank" of user "ann" is taken, "Bank (ann)" is tried first, then "Bank (ann) 2",
        // "Bank (ann) 3" and so on until one is free.
        for (int n = 2; taken(name); ++n) {
            name = wxString::Format("%s (%s) %d", site.WebSite, site.UserId, n);
        }
        SiteRecord renamed = site;
        renamed.WebSite = name;
        const wxString version = NewVersion(site.Version);
        // The new name is stamped like an ordinary edit of the site, with the moment of the
        // version made for it.
        SiteFields::StampEdit(site, renamed, {SiteVersion::LatestIn(version), Clock.Device()});
        renamed.Version = version;
        site = renamed;
    } else {
        // Later than the removal, so that every copy takes it back.
        site.Version = NewVersion(site.Version);
    }
    // The deletion has to go and the site come back together. If the insert fails, leaving the
    // scope brings the deletion back, and with it the content to restore from.
    Transaction transaction(*this);
    // Matches by identity and not by name, so entries left by removals of this site under other
    // names go as well.
    Update(Db, "DELETE FROM Deletions WHERE Kind = ?1 AND Id = ?2", {Text(SiteDeletion), id});
    InsertSites({site});
    transaction.Commit();
    return site.WebSite;
}

void WorkingDatabase::DropNamelessSites()
{
    const Beside beside(*this);
    Db.ExecuteUpdate("DELETE FROM Sites WHERE WebSite=''");
}

long WorkingDatabase::SiteCount()
{
    return Db.ExecuteScalar("SELECT COUNT(*) FROM Sites");
}

// The ORDER BY gives a fixed order, which the snapshots and the sort in RemovedSites build on. The
// values are passed by position, so the SELECT must follow the order of Deletion's members.
std::vector<Deletion> WorkingDatabase::Deletions(int kind)
{
    std::vector<Deletion> deletions;
    auto rows = Prepare(Db,
                        "SELECT Name, Moment, AccessCount, TimeStamp, Version, Seen, Id, Content "
                        "FROM Deletions WHERE Kind = ?1 ORDER BY Name, Id",
                        {Text(kind)})
                    .ExecuteQuery();
    while (rows.NextRow()) {
        deletions.push_back({rows.GetAsString(0), rows.GetAsString(1),
                             ParseDecimal(rows.GetAsString(2)), rows.GetAsString(3),
                             rows.GetAsString(4), rows.GetAsString(5), rows.GetAsString(6)});
        // Content holds at most one record and stays empty when the column cannot be read as one;
        // RemovedSites tests for that.
        if (const auto content = SiteFields::ReadRecord(rows.GetAsString(7))) {
            deletions.back().Content.push_back(*content);
        }
    }
    return deletions;
}

// Fills in name, address and user id and leaves the rest of each record at its defaults, so the
// records are for searching and must not be written back. The query asks for no order.
std::vector<SiteRecord> WorkingDatabase::SitesForFinding()
{
    sqlite3* db = Db.Handle();
    const Statement rows = PrepareDirect(db, "SELECT WebSite, SiteUrl, UserId FROM Sites");
    std::vector<SiteRecord> sites;
    sites.reserve(static_cast<std::size_t>(SiteCount()));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        SiteRecord& site = sites.emplace_back();
        site.WebSite = ColumnText(rows.get(), 0);
        site.SiteUrl = ColumnText(rows.get(), 1);
        site.UserId = ColumnText(rows.get(), 2);
    }
    if (step != SQLITE_DONE) {
        ThrowLastError(db);
    }
    return sites;
}

DataFileSnapshot WorkingDatabase::Snapshot()
{
    DataFileSnapshot s = SnapshotWithoutSites();
    s.Sites = SitesForSaving();
    return s;
}

// LoginIds and LoginIdMoments run in parallel, one entry per row, and ReplaceWithin pairs them
// again by index.
DataFileSnapshot WorkingDatabase::SnapshotWithoutSites()
{
    DataFileSnapshot s;
    if (auto p = ReadParameters()) {
        s.Parameters = std::move(*p);
    }
    auto rows = Db.ExecuteQuery("SELECT LoginId, Added FROM LoginIds ORDER BY LoginId");
    while (rows.NextRow()) {
        s.LoginIds.push_back(rows.GetAsString(0));
        s.LoginIdMoments.push_back(rows.GetAsString(1));
    }
    s.SiteDeletions = Deletions(SiteDeletion);
    s.LoginIdDeletions = Deletions(LoginIdDeletion);
    return s;
}

// Goes through RecordDeletion, so entries with the same name and identity are joined where a plain
// insert would fail on the key.
void WorkingDatabase::InsertDeletions(const std::vector<Deletion>& sites,
                                      const std::vector<Deletion>& loginIds)
{
    for (const auto& d : sites) {
        RecordDeletion(d, SiteDeletion);
    }
    for (const auto& d : loginIds) {
        RecordDeletion(d, LoginIdDeletion);
    }
}

// If a step throws, the Transaction is destroyed without a commit and the previous content comes
// back.
void WorkingDatabase::Replace(const DataFileSnapshot& s)
{
    Transaction transaction(*this);
    ReplaceWithin(s);
    transaction.Commit();
}

// Opens no transaction itself, so the caller has to hold one. Old deletions must go before the new
// ones are recorded, or the two would be joined. Sites is not emptied here, because ReplaceSites
// works out the differences from the rows still in it.
void WorkingDatabase::ReplaceWithin(const DataFileSnapshot& s)
{
    Db.ExecuteUpdate("DELETE FROM Parameters");
    Db.ExecuteUpdate("DELETE FROM SettingStamps");
    Db.ExecuteUpdate("DELETE FROM LoginIds");
    Db.ExecuteUpdate("DELETE FROM Deletions");
    InsertParameters(s.Parameters);
    // The moments may be fewer than the ids: with three ids and one moment, the second and third
    // id get an empty one.
    for (std::size_t i = 0; i < s.LoginIds.size(); ++i) {
        InsertLoginId(s.LoginIds[i],
                      i < s.LoginIdMoments.size() ? s.LoginIdMoments[i] : wxString());
    }
    ReplaceSites(s.Sites);
    InsertDeletions(s.SiteDeletions, s.LoginIdDeletions);
}

// SQLite does not nest transactions, and a second begin raises an error. Replace and RestoreSite
// begin their own and so cannot be called while one is open.
void WorkingDatabase::Begin()
{
    Db.ExecuteUpdate("begin transaction");
}

void WorkingDatabase::Commit()
{
    Db.ExecuteUpdate("commit transaction");
}

void WorkingDatabase::Rollback()
{
    Db.ExecuteUpdate("rollback transaction");
}

Transaction::Transaction(WorkingDatabase& db) : Db(db)
{
    Db.Begin();
}

Transaction::~Transaction()
{
    if (!Done) {
        // An exception leaving a destructor would end the program. The rollback can fail because
        // SQLite undoes the transaction by itself after some errors, and none is open any more.
        try {
            Db.Rollback();
        } catch (const wxSQLite3Exception&) {
            // Nothing left to undo.
        }
    }
}

void Transaction::Commit()
{
    Db.Commit();
    // Set after the commit has succeeded: if it throws, Done is still false and the destructor
    // rolls back.
    Done = true;
}
