// "May this run save?" has one answer, whichever window asks.
#include "SaveLocalAppDataThread.h"

#include <gtest/gtest.h>

namespace {

struct RunCase {
    const char* Name;
    RunState Run;
    bool Saves;
};

// The three refused rows each differ from Unlocked in exactly one flag, so every flag is shown to
// prevent the save by itself. A new condition needs a row of its own, again with the other flags
// left as in Unlocked.
const RunCase kRuns[] = {
    {"Unlocked", {true, false, false}, true},
    {"PasswordNotGiven", {false, false, false}, false},
    {"FileRefused", {true, true, false}, false},
    {"ReadOnlyMedium", {true, false, true}, false},
};

class ARun : public testing::TestWithParam<RunCase> {};

TEST_P(ARun, SavesOnlyWhenEveryConditionHolds)
{
    EXPECT_EQ(MaySave(GetParam().Run), GetParam().Saves);
}

INSTANTIATE_TEST_SUITE_P(Table, ARun, testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
