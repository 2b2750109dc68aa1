#pragma once

#include <wx/string.h>

#include <optional>

// A password asked without standard input, which a merge driver does not
// have: on the terminal (/dev/tty), without echo; without a terminal, from the
// program named by CLAVORIUM_ASKPASS (as SSH_ASKPASS and GIT_ASKPASS are
// used), which is given the prompt and prints the password. Nothing when
// neither can be asked, or the program fails.
std::optional<wxString> AskPasswordAside(const wxString& prompt);
