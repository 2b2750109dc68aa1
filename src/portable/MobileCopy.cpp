#include "MobileCopy.h"

#include "DataFolderLock.h"
#include "LeftoverFiles.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A failed step: which file, and why.
struct CopyFailure {
    // The source when opening or reading it failed, otherwise the target, even if the error came
    // from the temporary.
    wxString File;
    wxString Reason;
};

wxString SystemReason(int error)
{
    return wxString(std::strerror(error));
}

// Returns an owned copy of the bytes, because the buffer behind fn_str may not outlive the
// expression it is used in.
std::string Native(const wxString& path)
{
    return std::string(path.fn_str());
}

// Owns one file descriptor and closes it on every way out. It can't be copied, as two owners would
// close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : Fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (Fd >= 0) {
            close(Fd);
        }
    }
    int Get() const { return Fd; }
    // Closes now, reporting the error a delayed write may only show here.
    int Release()
    {
        const int fd = Fd;
        // Cleared before closing, even if close fails: the number may soon belong to another file,
        // which the destructor would then close.
        Fd = -1;
        return close(fd);
    }

private:
    int Fd;
};

// Uses lstat, so a dangling symbolic link counts as existing; a rename would replace the link
// itself.
bool Exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Writes the folder's entries to the medium, so that a rename in it survives a pulled stick. This
// is best effort: the file is already in place, so an error is ignored.
void SyncFolder(const wxString& folder)
{
    const Descriptor descriptor(open(Native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.Get() >= 0) {
        fsync(descriptor.Get());
    }
}

// What one copy puts on the medium: taken back, unless the copy completes,
// are its temporaries and the files and folders that were not there before,
// so a failed first copy leaves no program that looks like a new install.
class CopyRun {
public:
    // Temporaries go to scratchFolder, where the copy's start-up looks for
    // them if a pulled medium leaves one.
    explicit CopyRun(wxString scratchFolder) : ScratchFolder(std::move(scratchFolder)) {}
    CopyRun(const CopyRun&) = delete;
    CopyRun& operator=(const CopyRun&) = delete;
    ~CopyRun()
    {
        if (Completed) {
            return;
        }
        // Holds a name only when CopyFile stopped between creating its temporary and renaming it.
        for (const std::string& path : Temporaries) {
            unlink(path.c_str());
        }
        // Files go before folders, since rmdir removes only empty ones, and folders go newest
        // first, so a nested one precedes its parent. A file that replaced an older one isn't
        // listed and keeps its new content.
        for (auto path = AddedFiles.rbegin(); path != AddedFiles.rend(); ++path) {
            unlink(path->c_str());
        }
        for (auto path = AddedFolders.rbegin(); path != AddedFolders.rend(); ++path) {
            rmdir(path->c_str());  // left when something else is in it
        }
    }

    void Complete() { Completed = true; }

    // Makes one level only, so the parent must exist. The umask narrows mode, and a folder already
    // there keeps its permissions.
    std::optional<CopyFailure> MakeFolder(const wxString& folder, mode_t mode = 0777)
    {
        if (mkdir(Native(folder).c_str(), mode) == 0) {
            AddedFolders.push_back(Native(folder));
        } else if (errno != EEXIST) {
            return CopyFailure{folder, SystemReason(errno)};
        }
        // EEXIST also comes when a plain file has that name, so the type is checked. As stat
        // follows links, a link to a folder is accepted.
        struct stat info {};
        if (stat(Native(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return CopyFailure{folder, SystemReason(ENOTDIR)};
        }
        return std::nullopt;
    }

    // Copies source to target through a temporary renamed over it, so the
    // medium holds the old file or the new one, never a torn one.
    std::optional<CopyFailure> CopyFile(const wxString& source, const wxString& target, mode_t mode)
    {
        // Opened before the temporary is created, so an unreadable source leaves nothing on the
        // medium.
        const Descriptor in(open(Native(source).c_str(), O_RDONLY | O_CLOEXEC));
        if (in.Get() < 0) {
            return CopyFailure{source, SystemReason(errno)};
        }
        // The scratch folder must be on the same file system as the target, or the rename below
        // fails.
        std::string temporary = Native(LeftoverTemporaryTemplate(ScratchFolder));
        Descriptor out(mkstemp(temporary.data()));  // created 0600
        if (out.Get() < 0) {
            return CopyFailure{target, SystemReason(errno)};
        }
        // Recorded only now, because mkstemp has just written the real name into the string.
        Temporaries.push_back(temporary);
        const auto fail = [&target](int error) { return CopyFailure{target, SystemReason(error)}; };

        char buffer[65536];
        while (true) {
            const ssize_t n = read(in.Get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return CopyFailure{source, SystemReason(errno)};
            }
            if (n == 0) {
                break;
            }
            ssize_t done = 0;
            // A write may take less than it was given: if 4096 of 65536 bytes are taken, the next
            // one starts at buffer + 4096 with 61440 left.
            while (done < n) {
                const ssize_t written = write(out.Get(), buffer + done, n - done);
                if (written < 0 && errno == EINTR) {
                    continue;
                }
                // A write of 0 bytes sets no errno and would loop forever, so it counts as a full
                // medium.
                if (written <= 0) {
                    return fail(written < 0 ? errno : ENOSPC);
                }
                done += written;
            }
        }
        // Some media (FAT) keep no permissions; what they show is checked after.
        fchmod(out.Get(), mode);
        // The data must reach the medium before the rename, or a pulled stick could hold the final
        // name with incomplete content.
        if (fsync(out.Get()) != 0) {
            return fail(errno);
        }
        // Closed before the rename too, so an error reported only at this point still leaves the
        // old target untouched.
        if (out.Release() != 0) {
            return fail(errno);
        }
        // Asked before the rename, after which the target exists in either case.
        const bool replaces = Exists(Native(target));
        if (std::rename(temporary.c_str(), Native(target).c_str()) != 0) {
            return fail(errno);
        }
        // The temporary's name is gone now; the target is taken back later only if it is new.
        Temporaries.pop_back();
        if (!replaces) {
            AddedFiles.push_back(Native(target));
        }
        // The rename changed two folders: one gained an entry and the other lost one.
        SyncFolder(wxFileName(target).GetPath());
        SyncFolder(ScratchFolder);
        return std::nullopt;
    }

private:
    wxString ScratchFolder;
    std::vector<std::string> Temporaries;
    std::vector<std::string> AddedFiles;
    std::vector<std::string> AddedFolders;
    bool Completed = false;
};

}  // namespace

// Returns the top of the medium, not the chosen folder: on a removable mount at /media/stick,
// /media/stick/photos gives /media/stick. Nothing is returned when no mount is found or it isn't
// removable.
std::optional<wxString> MobileTargetFor(const wxString& chosenFolder, const MountTable& mounts)
{
    wxString folder = chosenFolder;
    // The mount table names real paths: resolve links such as a desktop's
    // shortcut to the medium.
    if (char* real = realpath(Native(chosenFolder).c_str(), nullptr)) {
        folder = wxString(real, wxConvFile);
        // Given a null buffer, realpath allocates the result, which the caller must free. If it
        // fails, the folder is used as it was chosen.
        std::free(real);
    }
    // The length test keeps the root folder "/" from becoming empty.
    if (folder.length() > 1 && folder.EndsWith("/")) {
        folder.RemoveLast();
    }
    const std::optional<Mount> mount = MountOf(folder, mounts);
    if (!mount || !mount->Removable) {
        return std::nullopt;
    }
    return mount->Point;
}

MobileCopyResult CopyMobileVersion(const MobileSources& sources, const wxString& target)
{
    MobileCopyResult result;
    const auto failed = [&result](const CopyFailure& failure) {
        result.FailedFile = failure.File;
        result.Reason = failure.Reason;
        return result;
    };
    // A missing source stops the copy before anything is written.
    for (const wxString* source : {&sources.Program, &sources.DataFile, &sources.Catalogue}) {
        if (access(Native(*source).c_str(), R_OK) != 0) {
            return failed({*source, SystemReason(errno)});
        }
    }
    const wxFileName top = wxFileName::DirName(target);
    const wxFileName program(top.GetPath(), "clavorium");
    wxFileName dataFolder = top;
    dataFolder.AppendDir("ClavoriumData");
    wxFileName catalogueFolder = top;
    catalogueFolder.AppendDir("fr");

    // The data folder first: every temporary is written there.
    CopyRun run(dataFolder.GetPath());
    // The copy's data folder is its owner's alone, where the medium keeps permissions.
    if (auto failure = run.MakeFolder(dataFolder.GetPath(), 0700)) {
        return failed(*failure);
    }
    // A copy started from that medium and running here holds its data: not written over.
    const DataFolderLock lock(dataFolder.GetPath());
    if (lock.Status() == DataFolderLock::State::HeldElsewhere) {
        return failed({wxFileName(dataFolder.GetPath(), "Clavorium.ini").GetFullPath(),
                       _("a Clavorium started from that medium is running; close it first")});
    }
    if (auto failure = run.CopyFile(sources.Program, program.GetFullPath(), 0755)) {
        return failed(*failure);
    }
    if (auto failure =
            run.CopyFile(sources.DataFile,
                         wxFileName(dataFolder.GetPath(), "Clavorium.ini").GetFullPath(), 0600)) {
        return failed(*failure);
    }
    if (auto failure = run.MakeFolder(catalogueFolder.GetPath())) {
        return failed(*failure);
    }
    if (auto failure =
            run.CopyFile(sources.Catalogue,
                         wxFileName(catalogueFolder.GetPath(), "fr_FR.mo").GetFullPath(), 0644)) {
        return failed(*failure);
    }
    for (const auto& [book, below] : sources.HelpBooks) {
        if (access(Native(book).c_str(), R_OK) != 0) {
            continue;
        }
        const wxFileName copy(top.GetPath() + "/" + below);
        if (auto failure = run.MakeFolder(copy.GetPath())) {
            return failed(*failure);
        }
        if (auto failure = run.CopyFile(book, copy.GetFullPath(), 0644)) {
            return failed(*failure);
        }
    }
    run.Complete();
    result.Done = true;
    result.ProgramRunnable = access(Native(program.GetFullPath()).c_str(), X_OK) == 0;
    return result;
}

wxString MobileCopyMessage(const MobileCopyResult& result, const wxString& target)
{
    if (!result.Done) {
        return wxString::Format(_("The copy failed: %s"), result.FailedFile + ": " + result.Reason);
    }
    wxString message = _("Done\n\nClick Clavorium* on the support to launch the application");
    // Removed after the translation, because the text with its asterisk is the key the catalogue
    // is searched by.
    message.Replace("*", "");
    message += "\n\n" + wxString::Format(_("The copy is at the top of %s."), target);
    if (!result.ProgramRunnable) {
        message += "\n\n" + wxString::Format(_("This medium does not keep the permission to run "
                                               "%s. To start the copy, mount the medium with "
                                               "programs allowed to run (for a FAT medium: the "
                                               "options \"exec\" and \"fmask=0022\", without "
                                               "\"showexec\")."),
                                             wxFileName(target, "clavorium").GetFullPath());
    }
    return message;
}

wxString NotRemovableMessage()
{
    return _(
        "Choose a folder on a removable medium (a USB stick or a memory card): the copy "
        "looks for its data at the top of that medium.");
}
