#include "ClipboardOwnership.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace {

// The clipboard deletes its data object when another client takes the
// selection or when it is cleared; the flag follows that.
class TrackedData : public wxDataObjectComposite {
public:
    explicit TrackedData(std::shared_ptr<bool> owned) : Owned(std::move(owned)) { *Owned = true; }
    ~TrackedData() override { *Owned = false; }

private:
    std::shared_ptr<bool> Owned;
};

}  // namespace

bool ClipboardOwnership::Put(const wxString& text, bool secret)
{
    if (!wxTheClipboard->Open()) {
        return false;
    }
    Owned = std::make_shared<bool>(false);
    auto* data = new TrackedData(Owned);
    data->Add(new wxTextDataObject(text), true);
    if (secret) {
        auto* hint = new wxCustomDataObject(wxDataFormat(PasswordManagerHintFormat));
        hint->SetData(6, "secret");
        data->Add(hint);
    }
    const bool taken = wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
    if (!taken) {
        *Owned = false;
    }
    return taken;
}

bool ClipboardOwnership::EmptyIfOurs()
{
    if (!StillOurs()) {
        return true;
    }
    if (!wxTheClipboard->Open()) {
        return false;
    }
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    return true;
}
