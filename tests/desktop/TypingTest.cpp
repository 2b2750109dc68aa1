/*
 * Checks the parts that turn a site's text into key presses, nearly all without a display. A Type
 * line is found in the additional data and parsed into items; the items, with login id and
 * password, become keysyms; and a count-down decides from successive looks at keys and focus
 * whether typing may begin. Tables of named cases drive the parser, the keysyms and the
 * count-down. The last test needs a real X display and is skipped without one.
 */
#include "Typing.h"
#include "XTyping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = TypeItem::Kind;

struct SequenceCase {
    const char* Name;
    const char* Line;
    // No value means that the whole line is refused, not just the part that can't be read.
    std::optional<TypeSequence> Expected;
};

void PrintTo(const SequenceCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TypeSequenceParse : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TypeSequenceParse, ReadsTheFieldsAndTheTextBetween)
{
    EXPECT_EQ(ParseTypeSequence(GetParam().Line), GetParam().Expected);
}

const TypeItem Login{Kind::Login, {}};
const TypeItem Password{Kind::Password, {}};
const TypeItem Tab{Kind::Tab, {}};
const TypeItem Enter{Kind::Enter, {}};

// A doubled brace stands for the brace itself: {{x}} gives the text {x} as one item. In
// "{login}}x" the first closing brace ends the field and the second stands alone, so the line is
// refused. Field names match in any case.
INSTANTIATE_TEST_SUITE_P(
    Lines, TypeSequenceParse,
    ::testing::Values(
        SequenceCase{"Usual", "{login}{tab}{password}{enter}",
                     TypeSequence{Login, Tab, Password, Enter}},
        SequenceCase{"AnyCase", "{LOGIN}{Tab}{Password}", TypeSequence{Login, Tab, Password}},
        SequenceCase{"PasswordOnly", "{password}", TypeSequence{Password}},
        SequenceCase{"TextBetween", "{login}@example.org{tab}{password}",
                     TypeSequence{Login, {Kind::Text, U"@example.org"}, Tab, Password}},
        SequenceCase{"Braces", "{{x}}{password}", TypeSequence{{Kind::Text, U"{x}"}, Password}},
        SequenceCase{"BeyondAscii", "\xC3\xBC{password}",
                     TypeSequence{{Kind::Text, U"\u00fc"}, Password}},
        SequenceCase{"UnknownField", "{login}{delay 5}", std::nullopt},
        SequenceCase{"LeftOpen", "{login}{tab", std::nullopt},
        SequenceCase{"StrayClose", "{login}}x", std::nullopt},
        SequenceCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.Name; });

TEST(TypeLine, IsTheFirstLineThatStartsWithType)
{
    // The first matching line wins, wherever it stands and in whatever case, and the blanks around
    // its value are cut off. The later "Type: {login}" is not looked at.
    EXPECT_EQ(TypeLineOf("TOTP: abc\ntype:  {password}{enter} \nType: {login}"),
              "{password}{enter}");
    EXPECT_EQ(TypeLineOf("EmptyData"), std::nullopt);
    // The word has to begin the line; further along it is ordinary text.
    EXPECT_EQ(TypeLineOf("Notes: Type: {login}"), std::nullopt);
}

TEST(TypeSequenceDefault, IsLoginTabPasswordAndReturnWhenAsked)
{
    EXPECT_EQ(DefaultTypeSequence(false), (TypeSequence{Login, Tab, Password}));
    EXPECT_EQ(DefaultTypeSequence(true), (TypeSequence{Login, Tab, Password, Enter}));
}

struct KeysymCase {
    const char* Name;
    char32_t Character;
    // 0 stands for a character that has no key to press.
    std::uint32_t Keysym;
};

void PrintTo(const KeysymCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Keysym : public ::testing::TestWithParam<KeysymCase> {};

TEST_P(Keysym, IsXsOwnForTheCharacter)
{
    EXPECT_EQ(KeysymFor(GetParam().Character), GetParam().Keysym);
}

// Up to Latin-1 the keysym is the code point itself, as 0xfc for U+00FC. Beyond that it is
// 0x1000000 plus the code point: U+20AC gives 0x10020ac and U+1F511 gives 0x101f511. Control
// characters give 0, except tab and new line, which have keys of their own.
INSTANTIATE_TEST_SUITE_P(
    Characters, Keysym,
    ::testing::Values(KeysymCase{"Letter", U'a', 0x61}, KeysymCase{"Space", U' ', 0x20},
                      KeysymCase{"Backslash", U'\\', 0x5c}, KeysymCase{"Latin1", U'\u00fc', 0xfc},
                      KeysymCase{"Euro", U'\u20ac', 0x10020ac},
                      KeysymCase{"SAcute", U'\u015b', 0x100015b},
                      KeysymCase{"OutsideThePlane", U'\U0001F511', 0x101f511},
                      KeysymCase{"Tab", U'\t', KeysymTab},
                      KeysymCase{"NewLine", U'\n', KeysymReturn}, KeysymCase{"Escape", U'\x1b', 0},
                      KeysymCase{"Delete", U'\x7f', 0}, KeysymCase{"C1Control", U'\u0085', 0}),
    [](const ::testing::TestParamInfo<KeysymCase>& info) { return info.param.Name; });

TEST(Keysyms, FollowTheSequenceAndRefuseAControlCharacter)
{
    EXPECT_EQ(KeysymsFor(DefaultTypeSequence(true), U"ann", U"\u00eex"),
              (std::vector<std::uint32_t>{'a', 'n', 'n', KeysymTab, 0xee, 'x', KeysymReturn}));
    // One character without a keysym refuses the whole sequence; leaving it out would type a wrong
    // password.
    EXPECT_EQ(KeysymsFor(DefaultTypeSequence(false), U"ann", U"a\x1b"), std::nullopt);
    EXPECT_EQ(FromUtf8("\xE2\x82\xAC\xC5\x9B"), U"\u20ac\u015b");
}

TEST(SiteKeys, FollowTheSitesTypeLineOrTheDefaultAndSayWhyNot)
{
    // The site's own line settles whether Return comes last: it is pressed here although the flag
    // is false.
    EXPECT_EQ(KeysForSite("notes\ntype: {password}{enter}", false, "ann", "pw").Keys,
              (std::vector<std::uint32_t>{'p', 'w', KeysymReturn}));
    // Without a Type line the default sequence applies, and here the flag does add Return. The two
    // UTF-8 bytes of the password become the one keysym 0xee.
    EXPECT_EQ(KeysForSite("", true, "a", "\xc3\xae").Keys,
              (std::vector<std::uint32_t>{'a', KeysymTab, 0xee, KeysymReturn}));
    EXPECT_EQ(KeysForSite("Type: {pin}", false, "ann", "pw").Refused, SiteKeys::Problem::TypeLine);
    const SiteKeys control = KeysForSite("", false, "ann", "a\x1b");
    EXPECT_EQ(control.Refused, SiteKeys::Problem::ControlCharacter);
    // A refusal leaves no keys at all, so a caller can't type the part before the bad character.
    EXPECT_TRUE(control.Keys.empty());
}

// Each step: the keys down and the window with the focus at one look.
struct Look {
    std::set<unsigned> Keys;
    unsigned long Focus;
};

struct CountdownCase {
    const char* Name;
    // Keys already down when the count-down begins, such as the one that set it off. They don't
    // stop it until they have been let go.
    std::set<unsigned> HeldAtStart;
    std::vector<Look> Looks;
    TypeCountdown::State Expected;
    TypeCountdown::Reason Reason;
};

void PrintTo(const CountdownCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Countdown : public ::testing::TestWithParam<CountdownCase> {};

// Two window ids that only have to differ; no display is asked about them.
constexpr unsigned long Target = 42;
constexpr unsigned long Other = 7;

TEST_P(Countdown, StopsOnAKeyOrAFocusChange)
{
    const CountdownCase& c = GetParam();
    // Three looks to count down: the state is still Counting after two quiet ones and Go after the
    // third.
    TypeCountdown countdown(3, c.HeldAtStart, Target);
    for (const Look& look : c.Looks) {
        countdown.Observe(look.Keys, look.Focus);
    }
    EXPECT_EQ(countdown.Current(), c.Expected);
    EXPECT_EQ(countdown.StoppedBy(), c.Reason);
}

using State = TypeCountdown::State;
using Reason = TypeCountdown::Reason;

// Go and Stopped are final. In AKey the third look is quiet again but the state stays Stopped, and
// in NothingAfterTheEnd a key and a new focus at the fourth look leave Go as it is. Key 36, held
// from the start, is ignored while it stays down; once a look has found it up, as in
// HeldKeyPressedAgain, its return counts as a new press.
INSTANTIATE_TEST_SUITE_P(
    Looks, Countdown,
    ::testing::Values(
        CountdownCase{
            "Quiet", {}, {{{}, Target}, {{}, Target}, {{}, Target}}, State::Go, Reason::None},
        CountdownCase{"NotYet", {}, {{{}, Target}, {{}, Target}}, State::Counting, Reason::None},
        CountdownCase{
            "AKey", {}, {{{}, Target}, {{38}, Target}, {{}, Target}}, State::Stopped, Reason::Key},
        CountdownCase{"AFocusChange",
                      {},
                      {{{}, Target}, {{}, Other}, {{}, Target}},
                      State::Stopped,
                      Reason::Focus},
        CountdownCase{"HeldKeyStillHeld",
                      {36},
                      {{{36}, Target}, {{36}, Target}, {{}, Target}},
                      State::Go,
                      Reason::None},
        CountdownCase{"HeldKeyPressedAgain",
                      {36},
                      {{{36}, Target}, {{}, Target}, {{36}, Target}},
                      State::Stopped,
                      Reason::Key},
        CountdownCase{
            "AnotherKeyBesideTheHeldOne", {36}, {{{36, 50}, Target}}, State::Stopped, Reason::Key},
        CountdownCase{"NothingAfterTheEnd",
                      {},
                      {{{}, Target}, {{}, Target}, {{}, Target}, {{38}, Other}},
                      State::Go,
                      Reason::None}),
    [](const ::testing::TestParamInfo<CountdownCase>& info) { return info.param.Name; });

// A window closed between two looks at the focus is an X error, which Xlib's
// own handler answers by ending the process.
TEST(XKeyboardOnAWindowGone, FindsNoTopLevelAndLivesOn)
{
    XKeyboard keyboard;
    if (!keyboard.Available()) {
        GTEST_SKIP() << "no X display with XTEST";
    }
    const unsigned long gone = 0x3ffffffe;  // no client's resource
    // 0 is the answer for no window, which callers have to tell from a real id.
    EXPECT_EQ(keyboard.TopLevelOf(gone), 0u);
    keyboard.Activate(gone);
    // X reports errors late, so one caused by Activate may arrive only during a later request.
    // Asking for the focus afterwards gives it the chance to show while the test still runs.
    EXPECT_NE(keyboard.FocusedWindow(), gone);
}

}  // namespace
