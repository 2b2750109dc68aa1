// Typing under Wayland goes through the desktop portal: a fake one on a
// session bus of the test's own records what it is asked.
#include "PortalTyping.h"
#include "PrivateBuses.h"
#include "TempFolder.h"
#include "Typing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Keeps the token file and the fake portal's record in the test's folder. Each test starts the
// portal itself, so it can also look at a bus without one.
class PortalTyping : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ASSERT_TRUE(Buses.Start());
        Record = std::string((Folder + "/portal.txt").utf8_str());
        Token = std::string((Folder + "/token").utf8_str());
    }
    void TearDown() override
    {
        // The fake portal writes its record into the folder, so it is stopped before the base
        // class's teardown.
        Buses.Stop();
        TempFolderTest::TearDown();
    }
    // The devices value is the portal's bit mask of what it offers, in which 1 is the keyboard: 7
    // has that bit, 2 has not.
    bool StartPortal(const std::string& devices = "7")
    {
        return Buses.Serve(PrivateBuses::Bus::Session, "org.freedesktop.portal.Desktop",
                           {"/usr/bin/python3", CLAVORIUM_FAKE_PORTAL, Record, devices});
    }
    std::string Recorded() { return ReadBytes(Record); }

    PrivateBuses Buses;
    std::string Record;
    std::string Token;
};

TEST_F(PortalTyping, PressesEachKeysymAndKeepsTheTokenForTheNextRun)
{
    ASSERT_TRUE(StartPortal());
    const auto keys = KeysymsFor(DefaultTypeSequence(true), U"a\u015b", U"\u20ac");
    ASSERT_TRUE(keys);
    {
        PortalKeyboard keyboard(Token);
        ASSERT_TRUE(keyboard.Available());
        EXPECT_TRUE(keyboard.Type(*keys, [] { return true; }));
    }
    // With no token file yet, restore is empty. U+015B lies beyond Latin-1, so its keysym is
    // 0x1000000 + 0x15b = 0x100015b. Each key goes down (1) and up (0) before the next one.
    EXPECT_EQ(Recorded(),
              "select types=1 persist=2 restore=\n"
              "key 61 1\nkey 61 0\nkey 100015b 1\nkey 100015b 0\nkey ff09 1\nkey ff09 0\n"
              "key 10020ac 1\nkey 10020ac 0\nkey ff0d 1\nkey ff0d 0\nclose\n");
    EXPECT_EQ(ReadBytes(Token), "token-1\n");

    // The next run brings the token, so the portal need not ask again.
    {
        PortalKeyboard keyboard(Token);
        EXPECT_TRUE(keyboard.Type({0x61}, [] { return true; }));
    }
    EXPECT_NE(Recorded().find("select types=1 persist=2 restore=token-1\n"), std::string::npos)
        << Recorded();
    // A restore token is good for one use, so the token from the second run has to replace token-1
    // in the file.
    EXPECT_EQ(ReadBytes(Token), "token-2\n");
}

TEST_F(PortalTyping, KeepsTheTokenForItsOwnerOnlyAndNeverThroughALink)
{
    ASSERT_TRUE(StartPortal());
    const std::string elsewhere = std::string((Folder + "/elsewhere").utf8_str());
    WriteBytes(elsewhere, "other\n");
    ASSERT_EQ(symlink(elsewhere.c_str(), Token.c_str()), 0);
    {
        PortalKeyboard keyboard(Token);
        EXPECT_TRUE(keyboard.Type({0x61}, [] { return true; }));
    }
    EXPECT_EQ(ReadBytes(elsewhere), "other\n");
    struct stat status {};
    // lstat looks at the path itself; stat would follow a link and report on the file behind it.
    ASSERT_EQ(lstat(Token.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadBytes(Token), "token-1\n");
}

TEST_F(PortalTyping, StopsWhenItMayNotGoOn)
{
    ASSERT_TRUE(StartPortal());
    PortalKeyboard keyboard(Token);
    int allowed = 1;
    // The first asking sees 1 > 0 and allows; the next sees 0 > 0 and refuses, so 0x62 must not be
    // sent.
    EXPECT_FALSE(keyboard.Type({0x61, 0x62}, [&] { return allowed-- > 0; }));
    EXPECT_EQ(Recorded().find("key 62"), std::string::npos) << Recorded();
    // The keyboard object is still alive here, so this close cannot come from its destructor.
    EXPECT_NE(Recorded().find("close\n"), std::string::npos);
}

TEST_F(PortalTyping, IsNotAvailableWithoutAKeyboardOrAPortal)
{
    {
        // Nothing serves the portal's name yet; the second keyboard is made only after one does.
        PortalKeyboard keyboard(Token);
        EXPECT_FALSE(keyboard.Available());
    }
    ASSERT_TRUE(StartPortal("2"));  // a pointer only
    PortalKeyboard keyboard(Token);
    EXPECT_FALSE(keyboard.Available());
}

}  // namespace
