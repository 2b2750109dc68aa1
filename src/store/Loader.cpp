#include "Loader.h"

#include <algorithm>
#include <unordered_set>

std::vector<wxString> InsertLoginIds(WorkingDatabase& db, const DataFileHeader& header)
{
    std::vector<wxString> known;
    std::unordered_set<wxString> seen;
    for (const auto& id : header.LoginIds) {
        if (seen.insert(id).second) {
            known.push_back(id);
            db.AddLoginId(id);
        }
    }
    std::sort(known.begin(), known.end());
    return known;
}

void InsertSites(WorkingDatabase& db, const std::vector<SiteRecord>& sites)
{
    Transaction transaction(db);
    db.InsertSites(sites);
    transaction.Commit();
}

ParametersText ParametersFromHeader(const DataFileHeader& h, const ParametersText& defaults,
                                    const wxString& appVersion, const wxString& today)
{
    auto number = [](long value) { return wxString::Format("%ld", value); };
    ParametersText p = defaults;
    p.FileVersion = h.LoadedFileVersion;
    p.AppVersion = appVersion;
    p.ApplicationPassword = h.ApplicationPassword;
    p.SecondsToShutApplication = number(h.SecondsToShutApplication);
    p.SecondsToErasePassword = number(h.SecondsToErasePassword);
    if (h.PrinterPaperId) {
        p.PrinterPaperId = number(*h.PrinterPaperId);
    }
    if (h.ShowErasedMessage) {
        p.DisplayPasswordMessage =
            *h.ShowErasedMessage ? Markers::ShowMessage : Markers::HideMessage;
    }
    if (h.FontSize) {
        p.FontSize = number(*h.FontSize);
    }
    if (h.AutoConnect) {
        p.AutoConnect = *h.AutoConnect;
    }
    if (h.SecondsShutoffLag) {
        p.SecondsShutoffLag = number(*h.SecondsShutoffLag);
    }
    p.PreferredLastUpdate = today.Mid(5, 2);
    return p;
}
