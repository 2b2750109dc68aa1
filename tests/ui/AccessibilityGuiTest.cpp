// Walks the accessibility tree screen readers see, window by window, and
// lists every control that takes the focus but has no name.
#include "DialogCases.h"
#include "GuiHarness.h"
#include "MainWindowFixture.h"
#include "NewVersion.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

bool Has(AtkStateSet* states, AtkStateType state)
{
    return atk_state_set_contains_state(states, state);
}

// Rows and cells of lists are named by their own text.
bool HoldsItems(AtkRole role)
{
    // Walk checks such a container's own name but does not go down into it.
    return role == ATK_ROLE_TABLE || role == ATK_ROLE_TREE_TABLE || role == ATK_ROLE_TREE ||
           role == ATK_ROLE_LIST || role == ATK_ROLE_LIST_BOX;
}

using Windows = std::map<GtkWidget*, wxWindow*>;

void AddWindows(wxWindow* window, Windows& windows)
{
    // Keyed by the native handle, which is what an accessible object can be traced back to. Inner
    // GTK widgets that are not a window's handle get no entry and are described by role alone.
    windows[window->GetHandle()] = window;
    for (wxWindow* child : window->GetChildren()) {
        AddWindows(child, windows);
    }
}

// The role, and the window's class and id where the object is a window's own.
std::string Describe(AtkObject* object, const Windows& windows)
{
    // A button's own object gives text like "push button (wxButton 12)", where 12 is the id to
    // look for in the code.
    std::string text = atk_role_get_name(atk_object_get_role(object));
    // Some accessible objects, such as cells, have no widget of their own and must not be cast.
    if (GTK_IS_ACCESSIBLE(object)) {
        const auto found = windows.find(gtk_accessible_get_widget(GTK_ACCESSIBLE(object)));
        if (found != windows.end()) {
            text += wxString::Format(" (%s %d)", found->second->GetClassInfo()->GetClassName(),
                                     found->second->GetId())
                        .utf8_string();
        }
    }
    return text;
}

// Goes down depth first and adds the path of each unnamed focusable object to "unnamed". The path
// grows by one "/role" per level and starts empty at the window.
void Walk(AtkObject* object, const std::set<AtkObject*>& skipped, const Windows& windows,
          const std::string& path, std::vector<std::string>& unnamed)
{
    // Leaves out the object together with everything below it.
    if (skipped.count(object) > 0) {
        return;
    }
    // The state set comes with a reference that belongs to the caller, so both flags are read
    // before it is released.
    AtkStateSet* states = atk_object_ref_state_set(object);
    const bool visible = Has(states, ATK_STATE_VISIBLE);
    const bool focusable = Has(states, ATK_STATE_FOCUSABLE);
    g_object_unref(states);
    // Hidden parts are not checked, nor is anything inside them, so a control must be showing when
    // the walk starts or it is missed.
    if (!visible) {
        return;
    }
    const AtkRole role = atk_object_get_role(object);
    const std::string here = path + "/" + Describe(object, windows);
    const char* name = atk_object_get_name(object);
    // No name and an empty name count the same. The walk goes on below an unnamed object, so one
    // run reports nested ones too.
    if (focusable && (name == nullptr || *name == '\0')) {
        unnamed.push_back(here);
    }
    if (HoldsItems(role)) {
        return;
    }
    const int count = atk_object_get_n_accessible_children(object);
    for (int i = 0; i < count; ++i) {
        // The child also comes with a reference, held until its whole subtree has been walked. A
        // null child is passed over.
        if (AtkObject* child = atk_object_ref_accessible_child(object, i)) {
            Walk(child, skipped, windows, here, unnamed);
            g_object_unref(child);
        }
    }
}

// The focusable controls of window that have no accessible name, by their path of roles.
std::vector<std::string> UnnamedControls(wxWindow* window,
                                         const std::vector<wxWindow*>& skipped = {})
{
    // Walk compares accessible objects, so the windows to skip are translated first. These
    // pointers are borrowed from their widgets and are not released here.
    std::set<AtkObject*> skip;
    for (wxWindow* control : skipped) {
        skip.insert(gtk_widget_get_accessible(control->GetHandle()));
    }
    Windows windows;
    AddWindows(window, windows);
    std::vector<std::string> unnamed;
    Walk(gtk_widget_get_accessible(window->GetHandle()), skip, windows, "", unnamed);
    return unnamed;
}

using dialogs::WindowCase;

// A case opens its window, hands it to "inspect" while it is on screen, and closes it again.
const WindowCase kOwnWindows[] = {
    {"NewVersion",
     [](const auto& inspect) {
         NewVersionDTX dtx;
         dtx.ProductName = "Clavorium";
         auto* dialog = new NewVersion(nullptr, dtx);
         // As after a failed download, when its one button shows.
         gui::Find<wxButton>(dialog, wxID_CLOSE)->Show();
         dialog->Show();
         // A failed ASSERT leaves just this lambda, before "inspect" is called; the test's
         // "inspected" flag then reports it as well.
         ASSERT_TRUE(gui::WaitUntil([&] { return dialog->IsShownOnScreen(); }));
         inspect(dialog);
         dialog->Destroy();
         // wxWidgets puts off the deletion of a top-level window, so events are run for a moment
         // to let it go before the next case.
         gui::Pump(20);
     }},
};

// Joined by a lambda called on the spot so that the result can be const. It must stay below
// kOwnWindows, since objects in one source file are initialised in the order of their definition.
const std::vector<WindowCase> kWindows = [] {
    std::vector<WindowCase> windows = dialogs::Common();
    windows.insert(windows.end(), std::begin(kOwnWindows), std::end(kOwnWindows));
    return windows;
}();

class EveryControlNamed : public ::testing::TestWithParam<WindowCase> {};

TEST_P(EveryControlNamed, NoFocusableControlIsUnnamed)
{
    // Without this flag, a case whose window never opened would check nothing and still pass.
    bool inspected = false;
    GetParam().Open([&](wxWindow* window) {
        inspected = true;
        gui::Screenshot(std::string("names-") + GetParam().Name);
        const auto unnamed = UnnamedControls(window);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
    });
    EXPECT_TRUE(inspected);
}

// The case names become test names, so they must be unique and valid as such.
INSTANTIATE_TEST_SUITE_P(Windows, EveryControlNamed, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.Name); });

class MainWindowNames : public MainWindowTest {};

TEST_F(MainWindowNames, NoFocusableControlIsUnnamed)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    ASSERT_TRUE(frame->StartupFinished());
    // The site list is named where it is made, whatever control it is.
    wxWindow* siteList = wxWindow::FindWindowById(ID_SITE_LIST, frame);
    ASSERT_NE(siteList, nullptr);
    gui::Screenshot("names-main-window");
    const auto unnamed = UnnamedControls(frame, {siteList});
    EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);

    // The walk proves just that some name exists; this checks that the field has the right one.
    EXPECT_EQ(AccessibleName(gui::Find<wxWindow>(frame, ID_LOGIN_ID_FIELD)), "Login Id");
}

TEST_F(MainWindowNames, TheSiteListHasTheFocusOnceOpen)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    ASSERT_TRUE(frame->StartupFinished());
    wxWindow* siteList = wxWindow::FindWindowById(ID_SITE_LIST, frame);
    ASSERT_NE(siteList, nullptr);
    // Focus may arrive some time after start-up, hence the wait. A control made of several windows
    // can give it to an inner one, so a descendant counts too.
    EXPECT_TRUE(gui::WaitUntil([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus != nullptr && (focus == siteList || siteList->IsDescendant(focus));
    }));
    // Focus alone chooses no site: nothing was put on offer.
    gui::Pump(100);
    EXPECT_EQ(gui::Find<wxTextCtrl>(frame, ID_LOGIN_ID_FIELD)->GetValue(), "");
}

}  // namespace
