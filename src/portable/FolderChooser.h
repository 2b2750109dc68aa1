#pragma once

#include <wx/string.h>

#include <functional>
#include <optional>

// Asks for the folder to copy to, showing prompt; none when cancelled. The
// program shows GTK's folder chooser, which takes its answer from GTK alone,
// so tests answer through one of their own.
using FolderChooser = std::function<std::optional<wxString>(const wxString& prompt)>;
