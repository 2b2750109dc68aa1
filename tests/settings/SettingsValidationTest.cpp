/*
 * Checks the functions behind the settings dialog without opening a window. Numbers become padded
 * texts, texts are parsed back, and the parsed values feed the checks made while typing. A
 * separate check takes the three raw texts and gives the first problem found, or an empty text
 * when they are acceptable.
 */
#include "Settings.h"

#include <gtest/gtest.h>

namespace {

const wxString NumbersOnly = "Numbers only";
const wxString ShutoffTooShort =
    "Application shutoff time cannot be shorter than Password erase time";
const wxString EraseTooLong = "Password erase time cannot be longer than Application shutoff time";
const wxString NotANumber = "Contents must be a number";
const wxString OutOfRange = "The number of seconds should be between 2 and 999";

// Blanks fill the text up to four characters. A longer number is kept whole rather than cut.
TEST(SettingsDelays, ShowFourCharacterTexts)
{
    EXPECT_EQ(DelayText(15), "  15");
    EXPECT_EQ(DelayText(120), " 120");
    EXPECT_EQ(DelayText(12345), "12345");
}

// Leading blanks and a sign are accepted, but nothing may follow the digits, not even a blank.
// Value keeps what was read before the bad character, so "12a" is no number and still gives 12.
TEST(SettingsDelays, ReadDecimalNumbersAfterLeadingBlanks)
{
    struct Case {
        const char* Text;
        bool IsNumber;
        long Value;
    };
    for (const Case& c :
         {Case{" 120", true, 120}, Case{"15", true, 15}, Case{"+7", true, 7}, Case{"-3", true, -3},
          Case{"", false, 0}, Case{"   ", false, 0}, Case{"12a", false, 12}, Case{"a12", false, 0},
          Case{"15 ", false, 15}, Case{"1 5", false, 1}, Case{"-", false, 0}}) {
        const ParsedSeconds parsed = ParseSeconds(c.Text);
        EXPECT_EQ(parsed.IsNumber, c.IsNumber) << '"' << c.Text << '"';
        EXPECT_EQ(parsed.Value, c.Value) << '"' << c.Text << '"';
    }
}

// Each check gets its own field fully parsed but only the value of the other one. An empty
// shutdown text therefore counts as 0 in the erase check, and an erase time of 15 is too long
// against it.
TEST(SettingsDelays, CrossCheckShutdownAgainstEraseWhileTyping)
{
    struct Case {
        const char* Shutdown;
        const char* Erase;
        wxString ShutdownProblem;
        wxString EraseProblem;
    };
    for (const Case& c :
         {Case{"120", "15", "", ""}, Case{"15", "15", "", ""},
          Case{"14", "15", ShutoffTooShort, EraseTooLong},
          Case{"", "15", NumbersOnly, EraseTooLong}, Case{"12a", "13", NumbersOnly, EraseTooLong},
          Case{"120", "x", "", NumbersOnly}}) {
        const ParsedSeconds shutdown = ParseSeconds(c.Shutdown);
        const ParsedSeconds erase = ParseSeconds(c.Erase);
        EXPECT_EQ(ShutdownFieldProblem(shutdown, erase.Value), c.ShutdownProblem)
            << c.Shutdown << " / " << c.Erase;
        EXPECT_EQ(EraseFieldProblem(shutdown.Value, erase), c.EraseProblem)
            << c.Shutdown << " / " << c.Erase;
    }
}

// A text that is no number wins over one out of range: with erase "1" and lag "x" the result is
// NotANumber. A number too large for a long still counts as a number and is reported as out of
// range.
TEST(SettingsDelays, AcceptOnlyNumbersFromTwoTo999)
{
    struct Case {
        const char* Erase;
        const char* Shutdown;
        const char* Lag;
        wxString Problem;
    };
    for (const Case& c : {Case{"  15", " 120", "  10", ""}, Case{"2", "2", "999", ""},
                          Case{"1", "120", "10", OutOfRange}, Case{"15", "1000", "10", OutOfRange},
                          Case{"15", "120", "-5", OutOfRange},
                          Case{"15", "99999999999999999999999", "10", OutOfRange},
                          Case{"12a", "120", "10", NotANumber}, Case{"15", "120", "", NotANumber},
                          Case{"1", "120", "x", NotANumber}}) {
        EXPECT_EQ(DelaysProblem(c.Erase, c.Shutdown, c.Lag), c.Problem)
            << c.Erase << " / " << c.Shutdown << " / " << c.Lag;
    }
}

}  // namespace
