// Every window in French: the texts are translated and none is cut short.
#include "ClipboardErased.h"
#include "GuestFile.h"
#include "ImportPreview.h"
#include "MainWindowFixture.h"
#include "MessageDialogEx.h"
#include "NewVersion.h"
#include "SyncReport.h"
#include "UpdateSite.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using gui::Find;

// The labelled controls below window whose text needs more room than they
// have, with what they would need.
void CollectCutLabels(wxWindow* window, std::vector<std::string>& cut)
{
    for (wxWindow* child : window->GetChildren()) {
        // Top-level children, such as an open dialog, have a layout of their own and are checked
        // separately. A hidden child is skipped with everything inside it, because it may never
        // have been laid out.
        if (child->IsTopLevel() || !child->IsShown()) {
            continue;
        }
        const bool labelled =
            dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxButton*>(child) ||
            dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child) ||
            dynamic_cast<wxHyperlinkCtrl*>(child) || dynamic_cast<wxStaticBox*>(child);
        if (labelled && !child->GetLabel().empty()) {
            // wxWidgets caches the best size; dropping it forces a fresh measurement with the
            // present text and font.
            child->InvalidateBestSize();
            const wxSize best = child->GetBestSize();
            const wxSize size = child->GetSize();
            // One dimension is enough: a label that needs 120x20 but has 100x20 is reported, while
            // spare room is not.
            if (best.x > size.x || best.y > size.y) {
                cut.push_back(wxString::Format("'%s' needs %dx%d, has %dx%d", child->GetLabel(),
                                               best.x, best.y, size.x, size.y)
                                  .utf8_string());
            }
        }
        // Goes down whether or not the child has a label, so controls inside panels and boxes are
        // reached too.
        CollectCutLabels(child, cut);
    }
}

// Gives one indented line for each label cut short, or an empty text when all fit. Callers compare
// with "" and preset their variable to "not opened", so a window that was never measured fails as
// well.
std::string CutLabels(wxWindow* window)
{
    gui::Pump(150);  // GTK measures what it has drawn
    std::vector<std::string> cut;
    CollectCutLabels(window, cut);
    std::string text;
    for (const std::string& line : cut) {
        text += "  " + line + "\n";
    }
    return text;
}

// Runs the program in French and offers two ways to check a dialog: one the test built itself, and
// one the program opens after a click.
class FrenchWindows : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            wxString value;
            // The list in braces is evaluated in order: wxGetEnv fills value first, then value is
            // copied. Had separates an unset variable from an empty one when TearDown restores it.
            Saved.push_back({name, wxGetEnv(name, &value), value});
        }
        // Removed because gettext would take LANGUAGE before LC_ALL.
        wxUnsetEnv("LANGUAGE");
        wxUnsetEnv("LC_MESSAGES");
        wxSetEnv("LC_ALL", "fr_FR.UTF-8");
        wxSetEnv("LANG", "fr_FR.UTF-8");
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        for (const auto& saved : Saved) {
            saved.Had ? wxSetEnv(saved.Name, saved.Value) : wxUnsetEnv(saved.Name);
        }
    }

    // The program as built, so it finds its catalogue beside itself.
    Clavorium* StartBuilt(gui::ModalScript& script, const UpdateServer& server = {})
    {
        auto* frame = new Clavorium("Clavorium", wxSize(600, 500), {CLAVORIUM_PROGRAM, server});
        Started.push_back(frame);
        EXPECT_TRUE(
            gui::WaitUntil([&] { return frame->StartupFinished() || script.Done(); }, 8000));
        EXPECT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
        return frame;
    }

    // Shows dialog modally and checks its labels.
    void ExpectShownDialogFits(wxDialog& dialog, const char* name)
    {
        gui::ModalScript script;
        std::string cut = "not opened";
        // Runs inside the modal loop of ShowModal below. The labels are measured first, as the
        // dialog has to be on screen for that.
        script.Then([&](wxDialog* d) {
            cut = CutLabels(d);
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        });
        dialog.ShowModal();
        EXPECT_TRUE(script.Done()) << name;
        EXPECT_EQ(cut, "") << name << " (" << dialog.GetTitle() << ") has labels cut short:\n"
                           << cut;
    }

    // Opens the dialog that clicking id opens and checks its labels.
    void ExpectDialogFits(Clavorium* frame, int id, const char* name)
    {
        // The script comes before the click, because the click returns only after the modal dialog
        // it opened has closed.
        gui::ModalScript script;
        wxString title;
        std::string cut = "not opened";
        script.Then([&](wxDialog* d) {
            // Copied now, since the dialog belongs to the program and may be gone when the failure
            // text is put together.
            title = d->GetTitle();
            cut = CutLabels(d);
            d->Close();  // as the close box or Escape would
        });
        gui::Click(Find<wxWindow>(frame, id));
        EXPECT_TRUE(script.Done()) << name;
        EXPECT_EQ(cut, "") << name << " (" << title << ") has labels cut short:\n" << cut;
    }

    struct SavedVariable {
        wxString Name;
        bool Had;
        wxString Value;
    };
    std::vector<SavedVariable> Saved;
};

TEST_F(FrenchWindows, EveryWindowIsTranslatedAndNoLabelIsCutShort)
{
    WriteDataFile(Snapshot("pw", 44));  // enough sites for the letter picker
    gui::ModalScript script;
    std::string promptCut = "not opened";
    wxString promptTitle;
    // Measures the prompt before typing, as entering the password closes it. EnterPassword returns
    // a function, which is called here at once on the same dialog.
    script.Then([&](wxDialog* d) {
        promptTitle = d->GetTitle();
        promptCut = CutLabels(d);
        EnterPassword("pw")(d);
    });
    Clavorium* frame = StartBuilt(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_EQ(promptTitle, "Clavorium - Mot de passe");
    EXPECT_EQ(promptCut, "") << "password prompt:\n" << promptCut;

    // GetLabel keeps the "&" of the mnemonic, so the test covers its place in the translation too;
    // GetLabelText would drop it.
    EXPECT_EQ(Find<wxButton>(frame, ID_HELP)->GetLabel(), "&Aide");
    EXPECT_EQ(Find<wxButton>(frame, ID_COPY_PASSWORD)->GetLabel(),
              "3. Cliquer ici puis co&ller le mot de passe");
    gui::Select(Find<wxWindow>(frame, ID_SITE_LIST), 5);  // shows the numbered steps
    const std::string mainCut = CutLabels(frame);
    EXPECT_EQ(mainCut, "") << "main window:\n" << mainCut;

    ExpectDialogFits(frame, ID_ADD, "website dialog");
    ExpectDialogFits(frame, ID_LOGIN_IDS, "login ids");
    ExpectDialogFits(frame, ID_SETTINGS, "settings");
    ExpectDialogFits(frame, ID_LETTERS, "letter picker");

    {
        // A script of its own, so its step waits for this box and is not mixed with the steps of
        // the start.
        gui::ModalScript boxScript;
        std::string cut = "not opened";
        boxScript.Then([&](wxDialog* d) {
            cut = CutLabels(d);
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        });
        // The text goes through _() and is measured in French. Asking for many buttons together,
        // and for the check box, makes the row as wide as this dialog is likely to need.
        wxMessageDialogEx box(_("The data could not be saved. Close anyway and lose the changes "
                                "made since the program started?"),
                              "Message",
                              wxYES | wxNO | wxCANCEL | wxMDX_YES_TO_ALL | wxMDX_NO_TO_ALL |
                                  wxMDX_DISPLAY_NEXT_TIME | wxICON_QUESTION);
        box.ShowModal();
        EXPECT_EQ(cut, "") << "message dialog:\n" << cut;
        // Finds the French word in the label of "Yes to all", which shows that these buttons are
        // translated and not just wide enough.
        EXPECT_NE(Find<wxButton>(&box, wxID_YESTOALL)->GetLabel().Find("tous"), wxNOT_FOUND);
    }
    {
        gui::ModalScript noticeScript;
        std::string cut = "not opened";
        wxString title;
        noticeScript.Then([&](wxDialog* d) {
            title = d->GetTitle();
            cut = CutLabels(d);
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        });
        ClipboardErasedDTX dtx;
        dtx.Font = frame->GetFont();
        dtx.Database = &frame->Database();
        dtx.OwnerLeft = frame->GetPosition().x;
        ClipboardErased notice(frame);
        notice.SetDTX(dtx);
        notice.ShowModal();
        EXPECT_EQ(title, "Mot de passe indisponible");
        EXPECT_EQ(cut, "") << "clipboard erased notice:\n" << cut;
    }
    {
        GuestFile chooser(frame);
        chooser.SetDTX(GuestFileDTX{});
        ExpectShownDialogFits(chooser, "reference folder chooser");
        // The dialog is a local object, so its title can still be read after ShowModal has
        // returned.
        EXPECT_EQ(chooser.GetTitle(), "Sélectionnez le dossier ClavoriumData de référence");
    }
    {
        // Every column filled, with names as long as people give their sites.
        const std::vector<wxString> added = {"Banque populaire du Grand Ouest", "Cinéma"};
        const std::vector<wxString> modified = {"Assurance habitation et auto", "Gaz"};
        const std::vector<wxString> localOnly = {"Médiathèque municipale", "Piscine"};
        std::vector<wxString> deleted;
        // Holds pointers to the lists above, which are declared first and so outlive the report.
        SyncReportDTX dtx;
        dtx.AddedSites = &added;
        dtx.DisplayFont = frame->GetFont();
        dtx.Database = &frame->Database();
        dtx.LocalOnlySites = &localOnly;
        dtx.DeletedSites = &deleted;
        dtx.ModifiedSites = &modified;
        SyncReport report(frame);
        report.SetDTX(dtx);
        ExpectShownDialogFits(report, "sync report");
        EXPECT_EQ(report.GetTitle(), "Rapport de synchronisation");
        EXPECT_EQ(Find<wxButton>(&report, ID_SYNCREPORT_SELECT_ALL)->GetLabel(),
                  "&Tout sélectionner");
    }
    {
        ImportPlan plan;
        // One added site and one skipped row give both kinds of entry to the texts below; the
        // single addition is what "À ajouter : 1" counts.
        plan.Added.push_back({"Banque populaire du Grand Ouest", "", "", "", "", "", 0});
        plan.SkippedRows.push_back({4, "the row has 11 fields, the header 10"});
        ImportSource source;
        source.Format = "KeePassXC";
        ImportPreviewDTX dtx;
        dtx.Font = frame->GetFont();
        // The texts are made here, after the start has loaded the French catalogue, and so come
        // out translated.
        dtx.Counts = ImportCountsText(source, plan);
        dtx.Details = ImportDetailsText(source, plan);
        ImportPreview preview(frame);
        preview.SetDTX(dtx);
        ExpectShownDialogFits(preview, "import preview");
        EXPECT_EQ(preview.GetTitle(), "Importer");
        EXPECT_NE(dtx.Counts.Find("À ajouter : 1"), wxNOT_FOUND) << dtx.Counts;
        EXPECT_EQ(Find<wxButton>(&preview, wxID_OK)->GetLabel(), "&Importer");
    }
}

}  // namespace

namespace {

// No data file is written beforehand, so the program takes the path of a first start: the guide,
// then the choice of a password.
TEST_F(FrenchWindows, AfterTheFirstStartNoLabelIsCutShort)
{
    gui::ModalScript script;
    script.Answer(wxID_OK);  // the quick start guide
    // A new password is typed twice, in the second and third rows, and both must agree before OK
    // is accepted.
    script.Then([](wxDialog* d) {
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), "pw");
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED), "pw");
        gui::Click(Find<wxWindow>(d, wxID_OK));
    });
    Clavorium* frame = StartBuilt(script);
    ASSERT_TRUE(frame->StartupFinished());
    // One message was shown, and its text must be that of the guide; the password dialog is not a
    // message box and is not counted.
    ASSERT_EQ(script.MessageTexts().size(), 1u);
    EXPECT_TRUE(script.MessageTexts()[0].StartsWith("Guide de démarrage rapide"));
    const std::string cut = CutLabels(frame);
    EXPECT_EQ(cut, "") << "main window after the first start:\n" << cut;
}

}  // namespace

namespace {

// The offer of a newer version, then its download, which breaks off halfway
// so that the window stays with its "Close" button.
TEST_F(FrenchWindows, UpdateWindowsAreTranslatedAndNoLabelIsCutShort)
{
    update_test::Site server(Folder + "/site");
    // The published number has no point, while the windows show it as 1.635. The bytes \xC3\xA9
    // are "é" in UTF-8, and the escape ends there because "m" is not a hexadecimal digit.
    server.Put("Clavorium/ClavoriumLatestVersion",
               "LatestVersion=1635\nWhat's new in 1.635:\n- Faster start.\n\n"
               "Quoi de neuf dans la 1.635 :\n- D\xC3\xA9marrage plus rapide.\n");
    server.Break("Clavorium/Clavorium1635.zip", std::string(200000, 'x'));
    // The server runs before the program starts, because the offer appears during the start.
    server.Start();
    WriteDataFile(Snapshot("pw", 2));

    gui::ModalScript script;
    wxString caption;
    wxString question;
    wxString yes;
    wxString no;
    bool promptShown = false;
    wxString downloading;
    std::string downloadCut = "not opened";
    // The steps answer the windows in the order they open: password prompt, offer, download.
    script.Then(EnterPassword("pw"))
        .Shown([&](wxDialog* d) {
            // The offer is a native GTK message box without wxWidgets child buttons, so its texts
            // are read through the base class of message dialogs.
            auto* box = static_cast<wxMessageDialogBase*>(d);
            caption = box->GetCaption();
            question = box->GetMessage();
            yes = box->GetYesLabel();
            no = box->GetNoLabel();
            // Waits until the box is really on screen before answering; the outcome is kept and
            // checked at the end.
            promptShown = gui::WaitUntil([&] { return gui::MessageBoxOnScreen(d); }, 3000);
            // Sends the "yes" answer to GTK directly, as there is no wxButton to click.
            gtk_dialog_response(GTK_DIALOG(d->GetHandle()), GTK_RESPONSE_YES);
        })
        .Then([&](wxDialog* d) {
            auto* close = Find<wxButton>(d, wxID_CLOSE);
            // The button appears once the download has ended, here by breaking off. Measuring
            // earlier would miss it, since hidden controls are skipped.
            gui::WaitUntil([&] { return close->IsShown(); }, 20000);
            for (wxWindow* child : d->GetChildren()) {
                // Looks for the label by the start of its text, so a heading with different
                // wording is still reported in full by the comparison below.
                if (child->GetLabel().StartsWith("Télécharg")) {
                    downloading = child->GetLabel();
                }
            }
            downloadCut = CutLabels(d);
            gui::Click(close);
        });
    Clavorium* frame = StartBuilt(script, server.Settings());
    ASSERT_TRUE(frame->StartupFinished());
    // The download window may outlast the start, so the script is waited for separately. The
    // variables it writes to are read after this point.
    EXPECT_TRUE(gui::WaitUntil([&] { return script.Done(); }, 20000));
    gui::Pump(100);
    // Stopped after the script is done, so that the broken download comes from the prepared file
    // and not from a vanished server.
    server.Stop();

    EXPECT_TRUE(promptShown);
    EXPECT_EQ(caption, "Nouvelle version");
    EXPECT_TRUE(question.StartsWith(
        "Vous utilisez la version 1.634 de Clavorium. La version 1.635 est disponible"))
        << question;
    EXPECT_NE(question.Find("Quoi de neuf"), wxNOT_FOUND) << question;
    EXPECT_EQ(yes, "Télécharger");
    EXPECT_EQ(no, "Plus tard");
    EXPECT_EQ(downloading, "Téléchargement de la version 1.635");
    EXPECT_EQ(downloadCut, "") << "new version download:\n" << downloadCut;
}

}  // namespace
