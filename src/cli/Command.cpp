/*
 * Holds what the commands share: messages, opening and unlocking a data file, saving it, and the
 * list of commands. A DataFileCommand works on one Session, which Open replaces, Unlock completes
 * and Save writes back; a command that writes starts with OpenForWriting, which takes the folder's
 * lock first. These helpers print their own errors and return a bool or an exit code for the
 * caller to pass on, but Save hands a failure back in its SaveOutcome.
 */
#include "Command.h"

#include "CheckCommand.h"
#include "ExportCommand.h"
#include "GitSetupCommand.h"
#include "ImportCommand.h"
#include "MergeCommand.h"
#include "PasswordReader.h"
#include "ProtectCommand.h"

#include "ClipCommand.h"
#include "TypeCommand.h"
#include "GenerateCommand.h"
#include "ListCommand.h"
#include "ShowCommand.h"

#include <cstdio>
#include <iostream>

bool Command::Quiet = false;

// Errors and questions go straight to stderr: when quiet, std::cerr, which
// carries the informational lines, writes nowhere.
void Command::Error(const wxString& message)
{
    std::cout.flush();  // what came before the error shows before it
    std::fputs(("clavorium-cli: " + message + "\n").utf8_str(), stderr);
    std::fflush(stderr);
}

void Command::Note(const wxString& message)
{
    std::cerr << message.utf8_str() << '\n';
}

void Command::Ask(const wxString& question)
{
    std::cout.flush();
    std::fputs(question.utf8_str(), stderr);
    std::fflush(stderr);
}

void DataFileCommand::ReportRefusal()
{
    // The session's own reason, when there is one, goes in brackets after the general message. The
    // same-name hint is added only without such a reason.
    const LoadCheck& check = Session.Check();
    wxString message = wxString::Format("%s: %s", Path, LoadRefusalMessage(check.Refusal));
    if (!Session.File().Reason.empty()) {
        message += " (" + Session.File().Reason + ")";
    } else if (check.Refusal == LoadRefusal::RecordingFailed) {
        message += " (two sites have the same name)";
    }
    Error(message);
}

bool DataFileCommand::Open(const wxString& path)
{
    Path = path;
    // A fresh session, so nothing from an earlier file carries over. Path is kept beside it for
    // the messages of Unlock and Save.
    Session = DataSession(path);
    Session.ForgetWrittenSites();  // the command ends with its save
    const SessionProblem problem = Session.Open();
    switch (problem) {
        case SessionProblem::None:
            // Also the result for a sealed file whose content is still locked; the caller then
            // goes on to Unlock.
            return true;
        case SessionProblem::Missing:
            Error(wxString::Format("%s: no such file", path));
            return false;
        case SessionProblem::Refused:
            ReportRefusal();
            return false;
        case SessionProblem::SealedUnknown:
            Error(
                wxString::Format("%s: the sealed file is damaged or was written by a newer "
                                 "version; it has not been changed",
                                 path));
            return false;
        default:
            Error(wxString::Format("%s: %s", path, Session.Reason()));
            return false;
    }
}

bool DataFileCommand::OpenForWriting(const wxString& path, const char* holder)
{
    // Taken before the file is read and kept in a member, so the lock outlasts this call and still
    // covers the later Save.
    FolderLock = std::make_unique<DataFolderLock>(LockFolderFor(path), holder);
    if (FolderLock->Status() == DataFolderLock::State::HeldElsewhere) {
        const std::string& other = FolderLock->Holder();
        // An empty name or "clavorium" stands for the window program; another, such as "import",
        // is shown as "clavorium-cli import".
        Error(other.empty() || other == "clavorium"
                  ? wxString("Clavorium is running on this data folder; close it first.")
                  : wxString::Format("clavorium-cli %s is using this data folder; try again once "
                                     "it has ended.",
                                     wxString(other)));
        return false;
    }
    // No other holder, yet no lock: the folder is read-only or locking failed. The file is not
    // opened then.
    if (!FolderLock->Held()) {
        Error(wxString::Format("%s: %s", path,
                               FolderLock->Status() == DataFolderLock::State::ReadOnly
                                   ? std::string("the data folder cannot be written to")
                                   : FolderLock->Problem()));
        return false;
    }
    // Only advice: it is printed and the file is opened all the same.
    if (const wxString advice = GitAdvice(LookAtGit(path), path); !advice.empty()) {
        Note(advice);
    }
    return Open(path);
}

int DataFileCommand::Unlock()
{
    const PasswordInput input = ReadPassword();
    if (input.Outcome == PasswordInput::Status::NotUtf8) {
        Error("The password is not valid UTF-8.");
        return Exit::PasswordError;
    }
    // Both a wrong password and a refused file end here with their message printed, but with
    // different exit codes, so a script can tell them apart.
    switch (Session.Unlock(input.Password)) {
        case SessionProblem::None:
            return Exit::Success;
        case SessionProblem::WrongPassword:
            Error("Password error");
            return Exit::PasswordError;
        case SessionProblem::Refused:
            ReportRefusal();
            return Exit::FileProblem;
        default:
            Error(wxString::Format("%s: %s", Path, Session.Reason()));
            return Exit::FileProblem;
    }
}

int DataFileCommand::OpenAndUnlock(const wxString& path)
{
    if (!Open(path)) {
        return Exit::FileProblem;
    }
    return Unlock();
}

// Rebuilds the session's records in a working database, lets change edit them there, and has
// WriteDataFile write the result. NeedsPassword, CannotMerge and NeedsConsent do not leave this
// method: they are settled or become Failed with a reason.
SaveOutcome DataFileCommand::Save(const std::function<void(WorkingDatabase&)>& change)
{
    const ParsedDataFile& file = Session.File();
    WorkingDatabase db;
    try {
        db.Open();
        db.InsertParameters(KeptParameters(file.Header));
        InsertLoginIds(db, file.Header);
        // Sites, deletions and the caller's change are committed together. If one of them throws,
        // the catch below returns Failed before WriteDataFile is called, so the data file is not
        // touched.
        Transaction transaction(db);
        db.InsertSites(file.Sites);
        db.InsertDeletions(file.SiteDeletions, file.LoginIdDeletions);
        // An empty function is allowed and saves the records as they were loaded.
        if (change) {
            change(db);
        }
        transaction.Commit();
    } catch (const wxSQLite3Exception& e) {
        SaveOutcome failed;
        failed.Status = SaveResult::Failed;
        failed.Reason = e.GetMessage();  // names tables and columns, never values
        return failed;
    }
    SaveRequest request;
    request.SaveAllowed = true;
    // The request only points to the local database and the session, so both must live until the
    // last WriteDataFile call below.
    request.Database = &db;
    request.Session = &Session;
    SaveOutcome outcome = WriteDataFile(request);
    // Each round asks once and tries the whole save again, until the status changes. An empty or
    // unreadable answer ends the loop as a failure, so the user can give up with Enter.
    while (outcome.Status == SaveResult::NeedsPassword) {
        Ask(wxString::Format("%s was saved meanwhile under another password; its ", Path));
        const PasswordInput input = ReadPassword();
        if (input.Outcome != PasswordInput::Status::Read || input.Password.empty()) {
            outcome.Status = SaveResult::Failed;
            outcome.Reason = "it was saved meanwhile under a password not given";
            break;
        }
        // Added to the passwords already given, not put in their place: after one wrong and one
        // right answer the request carries both.
        request.Passwords.push_back(input.Password);
        outcome = WriteDataFile(request);
        if (outcome.Status == SaveResult::NeedsPassword) {
            Error("Password error");
        }
    }
    if (outcome.Status == SaveResult::CannotMerge) {
        outcome.Status = SaveResult::Failed;
        outcome.Reason = "it was changed meanwhile and cannot be read: " + outcome.Reason;
    }
    // No question is put to the user here, so a save that needs consent fails and the reason says
    // what was found in the file's place.
    if (outcome.Status == SaveResult::NeedsConsent) {
        outcome.Status = SaveResult::Failed;
        outcome.Reason =
            outcome.Asked == Consent::Unprotected
                ? "it was replaced meanwhile by a copy in the classic layout, which "
                  "anybody who has the program could have written"
                : "it was replaced meanwhile by a copy that asks for more work to open";
    }
    // Both tests are needed: the counts describe a merge that really reached the file, so a failed
    // save does not announce them.
    if (outcome.Written() && outcome.Merged) {
        Note(wxString::Format(
            "Merged changes saved there meanwhile: %zu sites added, %zu "
            "changed, %zu removed.",
            outcome.Summary.Added, outcome.Summary.Changed, outcome.Summary.Removed));
    }
    return outcome;
}

SaveOutcome DataFileCommand::SaveSnapshot(const DataFileSnapshot& snapshot)
{
    // Capturing by reference is enough, as Save runs the function before it returns.
    return Save([&snapshot](WorkingDatabase& db) { db.ReplaceWithin(snapshot); });
}

int DataFileCommand::OpenOther(DataSession& other, const wxString& path)
{
    other = DataSession(path);
    SessionProblem problem = other.Open();
    other.AllowHigherCosts();  // named by the user: opened whatever it costs
    if (problem == SessionProblem::None) {
        // The open session's access is tried first, so a second file under the same password is
        // opened without a question.
        problem = other.UnlockLike(Session);
    }
    // Asked once only. An answer that could not be read is treated as a wrong password and ends
    // with the same message and exit code.
    if (problem == SessionProblem::WrongPassword) {
        Ask(wxString::Format("%s has a password of its own. ", path));
        const PasswordInput input = ReadPassword();
        problem = input.Outcome == PasswordInput::Status::Read ? other.Unlock(input.Password)
                                                               : SessionProblem::WrongPassword;
    }
    switch (problem) {
        case SessionProblem::None:
            return Exit::Success;
        case SessionProblem::WrongPassword:
            Error(wxString::Format("%s: Password error", path));
            return Exit::PasswordError;
        case SessionProblem::Missing:
            Error(wxString::Format("%s: no such file", path));
            return Exit::FileProblem;
        case SessionProblem::Refused:
            // A refusal does not always mean unreadable content: if the file was parsed with the
            // verdict Ok, its records can still be used, and the caller gets Success.
            if (other.HasContent() && other.File().Verdict == DataFileVerdict::Ok) {
                return Exit::Success;  // two sites of one name: the merge keeps the later
            }
            Error(wxString::Format("%s: %s", path, LoadRefusalMessage(other.Check().Refusal)));
            return Exit::FileProblem;
        default:
            Error(wxString::Format("%s: %s", path, other.Reason()));
            return Exit::FileProblem;
    }
}

std::vector<std::unique_ptr<Command>> AllCommands()
{
    // Built anew at each call; the commands belong to whoever receives the list and end with it.
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<ListCommand>());
    commands.push_back(std::make_unique<ShowCommand>());
    commands.push_back(std::make_unique<ClipCommand>());
    commands.push_back(std::make_unique<TypeCommand>());
    commands.push_back(std::make_unique<GenerateCommand>());
    commands.push_back(std::make_unique<CheckCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<ImportCommand>());
    commands.push_back(std::make_unique<ProtectCommand>());
    commands.push_back(std::make_unique<MergeCommand>());
    commands.push_back(std::make_unique<MergeDriverCommand>());
    commands.push_back(std::make_unique<GitSetupCommand>());
    return commands;
}
