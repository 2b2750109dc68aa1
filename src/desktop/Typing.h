#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What "Type" types for a site: its login id, Tab, its password and, when
// asked, Return; or the site's own sequence, a line of its additional data:
//     Type: {login}{tab}{password}{enter}
// Other text on the line is typed as it stands; {{ and }} type a brace.
struct TypeItem {
    enum class Kind { Login, Password, Tab, Enter, Text };
    Kind What = Kind::Text;
    std::u32string Text;  // for Kind::Text
    bool operator==(const TypeItem& other) const
    {
        return What == other.What && Text == other.Text;
    }
};
using TypeSequence = std::vector<TypeItem>;

TypeSequence DefaultTypeSequence(bool endsWithReturn);
// The text after "Type:" on the first line that starts so (any case), blanks
// around it removed; nothing when no line does.
std::optional<std::string> TypeLineOf(std::string_view additionalData);
// Nothing when a brace is left open or names no known field.
std::optional<TypeSequence> ParseTypeSequence(std::string_view utf8);

// X keysyms: Latin-1 as its code, anything else of Unicode as 0x1000000 +
// its code; Tab and Return as their keys. 0 for a control character, which
// is never typed.
std::uint32_t KeysymFor(char32_t c);
constexpr std::uint32_t KeysymTab = 0xff09;
constexpr std::uint32_t KeysymReturn = 0xff0d;
// The keys to press for a sequence; nothing when a character cannot be typed.
std::optional<std::vector<std::uint32_t>> KeysymsFor(const TypeSequence& sequence,
                                                     const std::u32string& login,
                                                     const std::u32string& password);
std::u32string FromUtf8(std::string_view utf8);

// The keys to press for a site: the sequence of its "Type:" line when its
// additional data has one, else the default. The login id's and password's
// characters are wiped on the way: only the keys returned hold them.
struct SiteKeys {
    enum class Problem { None, TypeLine, ControlCharacter };
    Problem Refused = Problem::None;
    std::vector<std::uint32_t> Keys;
};
// Overwrites the keys where they lie, in a way the compiler keeps even when
// the vector is freed next, then empties it.
void WipeKeys(std::vector<std::uint32_t>& keys);

SiteKeys KeysForSite(std::string_view additionalData, bool endsWithReturn,
                     std::string_view loginUtf8, std::string_view passwordUtf8);

// The short count-down before typing. It stops when a key goes down that was
// not held when it started (one held then counts once released and pressed
// again), or when the focus leaves the window typed into.
class TypeCountdown {
public:
    enum class State { Counting, Stopped, Go };
    enum class Reason { None, Key, Focus };
    TypeCountdown(int observations, std::set<unsigned> keysHeld, unsigned long target);
    // One look at the keys down and the window with the focus.
    State Observe(const std::set<unsigned>& keysDown, unsigned long focus);
    State Current() const { return Now; }
    Reason StoppedBy() const { return Why; }
    // Observations left before typing.
    int Left() const { return Remaining; }

private:
    int Remaining;
    std::set<unsigned> Held;
    unsigned long Target;
    State Now = State::Counting;
    Reason Why = Reason::None;
};
