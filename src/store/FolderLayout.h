#pragma once

#include "MountTable.h"

#include <wx/string.h>

#include <functional>
#include <optional>

enum class Platform { Windows, Linux };

// Where the data folder is and how the program was installed, decided from the
// executable's path alone (plain, case-sensitive substring tests).
struct FolderLayout {
    enum class Kind { Development, Portable, Installed };
    Kind Layout = Kind::Installed;
    wxString DataFolder;  // ends with a separator
    bool CreateDataFolder = false;
    wxString ParentToCreate;  // created first when not empty (Windows' C:/ProgramData)
    bool PortableCopy = false;
};

struct LayoutInputs {
    wxString ExecutablePath;
    // Linux only:
    wxString XdgDataHome;             // the environment's XDG_DATA_HOME, may be empty
    wxString Home;                    // the user's home folder
    std::optional<Mount> MountPoint;  // the mount holding the executable
};

FolderLayout ChooseFolderLayout(Platform platform, const LayoutInputs& inputs);

// The folder holding translations and the help book: the executable's folder
// when they sit beside it, else the installed share folder.
wxString ChooseResourceFolder(const wxString& executableFolder, const wxString& installedFolder,
                              const std::function<bool(const wxString&)>& exists);

// Where an installed program keeps its shared files: <prefix>/share/clavorium
// for a program in <prefix>/bin, wherever the prefix is.
wxString InstalledResourceFolder(const wxString& executableFolder);
// The mount holding path, from this process's mount table.
std::optional<Mount> MountPointOf(const wxString& path);
