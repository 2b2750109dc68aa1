/*
 * Merges copies of a data file as in-memory snapshots and writes the result once, after the checks
 * have passed. MergeCommand folds one or more copies into an opened data file; MergeDriverCommand
 * merges the two sides git hands it and may consult their ancestor. Both follow the same order:
 * open and unlock, refuse an unaccepted classic copy, cut down what a copy may bring, admit it,
 * merge, test that the result is writable, save. A failure on the way ends the command with an
 * error before the target is replaced.
 */
#include "MergeCommand.h"

#include "AskPassword.h"
#include "CopyTrust.h"

#include <tuple>

namespace {

constexpr const char* AcceptUnprotectedHelp =
    "merge the sites of a copy in the classic layout into a sealed one too (anybody who has "
    "the program could have written such a copy); nothing is taken from its settings or its "
    "application password";

// Why a copy is not merged into a file without --accept-unprotected, or an empty text.
wxString UnprotectedRefusal(const wxString& path, DataFileLayout into, DataFileLayout copy,
                            bool accepted)
{
    // The text below speaks of a classic copy and a sealed target, so it relies on
    // MergesWithoutAsking being false for that pair alone.
    if (accepted || MergesWithoutAsking(into, copy)) {
        return wxString();
    }
    return wxString::Format(
        "%s is in the classic layout, which anybody who has the program could have written, "
        "and the file it would be merged into is sealed; nothing was merged (give "
        "--accept-unprotected to merge its sites anyway)",
        path);
}

// Goes to stderr, which keeps the summary out of whatever reads standard output.
void Report(const MergeSummary& summary)
{
    std::fputs(
        wxString::Format(
            "Merged: %zu sites added, %zu changed, %zu removed.%s\n", summary.Added,
            summary.Changed, summary.Removed,
            summary.PasswordTaken ? " The application password is now the other copy's." : "")
            .utf8_str(),
        stderr);
}

}  // namespace

const char* MergeCommand::Description() const
{
    return "merge each OTHER copy of a data file (another computer's, a conflict copy) into "
           "DATAFILE: sites added, changed or removed on either side are kept, the later change "
           "wins; asks DATAFILE's password, and an OTHER's when it differs";
}

const char* MergeCommand::Example() const
{
    return "clavorium-cli merge Clavorium.ini \"Clavorium (conflicted copy 2026-12-01 "
           "090000).ini\"";
}

void MergeCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    // The order sets the indexes Execute uses: 0 is DATAFILE, 1 and up are the OTHER copies. The
    // repeatable parameter has to be the last one, as wxCmdLineParser accepts none after it.
    parser.AddParam("DATAFILE");
    parser.AddParam("OTHER", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_MULTIPLE);
    parser.AddSwitch("", "accept-unprotected", AcceptUnprotectedHelp);
}

int MergeCommand::Execute(const wxCmdLineParser& arguments)
{
    if (!OpenForWriting(arguments.GetParam(0), "merge")) {
        return Exit::FileProblem;
    }
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    const bool acceptUnprotected = arguments.Found("accept-unprotected");
    // Stays as it was read: it is what each copy is judged against and what the summary counts
    // from, while merged grows with every copy.
    const DataFileSnapshot ours = SnapshotOf(File());
    DataFileSnapshot merged = ours;
    DataFileLayout layout = Session.SaveLayout();
    // With A B C given, B is merged into A and then C into that result. A copy that is refused
    // ends the whole command, and since earlier merges exist only in memory, A keeps its content.
    for (std::size_t i = 1; i < arguments.GetParamCount(); ++i) {
        DataSession other;
        if (const int refused = OpenOther(other, arguments.GetParam(i)); refused != Exit::Success) {
            return refused;
        }
        const wxString refusal = UnprotectedRefusal(arguments.GetParam(i), Session.SaveLayout(),
                                                    other.FileLayout(), acceptUnprotected);
        if (!refusal.empty()) {
            Error(refusal);
            return Exit::FileProblem;
        }
        DataFileSnapshot theirs = SnapshotOf(other.File());
        // Has to come before Admit and MergeSnapshots, which work with what is left in theirs.
        KeepOnlyWhatMayBeTaken(ours, Session.SaveLayout(), theirs, other.FileLayout());
        Admit(merged, theirs, Moments::NowMilliseconds());
        merged = MergeSnapshots(merged, theirs);
        layout = MergedLayout(layout, other.FileLayout());
    }
    // Tested once on the whole result, as the sites of several copies add up.
    if (const wxString why = WhyNotWritable(merged); !why.empty()) {
        Error(wxString::Format("%s: nothing was changed: the merge could not be saved: %s", Path,
                               why));
        return Exit::FileProblem;
    }
    // A merge never lowers protection: a sealed copy's sites stay sealed.
    Session.SetSaveLayout(layout);
    const SaveOutcome outcome = SaveSnapshot(merged);
    if (!outcome.Written()) {
        Error(wxString::Format("%s: nothing was changed: %s", Path, outcome.Reason));
        return Exit::FileProblem;
    }
    if (!Quiet) {
        // When the save hands back a merged snapshot of its own, the counts come from that one, so
        // they tell what was saved.
        Report(Summarise(ours, outcome.Merged ? *outcome.Merged : merged));
    }
    return Exit::Success;
}

const char* MergeDriverCommand::Description() const
{
    return "git merge driver: writes the merge of A and B (O: their common ancestor) into A; "
           "asks passwords on the terminal, or without one through the program named by "
           "CLAVORIUM_ASKPASS";
}

const char* MergeDriverCommand::Example() const
{
    return "git config merge.clavorium.driver \"clavorium-cli merge-driver %O %A %B\"";
}

void MergeDriverCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    // Same order as %O %A %B in the git configuration, which Execute reads as parameters 0, 1 and
    // 2.
    parser.AddParam("O");
    parser.AddParam("A");
    parser.AddParam("B");
    parser.AddSwitch("", "accept-unprotected", AcceptUnprotectedHelp);
}

namespace {

// Opens one side: with a password already given where it fits, else asked.
bool OpenSide(DataSession& side, const wxString& label, const DataSession* like,
              std::vector<wxString>& passwords, wxString& problem)
{
    SessionProblem opened = side.Open();
    side.AllowHigherCosts();  // git named it: there is nobody else to ask
    // Opened without a problem but with no content means that the side still needs a password.
    if (opened == SessionProblem::None && !side.HasContent()) {
        // The first side has no other to be unlocked like, so it starts as WrongPassword and goes
        // straight to asking. When both sides share a password, the second opens here and the user
        // types it once.
        opened =
            like != nullptr ? side.UnlockLike(*like, passwords) : SessionProblem::WrongPassword;
        if (opened == SessionProblem::WrongPassword) {
            const std::optional<wxString> typed =
                AskPasswordAside(wxString::Format("Password of %s (Clavorium data file)", label));
            // No answer could be had at all, which is told apart from a password that does not
            // fit.
            if (!typed) {
                problem =
                    "no terminal to ask the password on, and CLAVORIUM_ASKPASS names no "
                    "program that gives it";
                return false;
            }
            // Kept before it is tried, so it is there for the sides opened later. There is no
            // second question: if it does not fit, the side ends with "Password error".
            passwords.push_back(*typed);
            opened = side.Unlock(*typed);
        }
    }
    // Refused does not end it when the content was read and its verdict is Ok: there is still
    // something to merge.
    const bool usable =
        opened == SessionProblem::None || (opened == SessionProblem::Refused && side.HasContent() &&
                                           side.File().Verdict == DataFileVerdict::Ok);
    if (!usable) {
        problem =
            opened == SessionProblem::WrongPassword ? wxString("Password error") : side.Reason();
    }
    return usable;
}

}  // namespace

int MergeDriverCommand::Execute(const wxCmdLineParser& arguments)
{
    const wxString ancestorPath = arguments.GetParam(0);
    const wxString oursPath = arguments.GetParam(1);
    const wxString theirsPath = arguments.GetParam(2);
    std::vector<wxString> passwords;
    wxString problem;

    DataSession ours(oursPath);
    // Opened first and with nothing to compare to; the passwords gathered here serve the other
    // side and the ancestor. git takes the result from A, and a non-zero exit as a conflict.
    if (!OpenSide(ours, "the current branch's copy", nullptr, passwords, problem)) {
        Error(wxString::Format("%s: %s; it was left as it was", oursPath, problem));
        return Exit::FileProblem;
    }
    DataSession theirs(theirsPath);
    if (!OpenSide(theirs, "the merged branch's copy", &ours, passwords, problem)) {
        Error(wxString::Format("%s: %s; %s was left as it was", theirsPath, problem, oursPath));
        return Exit::FileProblem;
    }
    // Either branch may bring a classic copy in place of a sealed one.
    const bool acceptUnprotected = arguments.Found("accept-unprotected");
    // Each side is tested as the copy merged into the other, theirs first, so the refusal names
    // the classic one whichever branch brought it.
    for (const auto& [path, into, copy] :
         {std::tuple(theirsPath, ours.FileLayout(), theirs.FileLayout()),
          std::tuple(oursPath, theirs.FileLayout(), ours.FileLayout())}) {
        const wxString refusal = UnprotectedRefusal(path, into, copy, acceptUnprotected);
        if (!refusal.empty()) {
            Error(wxString::Format("%s; %s was left as it was", refusal, oursPath));
            return Exit::FileProblem;
        }
    }
    DataFileSnapshot a = SnapshotOf(ours.File());
    DataFileSnapshot b = SnapshotOf(theirs.File());
    const DataFileLayout layout = MergedLayout(ours.FileLayout(), theirs.FileLayout());
    // The branch merged in brings what it may; of a classic copy in place of
    // a sealed one, only its sites.
    if (ours.FileLayout() == DataFileLayout::Classic && layout == DataFileLayout::Sealed) {
        KeepOnlyWhatMayBeTaken(b, theirs.FileLayout(), a, ours.FileLayout());
    } else {
        // The usual direction, where a is the measure and b is cut down. The branch above swaps
        // them: with a classic A and a sealed B, accepted by the switch, it is a that may bring
        // only its sites.
        KeepOnlyWhatMayBeTaken(a, ours.FileLayout(), b, theirs.FileLayout());
    }
    // The ancestor tells what a side without change moments deleted.
    DataSession ancestor(ancestorPath);
    const bool sectionless =
        ours.File().Changes != ChangesState::Read || theirs.File().Changes != ChangesState::Read;
    ancestor.AllowHigherCosts();
    // The ancestor is a help and not a condition: if it does not open, or none of the passwords
    // already given fits, the merge goes on without it and nobody is asked. It is not opened at
    // all when both sides have their change moments.
    if (sectionless && ancestor.Open() == SessionProblem::None &&
        ancestor.UnlockLike(ours, passwords) == SessionProblem::None) {
        // In both calls the last argument is the side without change moments. If both lack them,
        // both calls run.
        if (theirs.File().Changes != ChangesState::Read) {
            ancestor.ReadAgainstBase(a, b);
        }
        if (ours.File().Changes != ChangesState::Read) {
            ancestor.ReadAgainstBase(b, a);
        }
    }
    // Both sides are this computer's to judge: a moment ahead is so on either.
    ClampFutureMoments(a, Moments::NowMilliseconds());
    Admit(a, b, Moments::NowMilliseconds());
    const DataFileSnapshot merged = MergeSnapshots(a, b);
    if (const wxString why = WhyNotWritable(merged); !why.empty()) {
        Error(wxString::Format("%s: the merge could not be saved: %s; it was left as it was",
                               oursPath, why));
        return Exit::FileProblem;
    }
    // The only step that touches A. The layout is set first because Write saves in it, and a
    // failed write arrives as an exception, not as an outcome to test.
    try {
        ours.SetSaveLayout(layout);
        ours.Write(merged);
    } catch (const DataFileError& e) {
        Error(wxString::Format("%s: %s; it was left as it was", oursPath, e.what()));
        return Exit::FileProblem;
    }
    if (!Quiet) {
        // Counts against a as the steps above left it, not against the file as first read.
        Report(Summarise(a, merged));
    }
    return Exit::Success;
}
