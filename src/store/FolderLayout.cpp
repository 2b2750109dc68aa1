/*
 * Decides, from path text and mount facts handed in, where the data folder belongs and which
 * folder holds translations and help. ChooseFolderLayout passes its inputs to one branch per
 * platform, and the FolderLayout it returns only says what to create: no folder is made here. The
 * mount a Linux choice needs can be fetched beforehand with MountPointOf, which reads the mount
 * table. ChooseResourceFolder likewise reaches the disk only through the caller's exists function.
 */
#include "FolderLayout.h"

#include <wx/filename.h>

namespace {

const char* const kDataFolderName = "ClavoriumData";

// The order of the tests matters: a path holding both "VCProject" and "Program" counts as
// Development. Portable keeps the first three characters, the drive root, so
// "E:\Tools\Clavorium.exe" gives "E:\ClavoriumData\".
FolderLayout Windows(const wxString& exe)
{
    FolderLayout layout;
    if (exe.Contains("VCProject")) {
        wxFileName folder(exe, wxPATH_WIN);
        folder.AppendDir(kDataFolderName);
        layout.Layout = FolderLayout::Kind::Development;
        // The volume must be asked for, or the drive letter would be lost. Naming wxPATH_WIN
        // parses backslashes the same way on either platform.
        layout.DataFolder = folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR, wxPATH_WIN);
        layout.CreateDataFolder = true;
    } else if (!exe.Contains("Program")) {
        layout.Layout = FolderLayout::Kind::Portable;
        layout.DataFolder = exe.Left(3) + kDataFolderName + "\\";
        layout.PortableCopy = true;
    } else {
        layout.Layout = FolderLayout::Kind::Installed;
        layout.DataFolder = "C:/ProgramData/ClavoriumData/";
        layout.CreateDataFolder = true;
        layout.ParentToCreate = "C:/ProgramData";
    }
    return layout;
}

FolderLayout Linux(const LayoutInputs& in)
{
    FolderLayout layout;
    if (in.ExecutablePath.Contains("VCProject")) {
        wxFileName folder(in.ExecutablePath, wxPATH_UNIX);
        folder.AppendDir(kDataFolderName);
        layout.Layout = FolderLayout::Kind::Development;
        layout.DataFolder = folder.GetPath(wxPATH_GET_SEPARATOR, wxPATH_UNIX);
        layout.CreateDataFolder = true;
    } else if (in.MountPoint && in.MountPoint->Removable) {
        // DirName takes the whole text as folders; the plain constructor would take the last part
        // of "/media/usb" for a file name and GetPath would drop it.
        wxFileName folder = wxFileName::DirName(in.MountPoint->Point, wxPATH_UNIX);
        folder.AppendDir(kDataFolderName);
        layout.Layout = FolderLayout::Kind::Portable;
        layout.DataFolder = folder.GetPath(wxPATH_GET_SEPARATOR, wxPATH_UNIX);
        layout.PortableCopy = true;
    } else {
        // XDG: a relative XDG_DATA_HOME is invalid and ignored.
        wxFileName folder = in.XdgDataHome.StartsWith("/")
                                ? wxFileName::DirName(in.XdgDataHome, wxPATH_UNIX)
                                : wxFileName::DirName(in.Home, wxPATH_UNIX);
        // Without a usable XDG_DATA_HOME, a home of "/home/u" gives
        // "/home/u/.local/share/ClavoriumData/".
        if (!in.XdgDataHome.StartsWith("/")) {
            folder.AppendDir(".local");
            folder.AppendDir("share");
        }
        folder.AppendDir(kDataFolderName);
        layout.Layout = FolderLayout::Kind::Installed;
        layout.DataFolder = folder.GetPath(wxPATH_GET_SEPARATOR, wxPATH_UNIX);
        layout.CreateDataFolder = true;
    }
    return layout;
}

}  // namespace

FolderLayout ChooseFolderLayout(Platform platform, const LayoutInputs& inputs)
{
    return platform == Platform::Windows ? Windows(inputs.ExecutablePath) : Linux(inputs);
}

wxString ChooseResourceFolder(const wxString& executableFolder, const wxString& installedFolder,
                              const std::function<bool(const wxString&)>& exists)
{
    wxFileName catalogue(executableFolder, "");
    catalogue.AppendDir("fr");
    catalogue.SetFullName("fr_FR.mo");
    wxFileName help(executableFolder, "en_US.htb");
    wxFileName helpInLanguage(executableFolder, "");
    helpInLanguage.AppendDir("en");
    helpInLanguage.SetFullName("en_US.htb");
    // One of the three files is enough. The installed folder is the fallback and is returned
    // without being looked at.
    if (exists(catalogue.GetFullPath()) || exists(help.GetFullPath()) ||
        exists(helpInLanguage.GetFullPath())) {
        return executableFolder;
    }
    return installedFolder;
}

wxString InstalledResourceFolder(const wxString& executableFolder)
{
    wxFileName folder = wxFileName::DirName(executableFolder, wxPATH_UNIX);
    // "/usr/bin" becomes "/usr/share/clavorium". The root has no last folder to remove, so it
    // gives "/share/clavorium".
    if (folder.GetDirCount() > 0) {
        folder.RemoveLastDir();
    }
    folder.AppendDir("share");
    folder.AppendDir("clavorium");
    return folder.GetPath(wxPATH_NO_SEPARATOR, wxPATH_UNIX);
}

std::optional<Mount> MountPointOf(const wxString& path)
{
    return MountOf(path, ReadMountTable());
}
