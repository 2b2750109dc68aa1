/*
 * Checks what a copy leaves on the clipboard and whether ClipboardOwnership still holds a secret
 * afterwards. The second argument of Put marks the text as secret, and SecretCopyLeft reports on
 * that mark until an erase or another copy ends it.
 */
#include "ClipboardOwnership.h"
#include "SiteListFixture.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <gtest/gtest.h>

namespace {

struct SecretCase {
    const char* Name;
    const char* Utf8;
};

class SecretCopy : public ::testing::TestWithParam<SecretCase> {};

TEST_P(SecretCopy, IsPastedWholeAndWipedByTheErase)
{
    const wxString secret = wxString::FromUTF8(GetParam().Utf8);
    ClipboardOwnership clipboard;
    ASSERT_TRUE(clipboard.Put(secret, true));
    EXPECT_EQ(ClipboardText(), secret);
    EXPECT_TRUE(clipboard.SecretCopyLeft());

    EXPECT_TRUE(clipboard.EmptyIfOurs());
    EXPECT_FALSE(clipboard.SecretCopyLeft());
    EXPECT_EQ(ClipboardText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SecretCopy,
    ::testing::Values(SecretCase{"Ascii", "pw0"},
                      SecretCase{"BeyondAscii", "mot d\xC3\xA9 passe \xE2\x82\xAC"}),
    [](const ::testing::TestParamInfo<SecretCase>& info) { return info.param.Name; });

TEST(SecretCopy, IsWipedWhenAnotherCopyTakesTheClipboard)
{
    ClipboardOwnership clipboard;
    ASSERT_TRUE(clipboard.Put("pw0", true));
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject("something else"));
    wxTheClipboard->Close();

    EXPECT_FALSE(clipboard.StillOurs());
    EXPECT_FALSE(clipboard.SecretCopyLeft());
    EXPECT_EQ(ClipboardText(), "something else");
}

TEST(SecretCopy, APlainCopyKeepsNoSecret)
{
    ClipboardOwnership clipboard;
    ASSERT_TRUE(clipboard.Put("ann", false));
    EXPECT_EQ(ClipboardText(), "ann");
    EXPECT_FALSE(clipboard.SecretCopyLeft());
    // Owning the clipboard and holding a secret are separate: a plain copy can still be emptied as
    // ours although no secret copy was left.
    EXPECT_TRUE(clipboard.EmptyIfOurs());
}

}  // namespace
