#pragma once

#include <wx/string.h>

#include <memory>

// The program's last copy to the clipboard, and whether the clipboard still
// holds it: it stops being ours as soon as any other client copies anything,
// even the same text.
class ClipboardOwnership {
public:
    // Replaces the clipboard's content. A secret is offered with the hint that
    // tells clipboard managers not to record it. False when the clipboard
    // cannot be opened or taken; nothing is copied then.
    bool Put(const wxString& text, bool secret);
    bool StillOurs() const { return Owned && *Owned; }
    // False when our copy is still there because the clipboard could not be
    // opened.
    bool EmptyIfOurs();

private:
    std::shared_ptr<bool> Owned;
};

// The target clipboard managers read to leave a copy out of their history.
inline const char* const PasswordManagerHintFormat = "x-kde-passwordManagerHint";
