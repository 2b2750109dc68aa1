#include "ClipboardOwnership.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <sodium.h>

#include <algorithm>
#include <cstring>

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

void Wipe(std::vector<char>& bytes)
{
    if (!bytes.empty()) {
        sodium_memzero(bytes.data(), bytes.size());
    }
}

// Text offered from one UTF-8 buffer, copied straight into the toolkit's: the
// toolkit's text object would keep a wide copy and convert through temporary
// buffers on every paste, none of which is ever wiped.
class SecretTextData : public wxDataObjectSimple {
public:
    explicit SecretTextData(std::shared_ptr<std::vector<char>> bytes)
        : wxDataObjectSimple(wxDF_UNICODETEXT), Bytes(std::move(bytes))
    {
    }
    ~SecretTextData() override { Wipe(*Bytes); }

    // Offered as UTF8_STRING and as plain STRING, as the toolkit's text object
    // does in a UTF-8 locale.
    size_t GetFormatCount(Direction dir) const override { return dir == Get ? 2 : 0; }
    void GetAllFormats(wxDataFormat* formats, Direction dir) const override
    {
        if (dir == Get) {
            formats[0] = wxDataFormat(wxDF_UNICODETEXT);
            formats[1] = wxDataFormat(wxDF_TEXT);
        }
    }
    size_t GetDataSize(const wxDataFormat&) const override { return Bytes->size(); }
    bool GetDataHere(const wxDataFormat&, void* buffer) const override
    {
        if (buffer == nullptr) {
            return false;
        }
        std::memcpy(buffer, Bytes->data(), Bytes->size());
        return true;
    }
    size_t GetDataSize() const override { return Bytes->size(); }
    bool GetDataHere(void* buffer) const override
    {
        return GetDataHere(wxDataFormat(wxDF_UNICODETEXT), buffer);
    }
    bool SetData(size_t, const void*) override { return false; }

private:
    std::shared_ptr<std::vector<char>> Bytes;
};

}  // namespace

bool ClipboardOwnership::Put(const wxString& text, bool secret)
{
    if (!wxTheClipboard->Open()) {
        return false;
    }
    Owned = std::make_shared<bool>(false);
    auto* data = new TrackedData(Owned);
    if (secret) {
        Secret = std::make_shared<std::vector<char>>();
        const wxScopedCharBuffer utf8 = text.utf8_str();
        Secret->assign(utf8.data(), utf8.data() + utf8.length());
        sodium_memzero(const_cast<char*>(utf8.data()), utf8.length());
        data->Add(new SecretTextData(Secret), true);
        auto* hint = new wxCustomDataObject(wxDataFormat(PasswordManagerHintFormat));
        hint->SetData(6, "secret");
        data->Add(hint);
    } else {
        data->Add(new wxTextDataObject(text), true);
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
    if (StillOurs()) {
        if (!wxTheClipboard->Open()) {
            return false;
        }
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    // Already done when the toolkit let go of the data; done here too should it keep it.
    if (Secret) {
        Wipe(*Secret);
    }
    return true;
}

bool ClipboardOwnership::SecretCopyLeft() const
{
    return Secret && std::any_of(Secret->begin(), Secret->end(), [](char c) { return c != 0; });
}
