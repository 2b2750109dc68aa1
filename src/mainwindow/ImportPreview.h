#pragma once

#include "ImportPlan.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/timer.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// What an import read besides its rows, for the preview and the summary.
struct ImportSource {
    wxString Format;  // the layout's programs, or "KeePass (KDBX 4.0)"
    bool KeePass = false;
    std::size_t ShortRows = 0;  // CSV rows read with missing last fields as empty
    std::size_t Recycled = 0;   // KeePass entries in the recycle bin, left out
    std::vector<std::pair<std::size_t, wxString>> Attachments;  // entry, file name
};

// What an import is about to do, in counts, and the names of the sites and
// the numbers of the rows it concerns; never a password or a login id.
wxString ImportCountsText(const ImportSource& source, const ImportPlan& plan);
wxString ImportDetailsText(const ImportSource& source, const ImportPlan& plan);
// What it did, once done.
wxString ImportSummaryText(const ImportSource& source, const ImportPlan& plan);

class ImportPreviewDTX : public wxObject {
public:
    wxFont Font;
    wxString Counts;
    wxString Details;
};

// Shows what an import will add, replace and skip; "Import" goes on, Cancel
// changes nothing.
class ImportPreview : public wxDialog {
public:
    static constexpr wxWindowID ID = 10121;
    static constexpr wxWindowID ID_COUNTS = 10122;
    static constexpr wxWindowID ID_DETAILS = 10123;

    explicit ImportPreview(wxWindow* parent);
    void SetDTX(const ImportPreviewDTX& dtx) { Dtx = dtx; }
    bool TransferDataToWindow() override;

private:
    ImportPreviewDTX Dtx;
    wxStaticText* Counts = nullptr;
    wxTextCtrl* Details = nullptr;
};

// A gauge while the sites of a long file go into the database on a worker;
// Cancel asks the worker to stop, and the import is then rolled back.
class ImportProgress : public wxDialog {
public:
    static constexpr wxWindowID ID = 10125;
    static constexpr wxWindowID ID_GAUGE = 10126;

    // The worker counts the sites it put in Done and looks at Stop between
    // batches; the window ends itself once finished() holds.
    ImportProgress(wxWindow* parent, std::size_t total, std::function<bool()> finished);

    std::atomic<std::size_t> Done{0};
    std::atomic<bool> Stop{false};

private:
    void OnPoll(wxTimerEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    std::function<bool()> Finished;
    wxTimer Poll;
    wxGauge* Gauge = nullptr;
    wxButton* CancelButton = nullptr;
    std::size_t Total = 0;
};
