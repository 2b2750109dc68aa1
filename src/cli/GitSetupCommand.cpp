/*
 * Sets up git to merge a data file with this program's merge driver, in two halves: a line in the
 * .gitattributes beside the file, which travels with commits, and a driver entry in the
 * repository's configuration, which does not. It looks at git's state first, changes what is
 * needed, then looks again to confirm that git really reads the attribute. Names and folders are
 * checked before anything is written.
 */
#include "GitSetupCommand.h"

#include "GitAdvice.h"
#include "PrivateFiles.h"
#include "RegularFile.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <climits>
#include <cstdlib>

namespace {

// Resolves links and relative parts to one absolute path, so that two paths to the same program
// compare equal. An empty result means the path could not be resolved.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Whether "clavorium-cli" on the PATH is the program running: then the
// driver is written as the manual shows it, and follows upgrades.
bool RunningProgramIsOnPath(const std::string& self)
{
    wxString found;
    // An unset PATH gives an empty string, and so no folder to search. The NUL passed to wxSplit
    // turns off its escape character, so a backslash in a folder name stays as it is.
    const wxString path = wxGetenv("PATH") != nullptr ? wxString(wxGetenv("PATH")) : wxString();
    for (const wxString& folder : wxSplit(path, ':', '\0')) {
        if (!folder.StartsWith("/")) {
            continue;  // a relative entry depends on where git runs the driver
        }
        const std::string candidate = std::string((folder + "/clavorium-cli").fn_str());
        if (access(candidate.c_str(), X_OK) == 0) {
            // The first executable found decides, as it would for a shell: if another copy comes
            // earlier on the PATH, the answer is false even when this program is in a later
            // folder.
            return RealPath(candidate) == self;
        }
    }
    return false;
}

}  // namespace

const char* GitSetupCommand::Description() const
{
    return "in the git work tree that holds DATAFILE, makes git merge it with merge-driver: "
           "adds its line to the .gitattributes beside it (commit that file) and sets the "
           "driver in the repository's configuration, which git does not carry: run it in "
           "every clone";
}

const char* GitSetupCommand::Example() const
{
    return "clavorium-cli git-setup ~/passwords/ClavoriumData/Clavorium.ini";
}

void GitSetupCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddParam("DATAFILE");
}

int GitSetupCommand::Execute(const wxCmdLineParser& arguments)
{
    const wxString path = arguments.GetParam(0);
    const wxFileName file(path);
    // A bare file name has no path part: "Clavorium.ini" gives the folder ".".
    const wxString folder = file.GetPath().empty() ? wxString(".") : file.GetPath();
    if (!wxDirExists(folder)) {
        Error(wxString::Format("%s: no such folder", folder));
        return Exit::FileProblem;
    }
    const std::string line = GitAttributesLine(file.GetFullName());
    // An empty line means the name cannot be written as an attribute pattern; this is settled
    // before git is asked or a file touched.
    if (line.empty()) {
        Error(
            wxString::Format("%s: git-setup takes a data file named with letters, digits and "
                             "\". _ -\" only",
                             path));
        return Exit::Usage;
    }
    const GitState state = LookAtGit(path);
    if (state.TopLevel.empty()) {
        Error(wxString::Format("%s is in no git work tree (or git is not installed)", folder));
        return Exit::FileProblem;
    }

    const wxString attributes = wxFileName(folder, ".gitattributes").GetFullPath();
    // When git already reads the attribute the file is left alone, so running the command again
    // does not add the line twice.
    if (!state.AttributeSet) {
        FileOpening how;
        // A .gitattributes that is a symbolic link is not followed when it is read.
        how.FollowLink = false;
        FileBytes existing = ReadRegularFile(attributes, 1 << 20, how);
        // A missing file is fine and counts as empty text. Other failures stop here, because
        // writing after them would replace content that was not read.
        if (!existing.Ok() && existing.Kind != FileBytes::Failure::Missing) {
            Error(wxString::Format("%s: %s; nothing was changed", attributes,
                                   wxString::FromUTF8(existing.Problem)));
            return Exit::FileProblem;
        }
        std::string text(existing.Bytes.begin(), existing.Bytes.end());
        // Without this, a last line lacking its line end would run together with the added one and
        // spoil both.
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
        text += line + "\n";
        if (const std::string problem = WriteSharedFile(attributes, text); !problem.empty()) {
            Error(wxString::Format("%s: %s; nothing was changed", attributes,
                                   wxString::FromUTF8(problem)));
            return Exit::FileProblem;
        }
        Note(
            wxString::Format("%s: added %s; commit it, so that every clone merges %s the same "
                             "way.",
                             attributes, wxString::FromUTF8(line), file.GetFullName()));
    }
    const std::string self = RealPath("/proc/self/exe");
    // The driver is set even if the attribute was there already, since a fresh clone brings the
    // committed line but not the configuration.
    if (self.empty() ||
        !ConfigureGitDriver(folder, MergeDriverCommandLine(self, RunningProgramIsOnPath(self)))) {
        Error(wxString::Format("%s: git did not take the merge driver into its configuration",
                               state.GitDir));
        return Exit::FileProblem;
    }
    Note(
        wxString::Format("%s: merge.clavorium.driver set. git does not carry it to other "
                         "clones: run clavorium-cli git-setup in each.",
                         state.GitDir));

    // The earlier state predates the changes, so git is asked again. A line in info/attributes
    // outranks .gitattributes and can still override the one added.
    const GitState now = LookAtGit(path);
    if (!now.AttributeSet) {
        Error(
            wxString::Format("git still reads another merge attribute for %s (look at %s/info/"
                             "attributes)",
                             file.GetFullName(), now.GitDir));
        return Exit::FileProblem;
    }
    if (const wxString advice = GitAdvice(now, path); !advice.empty()) {
        Note(advice);
    }
    return Exit::Success;
}
