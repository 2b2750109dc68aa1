/*
 * Turns a login id, a password and a site's additional data into the keysyms to press, and watches
 * the moments before typing. KeysForSite leads through it: it takes the site's own sequence or the
 * default, decodes the UTF-8, has KeysymsFor spell it all out and wipes the decoded copies. The
 * outcome is the whole list or a reason for refusing, not a part of the list. TypeCountdown stands
 * apart and keeps its state from one Observe to the next.
 */
#include "Typing.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text)
{
    // The carriage return counts as blank, so that lines ending in \r\n work as well.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void Wipe(std::u32string& text)
{
    volatile char32_t* characters = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        characters[i] = 0;
    }
    text.clear();
}

}  // namespace

TypeSequence DefaultTypeSequence(bool endsWithReturn)
{
    TypeSequence sequence{
        {TypeItem::Kind::Login, {}}, {TypeItem::Kind::Tab, {}}, {TypeItem::Kind::Password, {}}};
    if (endsWithReturn) {
        sequence.push_back({TypeItem::Kind::Enter, {}});
    }
    return sequence;
}

std::optional<std::string> TypeLineOf(std::string_view data)
{
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        const std::string_view line = Trim(data.substr(0, end));
        if (line.size() >= 5 && Lower(line.substr(0, 5)) == "type:") {
            // A bare "Type:" gives an empty string, not nothing; ParseTypeSequence then refuses
            // it.
            return std::string(Trim(line.substr(5)));
        }
        // npos + 1 wraps to 0: without the break the last line would be read for ever.
        if (end == std::string_view::npos) {
            break;
        }
        data.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// The lead byte tells the length, and the mask keeps its payload bits. For C3 A9: C3 >> 5 is 6, so
// the length is 2; C3 & 1F is 3; (3 << 6) | 29 gives U+00E9.
std::u32string FromUtf8(std::string_view utf8)
{
    std::u32string text;
    // Room for the longest result at once: growing would leave copies behind.
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        int length = byte < 0x80         ? 1
                     : (byte >> 5) == 6  ? 2
                     : (byte >> 4) == 14 ? 3
                     : (byte >> 3) == 30 ? 4
                                         : 0;
        // A stray or cut-off byte becomes U+FFFD and uses up one byte, so the loop moves on and
        // the text never outgrows what was reserved.
        if (length == 0 || i + length > utf8.size()) {
            text.push_back(0xfffd);
            ++i;
            continue;
        }
        char32_t c = length == 1 ? byte : byte & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        }
        text.push_back(c);
        i += length;
    }
    return text;
}

// Plain characters gather in literal until a field or the end flushes them as one Text item:
// a{{b{tab} gives the text a{b, then Tab. Field names match in any case, but with no blanks inside
// the braces. Empty input is refused as well.
std::optional<TypeSequence> ParseTypeSequence(std::string_view utf8)
{
    TypeSequence sequence;
    std::string literal;
    const auto flush = [&] {
        if (!literal.empty()) {
            sequence.push_back({TypeItem::Kind::Text, FromUtf8(literal)});
            literal.clear();
        }
    };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // Doubled braces are looked for first, so {{login}} types {login} and is no field.
        if ((c == '{' || c == '}') && i + 1 < utf8.size() && utf8[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == '}') {
            return std::nullopt;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        const std::size_t close = utf8.find('}', i);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string name = Lower(utf8.substr(i + 1, close - i - 1));
        TypeItem::Kind kind;
        if (name == "login") {
            kind = TypeItem::Kind::Login;
        } else if (name == "password") {
            kind = TypeItem::Kind::Password;
        } else if (name == "tab") {
            kind = TypeItem::Kind::Tab;
        } else if (name == "enter") {
            kind = TypeItem::Kind::Enter;
        } else {
            return std::nullopt;
        }
        flush();
        sequence.push_back({kind, {}});
        i = close;
    }
    flush();
    if (sequence.empty()) {
        return std::nullopt;
    }
    return sequence;
}

std::uint32_t KeysymFor(char32_t c)
{
    if (c == '\t') {
        return KeysymTab;
    }
    if (c == '\n') {
        return KeysymReturn;
    }
    // C0 and C1 controls, DEL, surrogates and values past Unicode. Tab and newline had to be taken
    // out above; a carriage return ends here.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff || (c >= 0xd800 && c < 0xe000)) {
        return 0;
    }
    if (c < 0x100) {
        return c;
    }
    // The euro sign, U+20AC, becomes 0x10020ac.
    return 0x1000000 + c;
}

std::optional<std::vector<std::uint32_t>> KeysymsFor(const TypeSequence& sequence,
                                                     const std::u32string& login,
                                                     const std::u32string& password)
{
    // Counted first, so that keys never grows and leaves a copy of the password in freed memory.
    // For a login id of 3, a Tab, a password of 8 and Return: 3 + 1 + 8 + 1 = 13.
    std::size_t count = 0;
    for (const TypeItem& item : sequence) {
        count += item.What == TypeItem::Kind::Login      ? login.size()
                 : item.What == TypeItem::Kind::Password ? password.size()
                 : item.What == TypeItem::Kind::Text     ? item.Text.size()
                                                         : 1;
    }
    std::vector<std::uint32_t> keys;
    keys.reserve(count);
    const auto text = [&keys](const std::u32string& characters) {
        for (const char32_t c : characters) {
            const std::uint32_t key = KeysymFor(c);
            if (key == 0) {
                return false;
            }
            keys.push_back(key);
        }
        return true;
    };
    for (const TypeItem& item : sequence) {
        bool typed = true;
        switch (item.What) {
            case TypeItem::Kind::Login:
                typed = text(login);
                break;
            case TypeItem::Kind::Password:
                typed = text(password);
                break;
            case TypeItem::Kind::Tab:
                keys.push_back(KeysymTab);
                break;
            case TypeItem::Kind::Enter:
                keys.push_back(KeysymReturn);
                break;
            case TypeItem::Kind::Text:
                typed = text(item.Text);
                break;
        }
        if (!typed) {
            // One character that cannot be typed refuses the whole sequence; the keys so far may
            // hold part of the password.
            WipeKeys(keys);
            return std::nullopt;
        }
    }
    return keys;
}

void WipeKeys(std::vector<std::uint32_t>& keys)
{
    volatile std::uint32_t* key = keys.data();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        key[i] = 0;
    }
    keys.clear();
}

SiteKeys KeysForSite(std::string_view additionalData, bool endsWithReturn,
                     std::string_view loginUtf8, std::string_view passwordUtf8)
{
    SiteKeys result;
    TypeSequence sequence = DefaultTypeSequence(endsWithReturn);
    if (const auto line = TypeLineOf(additionalData)) {
        auto own = ParseTypeSequence(*line);
        // A faulty line is refused, not replaced by the default. A good one also overrides
        // endsWithReturn.
        if (!own) {
            result.Refused = SiteKeys::Problem::TypeLine;
            return result;
        }
        sequence = std::move(*own);
    }
    std::u32string login = FromUtf8(loginUtf8);
    std::u32string password = FromUtf8(passwordUtf8);
    auto keys = KeysymsFor(sequence, login, password);
    // Before the test below, so that a refusal wipes them too.
    Wipe(login);
    Wipe(password);
    if (!keys) {
        result.Refused = SiteKeys::Problem::ControlCharacter;
        return result;
    }
    result.Keys = std::move(*keys);
    return result;
}

TypeCountdown::TypeCountdown(int observations, std::set<unsigned> keysHeld, unsigned long target)
    : Remaining(observations), Held(std::move(keysHeld)), Target(target)
{
}

// Stopped and Go are final: later looks change nothing. A new key is tested before the focus, so
// it gives the reason when both happen in one look.
TypeCountdown::State TypeCountdown::Observe(const std::set<unsigned>& keysDown, unsigned long focus)
{
    if (Now != State::Counting) {
        return Now;
    }
    for (const unsigned key : keysDown) {
        if (Held.count(key) == 0) {
            Now = State::Stopped;
            Why = Reason::Key;
            return Now;
        }
    }
    // A key held at the start, once let go, counts as any other.
    for (auto it = Held.begin(); it != Held.end();) {
        it = keysDown.count(*it) == 0 ? Held.erase(it) : std::next(it);
    }
    if (focus != Target) {
        Now = State::Stopped;
        Why = Reason::Focus;
        return Now;
    }
    // With 3 observations the first two undisturbed looks leave 2 and 1, and the third gives Go.
    if (--Remaining <= 0) {
        Now = State::Go;
    }
    return Now;
}
