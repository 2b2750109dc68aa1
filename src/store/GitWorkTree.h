#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

// What git makes of a data file kept in a git work tree. git is asked through
// the `git` program with fixed arguments, never a shell; the paths go only
// where git takes a path, and pathspecs are read literally.
struct GitState {
    enum class Kind {
        NotKept,        // no git work tree, no git, or the file is neither tracked nor about to be
        WithoutDriver,  // tracked, but git would merge it as any file: it stops on it
        Ready,          // tracked, and merged by clavorium-cli's driver
        InConflict,     // a merge or rebase stopped on it: its index entry is unmerged
    };
    Kind Status = Kind::NotKept;
    wxString TopLevel;              // the work tree's top folder, when in one
    wxString GitDir;                // the repository's folder, when in one
    bool DriverConfigured = false;  // merge.clavorium.driver calls the merge driver
    bool AttributeSet = false;      // the file's merge attribute is clavorium
};

// Looks at the data file at dataFilePath and its folder's git work tree.
// Bounded in time: a git that does not answer within a few seconds counts as none.
GitState LookAtGit(const wxString& dataFilePath);

// The driver command git-setup writes: the program at programPath when
// "clavorium-cli" on the PATH is not that program, quoted for the shell git
// runs the driver with.
std::string MergeDriverCommandLine(const std::string& programPath, bool onPath);

// The line git-setup puts in .gitattributes for a data file of that name.
// Empty when the name holds anything beyond letters, digits and ". _ -",
// which a pattern would read otherwise.
std::string GitAttributesLine(const wxString& fileName);

// Runs program (looked up on the PATH) with arguments, no shell, standard
// input from /dev/null; gives its standard output. Returns its
// exit code, or -1 when it could not be run or took longer than timeoutMs
// (it is then killed).
int RunProgram(const std::vector<std::string>& argv, std::string& output, int timeoutMs = 10000);

// Sets, in the repository of the work tree holding folder, the merge driver
// named clavorium to run driverCommand. Returns whether git took it.
bool ConfigureGitDriver(const wxString& folder, const std::string& driverCommand);
