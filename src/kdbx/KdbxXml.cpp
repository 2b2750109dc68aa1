// The XML inside a KeePass file, read with expat: a stream, so the protected
// values come through the one keystream in document order, and no document
// type declaration, so no entity is ever expanded or fetched.
#include "KdbxFormat.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Kdbx::Format {

namespace {

// Seconds from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochFromYearOne = 62135596800;
// Bounds the custom fields of one entry. The five standard ones are stored apart and do not count
// towards it.
constexpr std::size_t kMaxFieldsPerEntry = 10000;

// A missing value counts as false, and the match is exact: "TRUE" or "yes" is false as well.
bool IsTrue(const char* value)
{
    return value != nullptr && (std::strcmp(value, "True") == 0 ||
                                std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}

// Invalid UTF-8 in a protected value (which no parser checked) becomes
// U+FFFD, as KeePass and KeePassXC read it.
void MendUtf8(PlainBytes& text)
{
    // Walks the text one sequence at a time. A good sequence is copied whole; a bad one costs one
    // byte, so the scan picks up again at the very next byte and valid text after the damage
    // survives.
    std::size_t i = 0;
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const auto continuation = [&](std::size_t at) {
        return at < text.size() && (byte(at) & 0xC0) == 0x80;
    };
    PlainBytes mended;
    bool changed = false;
    while (i < text.size()) {
        const unsigned char c = byte(i);
        // The lead byte gives the length: 0x41 is 1, 0xC3 is 2, 0xE2 is 3, 0xF0 is 4. A stray
        // continuation byte such as 0x80, or 0xFF, gives 0 and is replaced.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        bool ok = length != 0;
        for (std::size_t k = 1; ok && k < length; ++k) {
            ok = continuation(i + k);
        }
        if (ok && length > 1) {
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2,
            // 3 and 4. For E2 82 AC the code goes 0x2, 0x82, 0x20AC.
            std::uint32_t code = c & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                code = (code << 6) | (byte(i + k) & 0x3F);
            }
            // The smallest code each length may carry, indexed by length, to reject overlong
            // forms. C0 AF decodes to 0x2F, below 0x80, so it fails and its two bytes become two
            // U+FFFD. Surrogates and codes above 0x10FFFF fail too.
            const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        }
        if (ok) {
            mended.append(text, i, length);
            i += length;
        } else {
            mended += "\xEF\xBF\xBD";
            changed = true;
            ++i;
        }
    }
    if (changed) {
        text.swap(mended);
    }
}

// Characters XML 1.0 cannot hold, even escaped, or bytes that are not UTF-8:
// such a value is written protected, and so comes back as it went.
bool NeedsProtection(std::string_view text)
{
    // Tab, line feed and carriage return pass here because Escape can write them; it drops the
    // other characters below 0x20, so a value holding one must not take the plain route.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
        })) {
        return true;
    }
    // Plain ASCII is valid UTF-8, so the common case ends here without a copy.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return false;
    }
    // Mending changes exactly the text that is not valid UTF-8, so a difference from the original
    // means the value would not survive as plain XML.
    PlainBytes mended(text.data(), text.size());
    MendUtf8(mended);
    return std::string_view(mended.data(), mended.size()) != text;
}

// The view owns nothing. Calls such as View(WriteTime(now)) hold because the temporary lives until
// the full expression ends; storing such a view would leave it dangling.
std::string_view View(const PlainBytes& text)
{
    return {text.data(), text.size()};
}

// Returns a copy without the XML white space at both ends: " ab c\n" gives "ab c". Text that is
// empty or all white space gives an empty result.
PlainBytes Trimmed(const PlainBytes& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == PlainBytes::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The elements the reader looks at; every other one is Other.
enum class Tag {
    Other,
    KeePassFile,
    Meta,
    Root,
    Group,
    Entry,
    History,
    String,
    Key,
    Value,
    Binary,
    Uuid,
    Name,
    Times,
    LastModificationTime,
    CreationTime,
    DatabaseName,
    RecycleBinUuid,
};

// By length first: most elements are told apart without a comparison.
Tag TagOf(const char* name)
{
    const auto is = [name](const char* text) { return std::strcmp(name, text) == 0; };
    switch (std::strlen(name)) {
        case 3:
            return is("Key") ? Tag::Key : Tag::Other;
        case 4:
            return is("UUID")   ? Tag::Uuid
                   : is("Name") ? Tag::Name
                   : is("Meta") ? Tag::Meta
                   : is("Root") ? Tag::Root
                                : Tag::Other;
        case 5:
            return is("Value")   ? Tag::Value
                   : is("Times") ? Tag::Times
                   : is("Entry") ? Tag::Entry
                   : is("Group") ? Tag::Group
                                 : Tag::Other;
        case 6:
            return is("String") ? Tag::String : is("Binary") ? Tag::Binary : Tag::Other;
        case 7:
            return is("History") ? Tag::History : Tag::Other;
        case 11:
            return is("KeePassFile") ? Tag::KeePassFile : Tag::Other;
        case 12:
            return is("CreationTime")   ? Tag::CreationTime
                   : is("DatabaseName") ? Tag::DatabaseName
                                        : Tag::Other;
        case 14:
            return is("RecycleBinUUID") ? Tag::RecycleBinUuid : Tag::Other;
        case 20:
            return is("LastModificationTime") ? Tag::LastModificationTime : Tag::Other;
        default:
            return Tag::Other;
    }
}

}  // namespace

// The parse of one document: where it is, and what it has read so far.
class XmlReader::State {
public:
    State(Crypto::InnerStream& stream, const Limits& limits, Database& database)
        : Stream(stream), Bounds(limits), Db(database)
    {
        // Naming UTF-8 here overrides any encoding the document declares. If creation fails,
        // Parser stays null and Failure is set, which Feed checks before it touches expat.
        Parser = XML_ParserCreate("UTF-8");
        if (Parser == nullptr) {
            Failure = {Problem::TooLarge, "no memory to read the XML"};
            return;
        }
        // The handlers are static functions with a C signature; this pointer is how they get back
        // to the State. It must keep its address while the parser lives, hence no copying.
        XML_SetUserData(Parser, this);
        XML_SetElementHandler(Parser, &State::OnStart, &State::OnEnd);
        XML_SetCharacterDataHandler(Parser, &State::OnText);
        XML_SetStartDoctypeDeclHandler(Parser, &State::OnDoctype);
        XML_SetEntityDeclHandler(Parser, &State::OnEntity);
        XML_SetParamEntityParsing(Parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        if (Parser != nullptr) {
            XML_ParserFree(Parser);
        }
    }

    // May be called repeatedly with successive pieces of the document. Once it has returned false
    // it keeps doing so. The final call must pass last as true, since that is when expat reports a
    // document that stops before its root element is closed.
    bool Feed(const char* data, std::size_t size, bool last)
    {
        if (Failure || Parser == nullptr) {
            return false;
        }
        // XML_Parse takes its length as an int, so large input goes in pieces of at most 16777216
        // bytes. 40000000 bytes make three calls, the third with 6445568 bytes.
        constexpr std::size_t chunk = std::size_t{1} << 24;
        // The body runs once even for size 0, so an empty last call still tells expat that the
        // input has ended.
        do {
            const std::size_t piece = std::min(chunk, size);
            const bool final = last && piece == size;
            if (XML_Parse(Parser, data, static_cast<int>(piece), final) != XML_STATUS_OK) {
                // A handler that called Stop also makes XML_Parse fail. Its own message is already
                // in Failure and must not be replaced by expat's general "aborted" one.
                if (!Failure) {
                    Failure = {Problem::Damaged,
                               "its XML does not read at line " +
                                   std::to_string(XML_GetCurrentLineNumber(Parser)) + ": " +
                                   XML_ErrorString(XML_GetErrorCode(Parser))};
                }
                return false;
            }
            data += piece;
            size -= piece;
        } while (size > 0);
        return true;
    }

    // Returns the first failure met, or an empty Fault when there was none. It does not end the
    // parse itself: that is done by the last call to Feed.
    Fault Finish()
    {
        if (!Failure && !SawRoot) {
            Failure = {Problem::Damaged, "its XML is not a KeePass database"};
        }
        return Failure;
    }

private:
    // One open group. Recycled starts from the enclosing group's flag, so everything beneath the
    // recycle bin counts as recycled.
    struct GroupFrame {
        PlainBytes Name;
        bool Recycled = false;
    };

    // Keeps the first fault and asks expat to abort without the option to resume. Expat returns to
    // the caller only after the running handler does, and may still deliver an end tag, so callers
    // return at once and End copes with a late call.
    void Stop(Fault fault)
    {
        if (!Failure) {
            Failure = std::move(fault);
        }
        XML_StopParser(Parser, XML_FALSE);
    }

    // Counts up from the top of Path and gives Other when there is no such ancestor. In Start the
    // top is the element itself, so Parent() is its parent; in End the element is already popped,
    // so Parent(1) is its grandparent.
    Tag Parent(std::size_t up = 1) const
    {
        return Path.size() > up ? Path[Path.size() - 1 - up] : Tag::Other;
    }

    // The entry that fields and times now belong to: the history entry while one is open, else the
    // top-level one, else null. This lets End treat both kinds with the same branches.
    Entry* Current()
    {
        if (InHistory && HistoryEntry) {
            return &*HistoryEntry;
        }
        return TopEntry ? &*TopEntry : nullptr;
    }

    static void OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<State*>(self)->Stop(
            {Problem::Damaged,
             "its XML holds a document type declaration, which could define "
             "entities: refused"});
    }

    static void OnEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<State*>(self)->Stop({Problem::Damaged, "its XML declares an entity: refused"});
    }

    // Expat may deliver the text of one element in several calls, at line ends or at piece borders
    // for example, so it is gathered here and used only in End.
    static void OnText(void* self, const XML_Char* text, int length)
    {
        auto* reader = static_cast<State*>(self);
        reader->Text.append(text, static_cast<std::size_t>(length));
    }

    static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<State*>(self)->Start(name, attributes);
    }

    static void OnEnd(void* self, const XML_Char* name) { static_cast<State*>(self)->End(name); }

    void Start(const char* name, const char** attributes)
    {
        // Checked before the push, so Path never grows beyond MaxDepth, whatever the document
        // holds.
        if (Path.size() >= Bounds.MaxDepth) {
            Stop({Problem::TooLarge, "its XML is nested too deeply"});
            return;
        }
        const Tag element = TagOf(name);
        if (Path.empty() && element != Tag::KeePassFile) {
            Stop({Problem::Damaged, "its XML is not a KeePass database"});
            return;
        }
        SawRoot = true;
        Path.push_back(element);
        // Text before a child element is dropped here, so the white space between elements does
        // not run into the child's value.
        Text.clear();
        Protected = false;
        // Only values and binaries are protected in the format; on any other
        // element the attribute means nothing.
        for (const char** a = attributes;
             (element == Tag::Value || element == Tag::Binary) && a[0] != nullptr; a += 2) {
            if (std::strcmp(a[0], "Protected") == 0 && IsTrue(a[1])) {
                Protected = true;
            }
        }
        // Pushed for each element, protected or not, so that this stack stays level with Path; End
        // reads the flag that belongs to the element it closes.
        ProtectedStack.push_back(Protected);
        const Tag parent = Parent();
        if (element == Tag::Group && (parent == Tag::Root || parent == Tag::Group)) {
            GroupFrame frame;
            frame.Recycled = !Groups.empty() && Groups.back().Recycled;
            Groups.push_back(std::move(frame));
        } else if (element == Tag::Entry && parent == Tag::Group) {
            TopEntry.emplace();
            PlainBytes group;
            // Joins the names of the open groups with slashes, as in "Root/Mail/Work". With one
            // group open the path stays empty. The names must have been read already, so a group's
            // Name has to come before its entries.
            for (std::size_t i = 0; Groups.size() > 1 && i < Groups.size(); ++i) {
                group += (i == 0 ? "" : "/") + Groups[i].Name;
            }
            TopEntry->Group = std::move(group);
            Counted();
        } else if (element == Tag::Entry && parent == Tag::History && TopEntry) {
            HistoryEntry.emplace();
            InHistory = true;
            Counted();
        } else if (element == Tag::String && Current() != nullptr) {
            // Without this, a String that lacks its Key or Value would take over that of the field
            // before it.
            FieldKey.clear();
            FieldValue.clear();
        } else if (element == Tag::Binary && parent == Tag::Entry && Current() != nullptr) {
            FieldKey.clear();
        }
    }

    // Counts top-level and history entries together, recycled ones too, so the limit bounds what
    // is read and not just what is kept. Exactly MaxEntries is still allowed.
    void Counted()
    {
        if (++EntryCount > Bounds.MaxEntries) {
            Stop({Problem::TooLarge,
                  "it holds more than " + std::to_string(Bounds.MaxEntries) + " entries"});
        }
    }

    // Does the real work: text is complete only at the end tag. It first takes the text, unmasked
    // if protected, then pops the element, then files the value by element and parent. The order
    // of the branches matters, as the first match wins.
    void End(const char*)
    {
        // Expat can deliver the end of an empty element even after its start handler stopped the
        // parse. If the root was refused, nothing was pushed and there is nothing to pop.
        if (Path.empty()) {
            return;
        }
        // A member and not a local, so that its buffer and that of Text are passed back and forth
        // instead of being allocated for each element.
        PlainBytes& value = Value;
        if (ProtectedStack.back()) {
            std::optional<PlainBytes> bytes = Crypto::FromBase64(View(Text));
            if (!bytes) {
                Stop({Problem::Damaged, "a protected value of its XML does not read"});
                return;
            }
            // Must run for each protected value, also in history, in recycled entries and in
            // places the reader ignores. Skipping one of 5 bytes would leave the stream 5 bytes
            // behind, and all later protected values would come out wrong.
            Stream.Xor(bytes->data(), bytes->size());
            // Only a Value is text; a Binary may hold any bytes and must not be altered.
            if (Path.back() == Tag::Value) {
                MendUtf8(*bytes);
            }
            value.swap(*bytes);
        } else {
            value.swap(Text);
        }
        Text.clear();
        const Tag element = Path.back();
        Path.pop_back();
        ProtectedStack.pop_back();
        const Tag parent = Path.empty() ? Tag::Other : Path.back();
        const Tag grandparent = Parent(1);
        Entry* entry = Current();

        if (parent == Tag::Meta) {
            if (element == Tag::DatabaseName) {
                Db.Name = value;
            } else if (element == Tag::RecycleBinUuid) {
                // Kept for comparison with the group UUIDs. Meta therefore has to come before Root
                // for the bin to be recognised.
                RecycleBin = Trimmed(value);
            }
        } else if (element == Tag::Uuid && parent == Tag::Group && !Groups.empty()) {
            const PlainBytes uuid = Trimmed(value);
            // An absent UUID, or the fixed text that WriteXml puts in RecycleBinUUID, names no
            // bin. The flag has to be set before the group's entries and subgroups are read, since
            // they use it as it stands then.
            if (!uuid.empty() && uuid == RecycleBin && uuid != "AAAAAAAAAAAAAAAAAAAAAA==") {
                Groups.back().Recycled = true;
            }
        } else if (element == Tag::Name && parent == Tag::Group && !Groups.empty()) {
            Groups.back().Name = value;
        } else if (element == Tag::Group && (parent == Tag::Root || parent == Tag::Group) &&
                   !Groups.empty()) {
            Groups.pop_back();
        } else if (entry != nullptr && element == Tag::Uuid && parent == Tag::Entry) {
            const auto uuid = Crypto::FromBase64(View(value));
            // Anything that does not decode to 16 bytes is kept as an empty UUID, not as a
            // failure; WriteXml then gives the entry a random one.
            entry->Uuid = uuid && uuid->size() == 16 ? std::string(uuid->data(), 16) : "";
        } else if (entry != nullptr && parent == Tag::Times && grandparent == Tag::Entry) {
            if (element == Tag::LastModificationTime) {
                entry->LastModified = ParseTime(View(Trimmed(value)));
            } else if (element == Tag::CreationTime) {
                entry->Created = ParseTime(View(Trimmed(value)));
            }
        } else if (entry != nullptr && parent == Tag::String) {
            if (element == Tag::Key) {
                FieldKey.swap(value);
            } else if (element == Tag::Value) {
                FieldValue.swap(value);
            }
        } else if (entry != nullptr && element == Tag::String && parent == Tag::Entry) {
            TakeField(*entry);
        } else if (entry != nullptr && parent == Tag::Binary && element == Tag::Key) {
            FieldKey.swap(value);
        } else if (entry != nullptr && element == Tag::Binary && parent == Tag::Entry) {
            // Records the attachment's name alone, taken from its Key; the content is not kept.
            entry->Attachments.push_back(FieldKey);
        } else if (element == Tag::Entry && parent == Tag::History && InHistory) {
            if (HistoryEntry && TopEntry) {
                // The finished old version moves into the entry that is still open around it.
                // Clearing InHistory then makes Current() return that outer entry again.
                TopEntry->History.push_back(std::move(*HistoryEntry));
            }
            HistoryEntry.reset();
            InHistory = false;
        } else if (element == Tag::Entry && parent == Tag::Group && TopEntry) {
            // Subgroups have been popped by now, so the last frame is the entry's own group. A
            // recycled entry is counted and then dropped, along with its history.
            if (!Groups.empty() && Groups.back().Recycled) {
                ++Db.RecycledEntries;
            } else {
                Db.Entries.push_back(std::move(*TopEntry));
            }
            TopEntry.reset();
        }
        // What was not taken keeps its room for the next element's text.
        value.clear();
        Text.swap(value);
    }

    // Files the finished String under the current key. A repeated standard key replaces the
    // earlier value, while repeated custom keys are all kept, in document order.
    void TakeField(Entry& entry)
    {
        const std::pair<const char*, PlainBytes Entry::*> standard[] = {
            {"Title", &Entry::Title},
            {"UserName", &Entry::UserName},
            {"Password", &Entry::Password},
            {"URL", &Entry::Url},
            {"Notes", &Entry::Notes}};
        for (const auto& [key, field] : standard) {
            if (FieldKey == key) {
                (entry.*field).swap(FieldValue);
                FieldValue.clear();
                return;
            }
        }
        // With 10000 custom fields stored, the next one stops the parse.
        if (entry.Fields.size() >= kMaxFieldsPerEntry) {
            Stop({Problem::TooLarge,
                  "an entry holds more than " + std::to_string(kMaxFieldsPerEntry) + " fields"});
            return;
        }
        // A moved-from string has an unspecified content, so it is cleared to a known state before
        // the next field.
        entry.Fields.emplace_back(FieldKey, std::move(FieldValue));
        FieldValue.clear();
    }

    // These three are references: the stream, the limits and the database must outlive the reader.
    Crypto::InnerStream& Stream;
    const Limits& Bounds;
    Database& Db;
    XML_Parser Parser = nullptr;
    Fault Failure;
    bool SawRoot = false;
    // The open elements, outermost first. Together with ProtectedStack it grows in Start and
    // shrinks in End.
    std::vector<Tag> Path;
    std::vector<bool> ProtectedStack;
    bool Protected = false;
    PlainBytes Text;
    PlainBytes Value;
    PlainBytes RecycleBin;
    std::vector<GroupFrame> Groups;
    std::optional<Entry> TopEntry;
    std::optional<Entry> HistoryEntry;
    bool InHistory = false;
    std::size_t EntryCount = 0;
    PlainBytes FieldKey;
    PlainBytes FieldValue;
};

XmlReader::XmlReader(Crypto::InnerStream& stream, const Limits& limits, Database& database)
    : Reader(std::make_unique<State>(stream, limits, database))
{
}

// Defined here, where State is complete, because the unique_ptr needs the full type to delete it.
XmlReader::~XmlReader() = default;

bool XmlReader::Feed(const char* data, std::size_t size, bool last)
{
    return Reader->Feed(data, size, last);
}

Fault XmlReader::Finish()
{
    return Reader->Finish();
}

namespace {

// Days from 1970-01-01 to a date in the Gregorian calendar, negative before it. For 1970-01-01 the
// year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
int DaysFromCivil(int y, unsigned m, unsigned d)
{
    // Counts years from March, so that the leap day falls at the end of a year and January and
    // February belong to the year before.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here. The fraction yields the uneven month lengths: April starts at 155 / 5
    // = 31. For months after February the unsigned sum wraps round to m - 3, as intended.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468;
}

void Escape(PlainBytes& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            // Written as a reference because an XML parser turns a raw carriage return into a line
            // feed, which would change the value on the way back.
            case '\r':
                out += "&#13;";
                break;
            default:
                // XML 1.0 has no room for the other control characters.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') {
                    out += c;
                }
        }
    }
}

}  // namespace

// Reads a whole document in one go. Feed's result can be ignored because Finish returns the same
// failure. Entries are added to the database as they close, so after a fault it may be partly
// filled.
Fault ParseXml(std::string_view xml, Crypto::InnerStream& stream, const Limits& limits,
               Database& database)
{
    XmlReader reader(stream, limits, database);
    reader.Feed(xml.data(), xml.size(), true);
    return reader.Finish();
}

// Accepts both spellings of a time, the dashed text and the Base64 of 8 bytes, and returns Unix
// seconds. Standard Base64 has no dash, so one dash is enough to tell them apart. Text that is
// empty, malformed or out of range gives no value.
std::optional<std::int64_t> ParseTime(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.find('-') != std::string_view::npos) {
        // "2024-05-01T10:00:00Z", perhaps with a fraction.
        int y = 0;
        unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
        // The first 19 characters reach to the seconds, which leaves out the "Z" or a fraction.
        const std::string copy(text.substr(0, 19));
        if (copy.size() != 19 ||
            std::sscanf(copy.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u", &y, &mo, &d, &h, &mi, &s) != 6 ||
            mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) {
            return std::nullopt;
        }
        // For 2024-05-01T10:00:00 the day number is 19844, so the result is 19844 * 86400 + 36000
        // = 1714557600.
        return std::int64_t{DaysFromCivil(y, mo, d)} * 86400 + h * 3600 + mi * 60 + s;
    }
    const auto bytes = Crypto::FromBase64(text);
    if (!bytes || bytes->size() != 8) {
        return std::nullopt;
    }
    std::uint64_t seconds = 0;
    // The bytes are stored lowest first, so the loop runs from index 7 down to 0 and shifts each
    // one in from the right.
    for (std::size_t i = 8; i-- > 0;) {
        seconds = (seconds << 8) | static_cast<unsigned char>((*bytes)[i]);
    }
    const auto signedSeconds = static_cast<std::int64_t>(seconds);
    // A set top bit shows up as a negative number and is refused with the rest, so the subtraction
    // below cannot overflow.
    if (signedSeconds < 0 || signedSeconds > 315537897599) {  // beyond 9999-12-31
        return std::nullopt;
    }
    return signedSeconds - kUnixEpochFromYearOne;
}

// The inverse of ParseTime's Base64 form: seconds since year one as 8 bytes, lowest first. Unix
// time 0 is stored as 62135596800.
PlainBytes WriteTime(std::int64_t unixSeconds)
{
    const auto seconds = static_cast<std::uint64_t>(unixSeconds + kUnixEpochFromYearOne);
    char bytes[8];
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<char>((seconds >> (8 * i)) & 0xFF);
    }
    return Crypto::ToBase64(std::string_view(bytes, 8));
}

namespace {

// Only the text is escaped; the name goes out as it is and must be a valid element name.
void Element(PlainBytes& out, const char* name, std::string_view text)
{
    out += '<';
    out += name;
    out += '>';
    Escape(out, text);
    out += "</";
    out += name;
    out += '>';
}

// An entry carries just two times, so the access, expiry and location times repeat the modified
// one. Expires is False beside them.
void Times(PlainBytes& out, std::int64_t created, std::int64_t modified)
{
    out += "<Times>";
    Element(out, "CreationTime", View(WriteTime(created)));
    Element(out, "LastModificationTime", View(WriteTime(modified)));
    Element(out, "LastAccessTime", View(WriteTime(modified)));
    Element(out, "ExpiryTime", View(WriteTime(modified)));
    Element(out, "Expires", "False");
    Element(out, "UsageCount", "0");
    Element(out, "LocationChanged", View(WriteTime(modified)));
    out += "</Times>";
}

// Writes one String element. The stream moves on with each masked value, so fields must be masked
// in the order they are written, which is the order the reader unmasks them in.
void Field(PlainBytes& out, std::string_view key, std::string_view value, bool protect,
           Crypto::InnerStream& stream)
{
    out += "<String>";
    Element(out, "Key", key);
    if (protect || NeedsProtection(value)) {
        // Xor works in place, so it gets a copy and the caller's value stays readable.
        PlainBytes masked(value.data(), value.size());
        stream.Xor(masked.data(), masked.size());
        out += "<Value Protected=\"True\">";
        out += Crypto::ToBase64(View(masked));
        out += "</Value>";
    } else {
        Element(out, "Value", value);
    }
    out += "</String>";
}

// Uses the uuid passed in, not entry.Uuid, so that old versions carry the same UUID as the entry
// they belong to. A missing modified time becomes now, and a missing created time becomes the
// modified one.
void WriteEntry(PlainBytes& out, const Entry& entry, const std::string& uuid,
                Crypto::InnerStream& stream, std::int64_t now, bool history)
{
    out += "<Entry>";
    Element(out, "UUID", View(Crypto::ToBase64(uuid)));
    Element(out, "IconID", "0");
    const std::int64_t modified = entry.LastModified.value_or(now);
    Times(out, entry.Created.value_or(modified), modified);
    Field(out, "Title", View(entry.Title), false, stream);
    Field(out, "UserName", View(entry.UserName), false, stream);
    Field(out, "Password", View(entry.Password), true, stream);
    Field(out, "URL", View(entry.Url), false, stream);
    Field(out, "Notes", View(entry.Notes), false, stream);
    for (const auto& [key, value] : entry.Fields) {
        Field(out, View(key), View(value), key == "otp", stream);
    }
    // Old versions are written without a history of their own, which ends the recursion after one
    // level.
    if (!history) {
        out += "<History>";
        for (const Entry& old : entry.History) {
            WriteEntry(out, old, uuid, stream, now, true);
        }
        out += "</History>";
    }
    out += "</Entry>\n";
}

}  // namespace

// Builds the whole document in memory. Pass a stream at the start of its keystream, since a reader
// begins there. All entries go into a single group; Entry::Group is not written.
PlainBytes WriteXml(const Database& database, const std::string& generator,
                    Crypto::InnerStream& stream)
{
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    PlainBytes out = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<KeePassFile>";
    out += "<Meta>";
    Element(out, "Generator", generator);
    Element(out, "DatabaseName", View(database.Name));
    Element(out, "DatabaseNameChanged", View(WriteTime(now)));
    // Agrees with the protect arguments in WriteEntry: of the standard fields, only the password
    // is masked regardless of its content.
    out +=
        "<MemoryProtection><ProtectTitle>False</ProtectTitle><ProtectUserName>False</"
        "ProtectUserName><ProtectPassword>True</ProtectPassword><ProtectURL>False</"
        "ProtectURL><ProtectNotes>False</ProtectNotes></MemoryProtection>";
    Element(out, "RecycleBinEnabled", "False");
    Element(out, "RecycleBinUUID", "AAAAAAAAAAAAAAAAAAAAAA==");
    Element(out, "HistoryMaxItems", "10");
    Element(out, "HistoryMaxSize", "6291456");
    out += "</Meta>\n<Root><Group>";
    Element(out, "UUID", View(Crypto::ToBase64(Crypto::RandomBytes(16))));
    Element(out, "Name", database.Name.empty() ? std::string_view("Root") : View(database.Name));
    Times(out, now, now);
    Element(out, "IsExpanded", "True");
    out += '\n';
    for (const Entry& entry : database.Entries) {
        // A UUID of the wrong size is replaced by a random one, chosen once here so that the entry
        // and its history share it.
        WriteEntry(out, entry, entry.Uuid.size() == 16 ? entry.Uuid : Crypto::RandomBytes(16),
                   stream, now, false);
    }
    out += "</Group><DeletedObjects/></Root></KeePassFile>\n";
    return out;
}

namespace {

// A key file's XML: its version, its data and the data's hash.
struct KeyFileXml {
    std::vector<std::string> Path;
    PlainBytes Text;
    PlainBytes Version;
    PlainBytes Data;
    std::string Hash;
    bool Refused = false;
};

}  // namespace

// Tries the forms in order: XML, 32 raw bytes, 64 hex digits, and last the hash of the whole file.
// XML with a known version but bad data gives no key instead of falling through, as a hash of it
// would just be a wrong key.
std::optional<SecretBytes> KeyFileKey(std::string_view bytes)
{
    const bool looksXml = bytes.find("<KeyFile") != std::string_view::npos;
    if (looksXml) {
        KeyFileXml state;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (parser == nullptr) {
            return std::nullopt;
        }
        XML_SetUserData(parser, &state);
        XML_SetStartDoctypeDeclHandler(
            parser, [](void* s, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                static_cast<KeyFileXml*>(s)->Refused = true;
            });
        XML_SetElementHandler(
            parser,
            [](void* s, const XML_Char* name, const XML_Char** attributes) {
                auto* st = static_cast<KeyFileXml*>(s);
                st->Path.emplace_back(name);
                st->Text.clear();
                if (st->Path.back() == "Data") {
                    for (const char** a = attributes; a[0] != nullptr; a += 2) {
                        if (std::strcmp(a[0], "Hash") == 0) {
                            st->Hash = a[1];
                        }
                    }
                }
            },
            [](void* s, const XML_Char*) {
                auto* st = static_cast<KeyFileXml*>(s);
                if (st->Path.back() == "Version") {
                    st->Version = Trimmed(st->Text);
                } else if (st->Path.back() == "Data") {
                    st->Data = st->Text;
                }
                st->Text.clear();
                st->Path.pop_back();
            });
        XML_SetCharacterDataHandler(parser, [](void* s, const XML_Char* text, int length) {
            static_cast<KeyFileXml*>(s)->Text.append(text, static_cast<std::size_t>(length));
        });
        // Content of 1 MiB or more is not parsed, which also keeps the length within an int.
        // Content that does not parse, or has no Data, goes on to the other forms below.
        const bool parsed = bytes.size() < (1u << 20) &&
                            XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()),
                                      XML_TRUE) == XML_STATUS_OK;
        // Freed before the first return that follows, so the many exits below need no clean-up.
        // The results live in state, not in the parser.
        XML_ParserFree(parser);
        if (state.Refused) {
            return std::nullopt;
        }
        if (parsed && !state.Data.empty()) {
            // rfind with position 0 tests for a prefix, so "1.0" and "1.00" both match.
            if (state.Version.rfind("1.", 0) == 0) {
                auto key = Crypto::FromBase64(View(state.Data));
                if (!key || key->size() != 32) {
                    return std::nullopt;
                }
                return SecretBytes(View(*key));
            }
            if (state.Version.rfind("2.", 0) == 0) {
                PlainBytes hex;
                // Version 2 data may be laid out in groups and lines, so white space is skipped.
                // Any other character that is not a hex digit rejects the file.
                for (const char c : state.Data) {
                    if (std::isxdigit(static_cast<unsigned char>(c))) {
                        hex += c;
                    } else if (!std::isspace(static_cast<unsigned char>(c))) {
                        return std::nullopt;
                    }
                }
                if (hex.size() != 64) {
                    return std::nullopt;
                }
                SecretBytes key(32);
                // Two digits make one byte: "3F" gives 63. The checks above guarantee 64 hex
                // digits, so std::stoi has no bad input to throw on.
                for (std::size_t i = 0; i < 32; ++i) {
                    key.Data()[i] = static_cast<unsigned char>(
                        std::stoi(std::string(hex.substr(2 * i, 2)), nullptr, 16));
                }
                // The Hash attribute holds the first four bytes of the key's SHA-256 as eight hex
                // digits, compared in upper case. It catches a mistyped key; a file without the
                // attribute is accepted unchecked.
                if (!state.Hash.empty()) {
                    const SecretBytes hash = Crypto::Sha256(key.View());
                    char expected[9];
                    std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X", hash.Data()[0],
                                  hash.Data()[1], hash.Data()[2], hash.Data()[3]);
                    std::string given = state.Hash;
                    std::transform(given.begin(), given.end(), given.begin(), ::toupper);
                    if (given != expected) {
                        return std::nullopt;
                    }
                }
                return key;
            }
            return std::nullopt;
        }
    }
    // The length alone decides: 32 bytes are the key itself, whatever they contain.
    if (bytes.size() == 32) {
        return SecretBytes(bytes);
    }
    // All 64 characters must be hex digits, so even a trailing newline, which makes 65, sends the
    // file to the hash below.
    if (bytes.size() == 64 && std::all_of(bytes.begin(), bytes.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        SecretBytes key(32);
        for (std::size_t i = 0; i < 32; ++i) {
            key.Data()[i] = static_cast<unsigned char>(
                std::stoi(std::string(bytes.substr(2 * i, 2)), nullptr, 16));
        }
        return key;
    }
    return Crypto::Sha256(bytes);
}

}  // namespace Kdbx::Format
