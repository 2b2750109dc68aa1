/*
 * Drives the login id dialog through its real controls and checks it against the table behind it.
 * A test passes its steps to Run, which queues them, shows the dialog modally and returns its
 * result; the steps type, select and click while ShowModal is running. The outcome is read from
 * the list on screen, the message boxes, the Known vector that the dialog changes through a
 * pointer, and the database. Additions are written on OK, while renames and deletions of stored
 * ids are written at once.
 */
#include "LoginIds.h"

#include "GuiHarness.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Ids = std::vector<wxString>;

const wxString UpdateFailed = "Update failed. Nothing was changed.";

wxTextCtrl* IdField(wxDialog* dialog)
{
    return gui::Find<wxTextCtrl>(dialog, ID_LOGINIDS_FIELD);
}

wxListBox* IdList(wxDialog* dialog)
{
    return gui::Find<wxListBox>(dialog, ID_LOGINIDS_LIST);
}

wxButton* Button(wxDialog* dialog, int id)
{
    return gui::Find<wxButton>(dialog, id);
}

Ids Lines(wxDialog* dialog)
{
    Ids lines;
    for (const auto& line : IdList(dialog)->GetStrings()) {
        lines.push_back(line);
    }
    return lines;
}

void Add(wxDialog* dialog, const wxString& id)
{
    gui::Type(IdField(dialog), id);
    gui::Click(Button(dialog, ID_LOGINIDS_ADD));
}

void SelectId(wxDialog* dialog, const wxString& id)
{
    // The search is case-sensitive: ALICE and alice can stand in the list together, and the wrong
    // one could be selected otherwise.
    gui::Select(IdList(dialog), IdList(dialog)->FindString(id, true));
}

void Rename(wxDialog* dialog, const wxString& from, const wxString& to)
{
    // Selecting puts the id into the field, so the new text has to be typed afterwards or it would
    // be overwritten.
    SelectId(dialog, from);
    gui::Type(IdField(dialog), to);
    gui::Click(Button(dialog, ID_LOGINIDS_MODIFY));
}

class LoginIdsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.Open();
        Store({"alice", "bob"});
        // Read once here: ids a test stores later are in the table but not on offer in the dialog.
        Known = Db.LoginIds();
    }

    void Store(const Ids& ids)
    {
        for (const auto& id : ids) {
            Db.AddLoginId(id);
        }
    }

    // Shows the dialog, runs steps on it once it is on screen, answers
    // messageCount message boxes, and cancels the dialog if it is still open.
    int Run(const std::function<void(wxDialog*)>& steps, int messageCount = 0)
    {
        Script.Then([steps](wxDialog* dialog) {
            steps(dialog);
            // Steps that clicked OK or Cancel have ended the modal loop already, and EndModal may
            // be called on a modal dialog only.
            if (dialog->IsModal()) {
                dialog->EndModal(wxID_CANCEL);
            }
        });
        for (int i = 0; i < messageCount; ++i) {
            Script.Answer(wxID_OK);
        }
        LoginIdsDTX dtx;
        dtx.Font = Font;
        dtx.Database = &Db;
        dtx.KnownLoginIds = &Known;
        LoginIds dialog(nullptr);
        dialog.SetDTX(dtx);
        const int result = dialog.ShowModal();
        EXPECT_TRUE(Script.Done());
        EXPECT_EQ(Script.Unexpected(), 0);
        return result;
    }

    std::vector<wxString> MessageTexts() const { return Script.MessageTexts(); }

    WorkingDatabase Db;
    Ids Known;
    wxFont Font{13, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL};
    gui::ModalScript Script;
};

TEST_F(LoginIdsDialog, RefusesADuplicateAndSortsItsUpperCaseFormFirst)
{
    const int result = Run(
        [this](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "Login Ids");
            EXPECT_EQ(Lines(dialog), (Ids{"alice", "bob"}));
            EXPECT_EQ(IdList(dialog)->GetFont(), Font);
            // The braces turn the ids into plain int, since a braced list in a range-based for
            // needs one common type.
            for (int id : {int{ID_LOGINIDS_ADD}, int{ID_LOGINIDS_MODIFY}, int{ID_LOGINIDS_DELETE},
                           int{wxID_OK}}) {
                EXPECT_FALSE(Button(dialog, id)->IsEnabled()) << id;
            }

            Add(dialog, "alice");
            EXPECT_EQ(Lines(dialog), (Ids{"alice", "bob"}));
            EXPECT_FALSE(Button(dialog, wxID_OK)->IsEnabled());

            // Ids are compared with their letter case, so this one is new although alice was just
            // refused; it sorts first because capitals come before small letters.
            Add(dialog, "ALICE");
            EXPECT_EQ(Lines(dialog), (Ids{"ALICE", "alice", "bob"}));
            EXPECT_EQ(IdField(dialog)->GetValue(), "");
            EXPECT_FALSE(Button(dialog, ID_LOGINIDS_ADD)->IsEnabled());
            EXPECT_TRUE(Button(dialog, wxID_OK)->IsEnabled());
            EXPECT_EQ(Db.LoginIds(), (Ids{"alice", "bob"}));  // not before OK
            gui::Screenshot("login-ids");
            gui::Click(Button(dialog, wxID_OK));
        },
        1);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(MessageTexts(), Ids{"'alice' is already in use. Please change"});
    EXPECT_EQ(Known, (Ids{"ALICE", "alice", "bob"}));
    EXPECT_EQ(Db.LoginIds(), (Ids{"ALICE", "alice", "bob"}));
}

TEST_F(LoginIdsDialog, RefusesIdsTheDataFileCannotHold)
{
    struct Case {
        wxString Id;
        wxString Message;
    };
    // One text for each reason to refuse: a character, the length, and the reserved word, which
    // counts even inside a longer text.
    const std::vector<Case> cases = {
        {wxString::FromUTF8("名前"), wxString::FromUTF8("Character '名' cannot be stored.")},
        {wxString(10000, 'x'), "This text is too long."},
        {"me LAST_RECORD", "The text LAST_RECORD is reserved."},
    };
    std::vector<wxString> expected;
    for (const auto& c : cases) {
        expected.push_back(c.Message);  // on add
        expected.push_back(c.Message);  // on rename
    }

    Run(
        [&cases](wxDialog* dialog) {
            for (const auto& c : cases) {
                Add(dialog, c.Id);
                // The refused rename has to leave bob in the list, or the next round would find
                // nothing to select.
                Rename(dialog, "bob", c.Id);
                EXPECT_EQ(Lines(dialog), (Ids{"alice", "bob"}));
            }
        },
        static_cast<int>(expected.size()));
    EXPECT_EQ(MessageTexts(), expected);
    EXPECT_EQ(Db.LoginIds(), (Ids{"alice", "bob"}));
}

TEST_F(LoginIdsDialog, RefusesTheTenThousandthId)
{
    // Fills the offered list alone with id0000 to id9998, while the table keeps its two ids. The
    // refusal therefore rests on the count of offered ids.
    Known.clear();
    for (int i = 0; i < 9999; ++i) {
        Known.push_back(wxString::Format("id%04d", i));
    }
    Run([](wxDialog* dialog) { Add(dialog, "one more"); }, 1);
    EXPECT_EQ(MessageTexts(), Ids{"No more login ids can be stored."});
    EXPECT_EQ(Known.size(), 9999u);
}

TEST_F(LoginIdsDialog, RenameOntoAnExistingIdFailsAndChangesNothing)
{
    Store({"zed"});  // written but not on offer: only the table's key refuses it
    struct Case {
        wxString To;
        bool Renamed;
    };
    // alice is the source in each round, so the rename that works has to come last. bob is in the
    // list and the table, zed in the table alone, and both give the same message.
    const std::vector<Case> cases = {{"bob", false}, {"zed", false}, {"carol", true}};

    Run(
        [&cases, this](wxDialog* dialog) {
            for (const auto& c : cases) {
                Rename(dialog, "alice", c.To);
                EXPECT_TRUE(Button(dialog, wxID_OK)->IsEnabled()) << c.To;
                EXPECT_EQ(Button(dialog, ID_LOGINIDS_MODIFY)->IsEnabled(), !c.Renamed) << c.To;
            }
            EXPECT_EQ(Lines(dialog), (Ids{"bob", "carol"}));
        },
        2);
    EXPECT_EQ(MessageTexts(), (Ids{UpdateFailed, UpdateFailed}));
    EXPECT_EQ(Known, (Ids{"bob", "carol"}));
    EXPECT_EQ(Db.LoginIds(), (Ids{"bob", "carol", "zed"}));  // kept although cancelled
}

TEST_F(LoginIdsDialog, DeletionIsWrittenAtOnceEvenIfCancelled)
{
    const int result = Run([this](wxDialog* dialog) {
        SelectId(dialog, "bob");
        EXPECT_EQ(IdField(dialog)->GetValue(), "bob");
        gui::Type(IdField(dialog), "edited");  // the selection is still what goes
        gui::Click(Button(dialog, ID_LOGINIDS_DELETE));
        EXPECT_EQ(Db.LoginIds(), Ids{"alice"});
        EXPECT_EQ(Lines(dialog), Ids{"alice"});
        EXPECT_EQ(IdField(dialog)->GetValue(), "");
        EXPECT_FALSE(Button(dialog, ID_LOGINIDS_DELETE)->IsEnabled());
        EXPECT_TRUE(Button(dialog, wxID_OK)->IsEnabled());
        gui::Click(Button(dialog, wxID_CANCEL));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Known, Ids{"alice"});
    EXPECT_EQ(Db.LoginIds(), Ids{"alice"});
}

struct OkCase {
    const char* Name;
    Ids AlreadyStored;  // written but not on offer
    int Result;
    Ids Stored;
    Ids Messages;
};

// googletest finds this by argument-dependent lookup and prints the case name in a failure instead
// of raw bytes, so it has to stay in the namespace of OkCase.
void PrintTo(const OkCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Adds the parameter through WithParamInterface, because the fixture already derives from Test and
// TestWithParam would bring in a second one.
class LoginIdsOk : public LoginIdsDialog, public ::testing::WithParamInterface<OkCase> {};

TEST_P(LoginIdsOk, WritesAllAddedIdsInOneTransactionOrNone)
{
    const OkCase& c = GetParam();
    // Comes after SetUp has filled Known, so the dialog takes dave for a free id and the clash
    // shows up on writing.
    Store(c.AlreadyStored);
    const int result = Run(
        [](wxDialog* dialog) {
            Add(dialog, "carol");
            Add(dialog, "dave");
            gui::Click(Button(dialog, wxID_OK));
        },
        static_cast<int>(c.Messages.size()));
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(MessageTexts(), c.Messages);
    EXPECT_EQ(Db.LoginIds(), c.Stored);
    // Ids that were not written are not left on offer.
    EXPECT_EQ(Known, c.Result == wxID_OK ? c.Stored : (Ids{"alice", "bob"}));
}

// In the second case carol could be inserted but dave could not. The expected table has no carol,
// so the failed write of dave takes carol back too, and the dialog ends with wxID_CANCEL.
INSTANTIATE_TEST_SUITE_P(
    LoginIds, LoginIdsOk,
    ::testing::Values(
        OkCase{"AllWritten", {}, wxID_OK, {"alice", "bob", "carol", "dave"}, {}},
        OkCase{
            "OneAlreadyStored", {"dave"}, wxID_CANCEL, {"alice", "bob", "dave"}, {UpdateFailed}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LoginIdsDialog, IdsAddedInThisRunFollowTheirLaterRenameOrDeletion)
{
    Run(
        [](wxDialog* dialog) {
            Add(dialog, "carol");
            Add(dialog, "dave");
            Add(dialog, "erin");
            SelectId(dialog, "carol");
            // carol still waits for OK, so deleting it has to remove it from the pending
            // additions, or OK would store it after all.
            gui::Click(Button(dialog, ID_LOGINIDS_DELETE));
            // The pending dave becomes frank, and frank is what OK writes.
            Rename(dialog, "dave", "frank");
            Rename(dialog, "alice", "erin");  // refused: erin waits for OK
            EXPECT_EQ(Lines(dialog), (Ids{"alice", "bob", "erin", "frank"}));
            gui::Click(Button(dialog, wxID_OK));
        },
        1);
    EXPECT_EQ(MessageTexts(), Ids{UpdateFailed});
    EXPECT_EQ(Db.LoginIds(), (Ids{"alice", "bob", "erin", "frank"}));
}

TEST_F(LoginIdsDialog, CancelTakesBackTheIdsAddedInThisRun)
{
    const int result = Run([](wxDialog* dialog) {
        Add(dialog, "carol");
        dialog->Close();
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Known, (Ids{"alice", "bob"}));
    EXPECT_EQ(Db.LoginIds(), (Ids{"alice", "bob"}));
}

}  // namespace
