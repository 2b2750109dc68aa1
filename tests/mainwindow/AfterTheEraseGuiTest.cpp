// The main window once a copied password has been erased.
#include "ClipboardErased.h"
#include "SiteListFixture.h"

#include <wx/button.h>

namespace {

using gui::Find;

class AfterTheErase : public SiteListTest {};

// The selection is gone, and with it every command that needs one.
TEST_F(AfterTheErase, NoCommandActsOnTheSiteNoLongerSelected)
{
    TicksByHand();
    Clavorium* frame = StartUnlocked(Sites(3, "1", "OuiAfficher"));
    ASSERT_TRUE(frame->StartupFinished());
    gui::ModalScript script;
    script.Then([](wxDialog* notice) {
        gui::Click(Find<wxButton>(notice, ClipboardErased::ID_OK_BUTTON));
    });
    gui::Select(List(frame), 2);
    ASSERT_TRUE(Find<wxButton>(frame, ID_MODIFY_COPY)->IsEnabled());
    gui::Click(Find<wxButton>(frame, ID_COPY_PASSWORD));
    PassSeconds(1);
    ASSERT_TRUE(gui::WaitUntil([&] { return script.Done(); }, 5000));
    gui::Pump(50);

    EXPECT_EQ(List(frame)->GetSelection(), wxNOT_FOUND);
    for (const int id : {ID_MODIFY, ID_MODIFY_COPY, ID_REMOVE}) {
        EXPECT_FALSE(Find<wxButton>(frame, id)->IsEnabled()) << id;
    }
    // A click that reaches the button anyway opens no empty form.
    gui::Click(Find<wxButton>(frame, ID_MODIFY_COPY));
    gui::Pump(100);
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_EQ(script.Titles().size(), 1u);
}

}  // namespace
