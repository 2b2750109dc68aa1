// Loading the data file into the working database, and saving it back.
#include "Clavorium.h"

#include "AppPassword.h"
#include "Loader.h"
#include "UiHelpers.h"

#include <wx/textctrl.h>

#include <algorithm>

long ClampFontSize(long points)
{
    return std::clamp(points, MinFontSize, MaxFontSize);
}

void Clavorium::TakeParameters(const ParametersText& p)
{
    LoadedFileVersion = p.FileVersion;
    ApplicationPassword = p.ApplicationPassword;
    SecondsToShutApplication = ParseDecimal(p.SecondsToShutApplication);
    SecondsToErasePassword = ParseDecimal(p.SecondsToErasePassword);
    SecondsShutoffLag = ParseDecimal(p.SecondsShutoffLag);
    PrinterPaperId = ParseDecimal(p.PrinterPaperId);
    ShowErasedMessage = p.DisplayPasswordMessage == Markers::ShowMessage;
    FontSize = ClampFontSize(ParseDecimal(p.FontSize));
    AutoConnect = p.AutoConnect;
}

bool Clavorium::LoadDataFile(const wxString& title, const wxString& path, int mode,
                             ReferenceLists* reference)
{
    if (mode == ReferenceMode) {
        return reference != nullptr && LoadReferenceFile(title, path, *reference);
    }
    const ParsedDataFile file = ReadDataFile(path, CipherContext);
    const LoadCheck check = CheckLoad(file);
    if (!check.Loadable()) {
        // Refused and never written in this run: a save would replace it.
        DataFileRefused = true;
        ShowMessage(this, wxGetTranslation(LoadRefusalMessage(check.Refusal)));
        return false;
    }

    try {
        WindowFont = GetFont();
        const DataFileHeader& header = file.Header;
        TakeParameters(ParametersFromHeader(header, CurrentParameters(), VersionText, Today));
        if (header.FontSize) {
            WindowFont.SetPointSize(FontSize);
            ApplyFontRecursively(this, WindowFont);
        }
        if (header.HasLoginIds) {
            KnownLoginIds = InsertLoginIds(WorkingDb, header);
        }

        AppPasswordDTX dtx;
        dtx.Font = WindowFont;
        dtx.Database = &WorkingDb;
        dtx.Mode = mode;
        dtx.Title = title;
        dtx.StoredPassword = ApplicationPassword;
        AppPassword dialog(this, AppPassword::ID, _("App Password"), wxDefaultPosition,
                           wxSize(400, 300));
        dialog.SetDTX(dtx);
        if (dialog.ShowModal() != wxID_OK) {
            SaveAllowed = false;
            Close(true);
            return false;
        }
        const AppPasswordDTX& answer = dialog.GetDTX();
        if (answer.Mode == AppPasswordDTX::ChangeMode &&
            answer.StoredPassword != ApplicationPassword) {
            ApplicationPassword = answer.StoredPassword;
        }
        // An earlier release could store an empty password, and a file
        // without one is never written: the run's work would be lost.
        if (ApplicationPassword.empty() && !DefinePassword(WindowFont)) {
            SaveAllowed = false;
            Close(true);
            return false;
        }

        WorkingDb.InsertParameters(CurrentParameters());
        SaveAllowed = true;
        InsertSites(WorkingDb, file.Sites);
        // From the records just inserted: reading 10,000 names back costs more than sorting them.
        RefillSiteList(ListRows(file.Sites));
        WorkingDb.DropNamelessSites();
        RestartShutdownCountdown();
        return true;
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("recording data failed"));
        SaveAllowed = false;
        return false;
    }
}

// The reference file fills the reference lists only: the local settings, font,
// SaveAllowed and refusal state stay as they are whatever happens, and the
// red box stays stopped for the synchronisation that called.
bool Clavorium::LoadReferenceFile(const wxString& title, const wxString& path,
                                  ReferenceLists& reference)
{
    reference.Clear();
    ReferenceFile file = ReadReferenceFile(path, CipherContext);
    if (file.Verdict == ReferenceVerdict::Empty) {
        ShowMessage(this, _("Clavorium.ini length error"));
        return false;
    }
    if (file.Verdict == ReferenceVerdict::Refused) {
        ShowMessage(this, _("The reference Clavorium.ini is damaged or was not written by this "
                            "program. Nothing was changed."));
        return false;
    }

    AppPasswordDTX dtx;
    dtx.Font = GetFont();
    dtx.Database = &WorkingDb;
    dtx.Mode = ReferenceMode;
    dtx.Title = title;
    dtx.StoredPassword = file.ApplicationPassword;
    AppPassword dialog(this, AppPassword::ID, _("App Password"), wxDefaultPosition,
                       wxSize(400, 300));
    dialog.SetDTX(dtx);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }

    // Only now: a wrong or cancelled password must not bring anything in.
    try {
        std::optional<std::vector<wxString>> merged = MergeLoginIds(WorkingDb, file.LoginIds);
        if (!merged) {
            ShowMessage(this, _("No more login ids can be stored."));
            return false;
        }
        KnownLoginIds = std::move(*merged);
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("recording data failed"));
        return false;
    }
    reference = std::move(file.Lists);
    return true;
}

bool Clavorium::SaveData()
{
    if (!SaveAllowed || DataFileRefused) {
        return true;
    }
    if (!SaveLocalAppData(CurrentSaveRequest()).Failed()) {
        return true;
    }
    if (AskYesNo(this, _("The data could not be saved. Close anyway and lose the changes made "
                         "since the program started?"))) {
        SaveAllowed = false;  // the user gave them up: no second attempt at close
        return true;
    }
    ShutdownTimer.Stop();
    return false;
}

SaveRequest Clavorium::CurrentSaveRequest()
{
    SaveRequest request;
    request.SaveAllowed = SaveAllowed;
    request.HasApplicationPassword = !ApplicationPassword.empty();
    request.Database = &WorkingDb;
    request.Cipher = &CipherContext;
    request.DataFilePath = DataFilePath;
    return request;
}

bool Clavorium::SaveAfterFailure()
{
    EraseTimer.Stop();
    ShutdownTimer.Stop();
    UpdateTimer.Stop();
    EmptyClipboardIfOurs();
    bool saved = true;
    if (SaveAllowed && !DataFileRefused) {
        saved = !SaveLocalAppData(CurrentSaveRequest()).Failed();
    }
    SaveAllowed = false;  // saved once; the window goes without asking again
    return saved;
}
