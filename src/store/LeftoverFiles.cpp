#include "LeftoverFiles.h"

#include "DataFile.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsMkstempCharacter(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

bool IsLeftoverSaveTemporary(const wxString& name)
{
    static const wxString prefix = ".Clavorium.ini.tmp-";
    if (name.length() != prefix.length() + 6 || !name.StartsWith(prefix)) {
        return false;
    }
    for (std::size_t i = prefix.length(); i < name.length(); ++i) {
        if (!IsMkstempCharacter(name[i])) {
            return false;
        }
    }
    return true;
}

wxString LeftoverTemporaryTemplate(const wxString& folder)
{
    return folder + "/" + wxString::FromUTF8(SaveTemporaryPattern("Clavorium.ini"));
}

bool IsLeftoverDownload(const wxString& name)
{
    return !name.StartsWith(".") && (name.EndsWith(".zip") || name.EndsWith(".exe"));
}

std::vector<wxString> RemoveRegularFilesIn(const wxString& folder,
                                           const std::function<bool(const wxString&)>& select)
{
    std::vector<wxString> removed;
    const int descriptor = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return removed;  // no folder, nothing left over
    }
    const std::unique_ptr<DIR, CloseFolder> entries(fdopendir(descriptor));
    if (!entries) {
        close(descriptor);
        return removed;
    }
    while (const dirent* entry = readdir(entries.get())) {
        const wxString name(entry->d_name, *wxConvFileName);
        if (name.empty() || name == "." || name == ".." || !select(name)) {
            continue;
        }
        // Looked at and removed relative to the folder already open, so a
        // link put in its place cannot lead elsewhere.
        struct stat info {};
        if (fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        if (unlinkat(descriptor, entry->d_name, 0) == 0) {
            removed.push_back(name);
        } else {
            wxLogSysError(_("File '%s' couldn't be removed"), name);
        }
    }
    return removed;
}
