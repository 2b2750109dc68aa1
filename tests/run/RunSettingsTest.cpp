// The settings are typed once: one set of defaults, one way to and from the
// Parameters row.
#include "Loader.h"
#include "RunSettings.h"
#include "WorkingDatabase.h"

#include <gtest/gtest.h>

namespace {

// The fields are compared one at a time with EXPECT, so one difference doesn't hide the next. A
// setting missing from this list could be lost on the way to the row and back without a test
// noticing.
void ExpectSame(const RunSettings& a, const RunSettings& b)
{
    EXPECT_EQ(a.SecondsToShutApplication, b.SecondsToShutApplication);
    EXPECT_EQ(a.SecondsToErasePassword, b.SecondsToErasePassword);
    EXPECT_EQ(a.SecondsShutoffLag, b.SecondsShutoffLag);
    EXPECT_EQ(a.PrinterPaperId, b.PrinterPaperId);
    EXPECT_EQ(a.FontSize, b.FontSize);
    EXPECT_EQ(a.ShowErasedMessage, b.ShowErasedMessage);
    EXPECT_EQ(a.AutoConnect, b.AutoConnect);
    EXPECT_EQ(a.CloseWithDesktop, b.CloseWithDesktop);
    EXPECT_EQ(a.TypeEndsWithReturn, b.TypeEndsWithReturn);
}

// All nine values differ from the defaults tested below, such as 300 against 120 and 14 against
// 11. A setting dropped on the way therefore comes back as its default and fails the comparison.
RunSettings Changed()
{
    RunSettings s;
    s.SecondsToShutApplication = 300;
    s.SecondsToErasePassword = 7;
    s.SecondsShutoffLag = 4;
    s.PrinterPaperId = 9;
    s.FontSize = 14;
    s.ShowErasedMessage = false;
    s.AutoConnect = true;
    s.CloseWithDesktop = false;
    s.TypeEndsWithReturn = true;
    return s;
}

TEST(RunSettingsTest, TheDefaultsAreTheFirstStartsAndTheColumnsOwn)
{
    const RunSettings s;
    EXPECT_EQ(s.SecondsToShutApplication, 120);
    EXPECT_EQ(s.SecondsToErasePassword, 15);
    EXPECT_EQ(s.SecondsShutoffLag, 10);
    EXPECT_EQ(s.PrinterPaperId, 3);
    EXPECT_EQ(s.FontSize, 11);
    EXPECT_TRUE(s.ShowErasedMessage);
    EXPECT_FALSE(s.AutoConnect);
    EXPECT_TRUE(s.CloseWithDesktop);
    EXPECT_FALSE(s.TypeEndsWithReturn);
    // An old file's row lacks the desktop's two: they keep these defaults.
    ExpectSame(RunSettings(DefaultParameters()), s);
}

TEST(RunSettingsTest, WhatGoesIntoTheRowComesBackOut)
{
    // The row starts out with default texts, so a setting that IntoParameters passed over would
    // still read as its default.
    ParametersText row = DefaultParameters();
    Changed().IntoParameters(row);
    EXPECT_EQ(row.SecondsToShutApplication, "300");
    // Flags have three spellings in the row: NonAfficher for the notice, OUI for connecting, and 0
    // or 1 for the two settings kept in Extra. There, at() throws when the key is missing, which
    // also fails the test.
    EXPECT_EQ(row.DisplayPasswordMessage, "NonAfficher");
    EXPECT_EQ(row.AutoConnect, "OUI");
    EXPECT_EQ(row.Extra.at("CloseWithDesktop"), "0");
    EXPECT_EQ(row.Extra.at("TypeEndsWithReturn"), "1");
    ExpectSame(RunSettings(row), Changed());
}

TEST(RunSettingsTest, TheWorkingDatabaseKeepsEverySetting)
{
    WorkingDatabase db;
    db.Open();
    ParametersText row = DefaultParameters();
    row.ApplicationPassword = "pw";
    Changed().IntoParameters(row);
    db.InsertParameters(row);
    ExpectSame(RunSettings(*db.ReadParameters()), Changed());
}

struct RowCase {
    const char* Name;
    const char* Column;
    const char* Value;
    long FontSize;
    bool ShowErasedMessage;
    bool CloseWithDesktop;
};

// Texts as files and older releases wrote them.
const RowCase kRows[] = {
    {"FontSizeBelowItsBounds", "FontSize", "0", 6, true, true},
    {"FontSizeAboveItsBounds", "FontSize", "200", 32, true, true},
    // The erased notice writes this spelling; only "OuiAfficher" shows it.
    {"NoticeTurnedOffByTheNotice", "DisplayPasswordMessage", "NONAfficher", 11, false, true},
    {"DesktopSettingEmpty", "CloseWithDesktop", "", 11, true, true},
    {"DesktopSettingOff", "CloseWithDesktop", "0", 11, true, false},
};

class ARow : public testing::TestWithParam<RowCase> {};

TEST_P(ARow, GivesTheSettingAsTheRunUsesIt)
{
    // One column of a default row is overwritten, so the other settings must keep their defaults.
    // FontSize "0" gives 6, "200" gives 32, and both flags stay true.
    ParametersText row = DefaultParameters();
    *row.Setting(GetParam().Column) = GetParam().Value;
    const RunSettings s(row);
    EXPECT_EQ(s.FontSize, GetParam().FontSize);
    EXPECT_EQ(s.ShowErasedMessage, GetParam().ShowErasedMessage);
    EXPECT_EQ(s.CloseWithDesktop, GetParam().CloseWithDesktop);
}

// The name becomes part of the test's name, where gtest takes letters, digits and underscores but
// no spaces.
INSTANTIATE_TEST_SUITE_P(Table, ARow, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
