/*
 * Makes the private folder an update works in, and clears away what a killed run left in the data
 * folder. A name test picks the candidates, then the kind of each entry is checked before it is
 * removed relative to an open folder descriptor. RemoveLeftovers deletes save temporaries through
 * RemoveRegularFilesIn first, then whole update folders through RemoveTreeAt. Creation and
 * recognition have to agree on the names, otherwise a leftover would stay for good.
 */
#include "LeftoverFiles.h"

#include "DataFile.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <memory>
#include <string>

#include <dirent.h>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain ASCII ranges keep accented letters out, which a locale-aware letter test could let in.
bool IsMkstempCharacter(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// closedir also closes the descriptor that was given to fdopendir, so no separate close may follow
// it.
struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};

const char* const UpdateFolderPrefix = ".Clavorium-update-";

bool EndsInSixOfTheAlphabet(const wxString& name, const wxString& prefix)
{
    // The exact length makes the loop below check six characters. ".Clavorium-update-a1B2c3" has
    // 18 + 6 = 24 and passes; with one character less it is refused.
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

// Our own folders nest at most twice (the installer's folder inside the
// download folder); deeper is not ours, and is left.
constexpr int MaxUpdateFolderDepth = 3;

// Removes the folder name in parent and what it holds, all through descriptors
// opened without following links.
bool RemoveTreeAt(int parent, const char* name, int depth)
{
    // O_NOFOLLOW makes this fail when name is itself a link, so the link's target is not emptied.
    const int descriptor = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    {
        // fdopendir takes the descriptor over only when it succeeds, hence the close in the
        // failure branch alone. The inner block ends the listing before the folder itself is
        // removed.
        const std::unique_ptr<DIR, CloseFolder> entries(fdopendir(descriptor));
        if (!entries) {
            close(descriptor);
            return false;
        }
        while (const dirent* entry = readdir(entries.get())) {
            const std::string inner = entry->d_name;
            if (inner == "." || inner == "..") {
                continue;
            }
            struct stat info {};
            if (fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                // Entries that cannot be examined or unlinked are passed over without a report.
                // They show in the result, because the final removal fails on a folder that is not
                // empty.
                continue;
            }
            if (!S_ISDIR(info.st_mode)) {
                unlinkat(descriptor, entry->d_name, 0);
            } else if (depth > 0) {
                RemoveTreeAt(descriptor, entry->d_name, depth - 1);
            }
        }
    }
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool IsLeftoverSaveTemporary(const wxString& name)
{
    // The prefix has to match what SaveTemporaryPattern gives for "Clavorium.ini".
    return EndsInSixOfTheAlphabet(name, ".Clavorium.ini.tmp-");
}

wxString LeftoverTemporaryTemplate(const wxString& folder)
{
    return folder + "/" + wxString::FromUTF8(SaveTemporaryPattern("Clavorium.ini"));
}

bool IsLeftoverUpdateFolder(const wxString& name)
{
    return EndsInSixOfTheAlphabet(name, UpdateFolderPrefix);
}

wxString MakeUpdateFolder(const wxString& folder)
{
    std::string path = std::string(folder.fn_str());
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += UpdateFolderPrefix;
    path += "XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer, and
    // creates the folder with mode 0700.
    if (mkdtemp(path.data()) == nullptr) {
        return wxString();
    }
    return wxString(path.c_str(), *wxConvFileName);
}

void RemoveUpdateFolder(const wxString& path)
{
    // An empty path is what MakeUpdateFolder returns on failure, so its result can be passed here
    // unchecked.
    if (!path.empty()) {
        RemoveTreeAt(AT_FDCWD, path.fn_str(), MaxUpdateFolderDepth);
    }
}

std::vector<wxString> RemoveLeftovers(const wxString& folder)
{
    std::vector<wxString> removed = RemoveRegularFilesIn(folder, IsLeftoverSaveTemporary);
    const int descriptor = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return removed;
    }
    const std::unique_ptr<DIR, CloseFolder> entries(fdopendir(descriptor));
    if (!entries) {
        close(descriptor);
        return removed;
    }
    while (const dirent* entry = readdir(entries.get())) {
        const wxString name(entry->d_name, *wxConvFileName);
        if (!IsLeftoverUpdateFolder(name)) {
            continue;
        }
        // Made by this program as this user, or someone else's to keep.
        struct stat info {};
        if (fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
            continue;
        }
        // A folder removed only in part is not listed, though some of its content may be gone.
        if (RemoveTreeAt(descriptor, entry->d_name, MaxUpdateFolderDepth)) {
            removed.push_back(name);
        }
    }
    return removed;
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
        // The name is tested before select is called, so select sees neither the two dot entries
        // nor a name that came out empty from the conversion.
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
            // A failure is logged and the loop goes on, so one stubborn file does not keep the
            // others.
            wxLogSysError(_("File '%s' couldn't be removed"), name);
        }
    }
    return removed;
}
