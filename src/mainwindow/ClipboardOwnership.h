#pragma once

#include <wx/string.h>

#include <memory>
#include <vector>

// The program's last copy to the clipboard, and whether the clipboard still
// holds it: it stops being ours as soon as any other client copies anything,
// even the same text.
class ClipboardOwnership {
public:
    // Replaces the clipboard's content. A secret is offered with the hint that
    // tells clipboard managers not to record it, and from one UTF-8 buffer that
    // is overwritten with zeros when the clipboard lets go of it. False when the
    // clipboard cannot be opened or taken; nothing is copied then.
    bool Put(const wxString& text, bool secret);
    bool StillOurs() const { return Owned && *Owned; }
    // False when our copy is still there because the clipboard could not be
    // opened.
    bool EmptyIfOurs();
    // Whether any byte of the last secret handed over is still readable in the
    // program's memory.
    bool SecretCopyLeft() const;

private:
    std::shared_ptr<bool> Owned;
    std::shared_ptr<std::vector<char>> Secret;
};

// The target clipboard managers read to leave a copy out of their history.
inline const char* const PasswordManagerHintFormat = "x-kde-passwordManagerHint";
