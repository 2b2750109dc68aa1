/*
 * Checks how the program remembers which desktop event closed it: one call writes a note into the
 * state folder, and another hands it back and leaves nothing for a second reading. The note tests
 * share a fixture that points XDG_STATE_HOME at the test's own folder, so the user's real note
 * stays untouched, and puts the variable back at the end. The last test needs no folder: it turns
 * each listed event into its word and back.
 */
#include "LastClose.h"
#include "StateFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class LastCloseNote : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const char* state = std::getenv("XDG_STATE_HOME");
        Saved = state != nullptr ? state : "";
        setenv("XDG_STATE_HOME", Folder.utf8_str().data(), 1);
    }
    void TearDown() override
    {
        // Unset and empty are both saved as an empty string, so either one ends as unset.
        Saved.empty() ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", Saved.c_str(), 1);
        TempFolderTest::TearDown();
    }
    std::string Saved;
};

TEST_F(LastCloseNote, IsReadOnceAndNamesOnlyTheEvent)
{
    EXPECT_FALSE(TakeLastClose());
    NoteLastClose(DesktopEvent::SessionLock);
    EXPECT_EQ(LastClosePath(), std::string(Folder.utf8_str()) + "/clavorium/closed-by");
    std::ifstream note(LastClosePath());
    std::string text((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "session-lock\n");
    EXPECT_EQ(TakeLastClose(), DesktopEvent::SessionLock);
    EXPECT_FALSE(TakeLastClose());
}

TEST_F(LastCloseNote, AnUnknownWordIsDroppedUnread)
{
    NoteLastClose(DesktopEvent::Sleep);
    std::ofstream(LastClosePath(), std::ios::trunc) << "rm -rf\n";
    EXPECT_FALSE(TakeLastClose());
    EXPECT_FALSE(TakeLastClose());
}

TEST_F(LastCloseNote, IsItsOwnersOnlyAndARelativeStateFolderIsPassedOver)
{
    NoteLastClose(DesktopEvent::Sleep);
    struct stat status {};
    ASSERT_EQ(stat(LastClosePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The XDG rules call for absolute paths, so a relative value counts as not set and the default
    // under HOME applies.
    setenv("XDG_STATE_HOME", "relative/state", 1);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(StateFolder(), std::string(home) + "/.local/state/clavorium");
}

TEST(DesktopEventKeys, EveryEventReadsBackFromItsWord)
{
    for (DesktopEvent event :
         {DesktopEvent::ScreenSaver, DesktopEvent::GnomeScreenSaver, DesktopEvent::XfceScreenSaver,
          DesktopEvent::SessionIdle, DesktopEvent::Sleep, DesktopEvent::SessionLock,
          DesktopEvent::SessionLocked, DesktopEvent::SessionInactive, DesktopEvent::XScreenSaver}) {
        EXPECT_EQ(EventFromKey(EventKey(event)), event) << EventKey(event);
    }
}

}  // namespace
