#pragma once

#include "Moments.h"
#include "Records.h"

#include <wx/wxsqlite3.h>

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// The in-memory database that holds every record during a run. Each value
// reaches a statement as a bound parameter. A failing statement throws
// wxSQLite3Exception.
class WorkingDatabase {
public:
    WorkingDatabase() = default;
    WorkingDatabase(const WorkingDatabase&) = delete;
    WorkingDatabase& operator=(const WorkingDatabase&) = delete;
    ~WorkingDatabase();

    // Opens ":memory:" and creates the three tables.
    void Open();
    bool IsOpen() const;
    void Close();

    // Parameters
    void InsertParameters(const ParametersText& row);
    std::optional<ParametersText> ReadParameters();
    void SetApplicationPassword(const wxString& password);
    enum class Parameter { DisplayPasswordMessage, FontSize, AutoConnect, PrinterPaperId };
    void SetParameter(Parameter column, const wxString& value);
    void SetDelays(long secondsToShut, long secondsToErase, long secondsShutoffLag,
                   const wxString& displayPasswordMessage);
    // Closing with the screen lock or sleep, and Return after typing. Without
    // a row, the defaults.
    struct DesktopSettings {
        bool CloseWithDesktop = true;
        bool TypeEndsWithReturn = false;
    };
    DesktopSettings ReadDesktopSettings();
    void SetDesktopSettings(const DesktopSettings& settings);

    // LoginIds
    std::vector<wxString> LoginIds();
    // A login id the user adds now.
    void AddLoginId(const wxString& id);
    // A login id read from a file, with the moment it was added there.
    void InsertLoginId(const wxString& id, const wxString& added);
    void RenameLoginId(const wxString& from, const wxString& to);
    void DeleteLoginId(const wxString& id);

    // Sites
    std::vector<SiteRecord> SitesForSaving();
    std::vector<std::pair<wxString, long>> SitesForList();  // by AccessCount desc, name asc
    std::vector<std::pair<wxString, wxString>> SitesForComparison();  // name, time stamp
    std::vector<wxString> SiteMoments();  // each site's change moment, in name order
    std::vector<SiteRecord> SitesForPrinting();
    std::optional<SiteRecord> ReadSite(const wxString& name);
    struct Selection {
        wxString SiteUrl;
        wxString UserId;
        wxString UserPassword;
        long AccessCount = 0;
    };
    std::optional<Selection> ReadSiteForSelection(const wxString& name);
    std::optional<wxString> ReadPassword(const wxString& name);
    void CountUse(const wxString& name, long accessCount, const wxString& timeStamp);
    // All columns, as read from a file. Nameless ones skipped.
    void InsertSite(const SiteRecord& site);
    void InsertSites(const std::vector<SiteRecord>& sites);
    // Sites brought in now (an import): all columns, a new version.
    void InsertNewSites(const std::vector<SiteRecord>& sites);
    // The changes the user makes: each moves the site's version. A removal,
    // and a rename, leave a deletion of the old name.
    void InsertNewSite(const SiteRecord& site);  // AccessCount takes its default
    void OverwriteSite(const SiteRecord& site);
    void ModifyAndRenameSite(const wxString& oldName, const SiteRecord& site);
    void RemoveSite(const wxString& name);
    // A site's earlier values, newest first: what it held before an edit, or
    // what a change made apart on another computer replaced. Passwords among
    // them are secrets as the current one is.
    std::vector<EarlierValue> EarlierVersions(const wxString& name);
    // The removed sites that can still be restored, newest removal first.
    struct RemovedSite {
        SiteRecord Site;
        wxString Removed;  // the moment of its removal
    };
    std::vector<RemovedSite> RemovedSites();
    // Puts a removed site back, as a change made now, under its name or, when
    // that is taken, as "name (login id)"; returns the name, or nothing when
    // no removed site has that identity.
    std::optional<wxString> RestoreSite(const wxString& id);
    void DropNamelessSites();
    long SiteCount();
    // Name, address and login id of every site; the other columns stay empty.
    std::vector<SiteRecord> SitesForFinding();

    // Everything the data file holds, ordered as it is written.
    DataFileSnapshot Snapshot();
    // The same without the sites, and the sites read one by one as a save
    // writes them, so that it holds no copy of every site.
    DataFileSnapshot SnapshotWithoutSites();
    SiteStream StreamSitesForSaving();
    // Everything replaced by a snapshot (a merge's), in one transaction.
    void Replace(const DataFileSnapshot& snapshot);
    // The same inside a transaction the caller holds.
    void ReplaceWithin(const DataFileSnapshot& snapshot);
    // Deletions read from a file; the later of two for one name is kept.
    void InsertDeletions(const std::vector<Deletion>& sites, const std::vector<Deletion>& loginIds);

    // The clock that dates changes; it has seen every moment the data holds.
    ChangeClock& Changes() { return Clock; }
    void UseClock(ChangeClock clock) { Clock = std::move(clock); }

    void Begin();
    void Commit();
    void Rollback();

    // A number every write moves, whatever makes it (in a transaction, a
    // Replace, a statement on Connection()), and a Close too: what was read
    // at one revision is current while the number stays.
    std::uint64_t Revision() const;
    // The same but for the writes this class knows leave every named site's
    // name, address and login id as they were: a use counted, a setting, a
    // login id of the list, nameless sites dropped. The finder and the set
    // of taken names follow it, so that a click on a site costs them nothing.
    std::uint64_t ContentRevision() const { return Revision() - BesideSiteTexts; }

    wxSQLite3Database& Connection() { return Db; }

private:
    // The wrapper's connection, opened to SQLite's own handle for the bulk
    // statements of loading and saving.
    class HandleConnection : public wxSQLite3Database {
    public:
        sqlite3* Handle() { return static_cast<sqlite3*>(GetDatabaseHandle()); }
    };
    void InsertSiteRows(const std::vector<SiteRecord>& sites, bool changedNow);
    // The sites as the table holds them, the others left as they are.
    void ReplaceSites(const std::vector<SiteRecord>& sites);
    // A site as it is stored, completed when read without identity or moments;
    // the clock sees its moment.
    const SiteRecord& Stored(const SiteRecord& site, SiteRecord& completed);
    void StampSetting(const wxString& name, const ChangeStamp& stamp);
    // Stamps the settings named with one new moment, and returns it.
    wxString StampSettings(std::initializer_list<const char*> names);
    wxString NewVersion(const wxString& previous);
    wxString StoredVersion(const wxString& name);
    void RecordDeletion(const Deletion& deletion, int kind);
    std::vector<Deletion> Deletions(int kind);

    // SQLite's count of the rows this connection changed.
    std::uint64_t TotalChanges() const;
    // Counts what a write changes as leaving the sites' texts alone; only the
    // outermost counts, so nothing is subtracted twice.
    class Beside {
    public:
        explicit Beside(WorkingDatabase& db);
        Beside(const Beside&) = delete;
        Beside& operator=(const Beside&) = delete;
        ~Beside();

    private:
        WorkingDatabase& Db;
        std::uint64_t Before;
    };

    HandleConnection Db;
    ChangeClock Clock;
    std::uint64_t ClosedRevisions = 0;  // of the connections closed
    std::uint64_t BesideSiteTexts = 0;
    int BesideDepth = 0;
};

// Begins a transaction; rolls it back unless Commit was called.
class Transaction {
public:
    explicit Transaction(WorkingDatabase& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void Commit();

private:
    WorkingDatabase& Db;
    bool Done = false;
};
