// The merge of two copies of the data: a property over thousands of
// generated histories on several computers, and the cases that matter most.
#include "SnapshotMerge.h"

#include "DataFile.h"
#include "Loader.h"
#include "NameFolding.h"
#include "WorkingDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <algorithm>
#include <random>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

constexpr std::int64_t kStart = 1796115600000;  // 2026-12-01T09:00:00.000Z

// One computer: its own copy, and its own clock, out of step with the others'.
struct Computer {
    // Milliseconds added to the shared time, fixed for the life of the computer.
    std::int64_t Skew = 0;
    // Points to the one clock shared by all computers; History owns it and must outlive them.
    std::int64_t* Now = nullptr;
    // Held by pointer so that a Computer can move when the vector grows while its database stays
    // at the same address.
    std::unique_ptr<WorkingDatabase> Db = std::make_unique<WorkingDatabase>();

    Computer(std::int64_t skew, std::int64_t* now, const wxString& device) : Skew(skew), Now(now)
    {
        Db->Open();
        // Captures the pointer and the skew by value, not this, so the clock still works after the
        // Computer has been moved within the vector.
        Db->UseClock(ChangeClock([now, skew] { return *now + skew; }, device));
        Db->InsertParameters({"FV1.11", "1.634", "pw", "120", "15", "3", "OuiAfficher", "11", "NON",
                              "10", "12", ""});
    }
    DataFileSnapshot Snapshot() const { return Db->Snapshot(); }
    // One direction only: this computer takes in the other's data, and the other copy stays as it
    // was until it takes in turn.
    void Take(const DataFileSnapshot& other) { Db->Replace(MergeSnapshots(Snapshot(), other)); }
};

// A value a person typed: into which site, which field, when.
struct Typed {
    wxString Id;
    SiteField Field;
    wxString Value;
    ChangeStamp When;
};

// A copy as it is written, and read back from the file.
DataFileSnapshot ThroughAFile(const DataFileSnapshot& s)
{
    const PlainBytes text = BuildRecordText(s);
    // Measured without the text, as a merge result is checked, it is as long.
    EXPECT_EQ(RecordTextSize(s), text.size());
    const ParsedDataFile parsed = ParseDataFileText({text, text.size(), std::string()});
    EXPECT_EQ(parsed.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(parsed.Fields, ChangesState::Read);
    return SnapshotOf(parsed);
}

class History {
public:
    explicit History(unsigned seed) : Random(seed)
    {
        const int count = 3 + static_cast<int>(Random() % 3);
        for (int i = 0; i < count; ++i) {
            // Clocks out of step by up to a day between any two computers.
            const std::int64_t skew = static_cast<std::int64_t>(Random() % 86400001) - 43200000;
            Computers.emplace_back(skew, &Now, wxString::Format("d%d", i));
        }
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            Now += static_cast<std::int64_t>(Random() % 5000);
            Computer& c = Pick();
            switch (Random() % 9) {
                case 0:
                case 1:
                    Change(c);
                    break;
                case 2:
                    Use(c);
                    break;
                case 3:
                    if (Random() % 3 == 0) {
                        Restore(c);
                    } else {
                        Remove(c);
                    }
                    break;
                case 4:
                    Rename(c);
                    break;
                case 5:
                    if (Random() % 2) {
                        c.Db->SetApplicationPassword(
                            wxString::Format("app%u", static_cast<unsigned>(Random() % 4)));
                    } else {
                        c.Db->SetParameter(WorkingDatabase::Parameter::FontSize,
                                           wxString::Format("%u", 9 + Pick3()));
                    }
                    break;
                case 6:
                    LoginIds(c);
                    break;
                default:
                    // Half the time as another computer's file is read.
                    c.Take(Random() % 2 ? Pick().Snapshot() : ThroughAFile(Pick().Snapshot()));
                    break;
            }
        }
    }

    // Everyone merges with everyone until nothing changes.
    void Settle()
    {
        // In the first round the first computer takes in every copy and the others then take from
        // it, so all data has spread after one round. The further rounds carry round what the
        // merges themselves add.
        for (int round = 0; round < 3; ++round) {
            for (auto& a : Computers) {
                for (auto& b : Computers) {
                    a.Take(b.Snapshot());
                }
            }
        }
    }

    std::vector<Computer> Computers;
    std::vector<Typed> Values;
    std::set<wxString> Removed;  // the identities of sites removed somewhere

private:
    Computer& Pick() { return Computers[Random() % Computers.size()]; }
    unsigned Pick3() { return static_cast<unsigned>(Random() % 3); }

    wxString Name()
    {
        // Some names differ only in case and fold to the same key, so computers can create one
        // site under two spellings.
        static const char* names[] = {"Bank", "bank", "Shop", "SHOP", "Mail", "Forum", "Caf"};
        return names[Random() % (sizeof names / sizeof *names)];
    }

    std::optional<SiteRecord> Existing(Computer& c)
    {
        auto sites = c.Db->SitesForSaving();
        // Without sites there is nothing to pick, and the remainder below would divide by zero.
        if (sites.empty()) {
            return std::nullopt;
        }
        return sites[Random() % sites.size()];
    }

    void Note(Computer& c, const wxString& name)
    {
        const auto site = c.Db->ReadSite(name);
        for (const SiteField f : kSiteFields) {
            if (site->StampOf(f).Device == c.Db->Changes().Device() &&
                site->StampOf(f).Moment == c.Db->Changes().Latest()) {
                Values.push_back({site->Id, f, site->Field(f), site->StampOf(f)});
            }
        }
    }

    void Change(Computer& c)
    {
        SiteRecord site{Name(),
                        wxString::Format("https://%u.example", Pick3()),
                        wxString::Format("user%u", Pick3()),
                        wxString::Format("pw%u", static_cast<unsigned>(Random() % 1000)),
                        "2026-12-01T10:00:00",
                        Random() % 2 ? "EmptyData" : "notes",
                        0,
                        ""};
        bool exists = false;
        for (const auto& s : c.Db->SitesForSaving()) {
            if (FoldName(s.WebSite) == FoldName(site.WebSite)) {
                site.WebSite = s.WebSite;
                exists = true;
            }
        }
        if (exists) {
            c.Db->OverwriteSite(site);
        } else {
            c.Db->InsertNewSite(site);
        }
        Note(c, site.WebSite);
    }

    // Not passed to Note: a use is no change, so it must not affect which content survives.
    void Use(Computer& c)
    {
        if (const auto site = Existing(c)) {
            c.Db->CountUse(site->WebSite, site->AccessCount + 1,
                           Moments::FromMilliseconds(Now + c.Skew).Left(19));
        }
    }

    void Remove(Computer& c)
    {
        if (const auto site = Existing(c)) {
            c.Db->RemoveSite(site->WebSite);
            Removed.insert(site->Id);
        }
    }

    void Restore(Computer& c)
    {
        const auto removed = c.Db->RemovedSites();
        if (!removed.empty()) {
            c.Db->RestoreSite(removed[Random() % removed.size()].Site.Id);
        }
    }

    void Rename(Computer& c)
    {
        const auto site = Existing(c);
        if (!site) {
            return;
        }
        SiteRecord renamed = *site;
        renamed.WebSite = Name() + "2";
        for (const auto& s : c.Db->SitesForSaving()) {
            if (FoldName(s.WebSite) == FoldName(renamed.WebSite)) {
                return;  // the dialog refuses a name that is taken
            }
        }
        c.Db->ModifyAndRenameSite(site->WebSite, renamed);
        Note(c, renamed.WebSite);
    }

    // Adds one of four ids if it is missing and deletes it if it is there, so the same id comes
    // and goes on different computers.
    void LoginIds(Computer& c)
    {
        const wxString id = wxString::Format("id%u", static_cast<unsigned>(Random() % 4));
        const auto ids = c.Db->LoginIds();
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            c.Db->AddLoginId(id);
        } else {
            c.Db->DeleteLoginId(id);
        }
    }

    std::mt19937 Random;
    std::int64_t Now = kStart;
};

// Without names and histories, the current values by identity: where two
// sites fold to one name, which of them is told apart by its login id, and
// which earlier values a bounded history keeps, may depend on the order of
// merging.
std::string Describe(const DataFileSnapshot& s, bool names = true)
{
    std::string text = std::string(s.Parameters.ApplicationPassword.utf8_str()) + "|" +
                       std::string(s.Parameters.FontSize.utf8_str()) + "|";
    for (const auto& id : s.LoginIds) {
        text += std::string(id.utf8_str()) + ",";
    }
    for (const auto& site : s.Sites) {
        text += "\n" + std::string(site.Id.utf8_str()) + " " +
                (names ? std::string(site.WebSite.utf8_str()) : std::string()) + " " +
                std::string(site.SiteUrl.utf8_str()) + " " + std::string(site.UserId.utf8_str()) +
                " " + std::string(site.UserPassword.utf8_str()) + " " +
                std::string(site.AdditionalData.utf8_str()) + " " +
                std::to_string(site.AccessCount) + " " + std::string(site.Version.utf8_str());
        for (const auto& stamp : site.Stamps) {
            text += " " + std::string(stamp.Device.utf8_str()) + "@" +
                    std::string(stamp.Moment.Mid(11).utf8_str());
        }
        for (const auto& e : names ? site.Earlier : std::vector<EarlierValue>()) {
            text += " [" + std::to_string(static_cast<int>(e.Field)) + " " +
                    std::string(e.Value.utf8_str()) + " " + std::string(e.When.Moment.utf8_str()) +
                    "]";
        }
    }
    return text;
}

// Whether a typed value is current in its site, in its history, or was
// pushed out of a full history by newer ones.
bool Kept(const SiteRecord& site, const Typed& typed)
{
    const wxString& current = site.Field(typed.Field);
    // Names that fold alike with other login ids are told apart by the login id.
    if (current == typed.Value ||
        (typed.Field == SiteField::Name && current.StartsWith(typed.Value + " ("))) {
        return true;
    }
    for (const auto& e : site.Earlier) {
        // The same value typed again elsewhere may stand for it, under its own moment.
        if (e.Field == typed.Field &&
            (e.Value == typed.Value ||
             (typed.Field == SiteField::Name && e.Value.StartsWith(typed.Value + " (")))) {
            return true;
        }
    }
    return site.Earlier.size() == MaxEarlierValues && !(site.Earlier.back().When < typed.When);
}

std::string Seed(unsigned seed)
{
    return "seed " + std::to_string(seed) + " (CLAVORIUM_SEED=" + std::to_string(seed) +
           " replays it)";
}

// The seeds run: those from the environment, or a range.
std::vector<unsigned> Seeds(unsigned count)
{
    std::vector<unsigned> seeds;
    if (const char* given = std::getenv("CLAVORIUM_SEED")) {
        seeds.push_back(static_cast<unsigned>(std::strtoul(given, nullptr, 10)));
        return seeds;
    }
    const unsigned first = static_cast<unsigned>(std::random_device()()) % 100000;
    std::printf("merge property seeds %u to %u\n", first, first + count - 1);
    for (unsigned i = 0; i < count; ++i) {
        seeds.push_back(first + i);
    }
    return seeds;
}

// One seed's history: every copy ends alike, and keeps every value typed.
void ConvergeAndKeepEveryValueTyped(unsigned seed)
{
    {
        SCOPED_TRACE(Seed(seed));
        History history(seed);
        history.Run(60);
        history.Settle();

        const DataFileSnapshot first = history.Computers.front().Snapshot();
        for (const auto& c : history.Computers) {
            ASSERT_EQ(Describe(c.Snapshot()), Describe(first));
        }
        std::map<wxString, const SiteRecord*> byId;
        for (const auto& site : first.Sites) {
            byId[site.Id] = &site;
        }
        // Removed sites are kept whole, to be restored.
        for (const auto& d : first.SiteDeletions) {
            for (const auto& content : d.Content) {
                byId.emplace(content.Id, &content);
            }
        }
        for (const auto& typed : history.Values) {
            const auto found = byId.find(typed.Id);
            ASSERT_NE(found, byId.end());
            SCOPED_TRACE(std::string(typed.Id.utf8_str()) + " " +
                         std::string(typed.When.Device.utf8_str()) + " " +
                         std::to_string(static_cast<int>(typed.Field)) + " " +
                         std::string(typed.Value.utf8_str()) + " " +
                         std::string(typed.When.Moment.utf8_str()) + " in " +
                         Describe({{}, {}, {}, {*found->second}}));
            EXPECT_TRUE(Kept(*found->second, typed));
            // The latest change of each field is current.
            EXPECT_FALSE(found->second->StampOf(typed.Field) < typed.When);
            EXPECT_TRUE(history.Removed.count(typed.Id) > 0 || byId.count(typed.Id) > 0);
        }
    }
}

TEST(SnapshotMergeProperty, CopiesConvergeAndKeepEveryValueTyped)
{
    for (const unsigned seed : Seeds(300)) {
        ConvergeAndKeepEveryValueTyped(seed);
        if (HasFailure()) {
            return;  // one seed's failure says it all
        }
    }
}

// Seeds the property failed for, run every time.
struct FailedSeed {
    const char* Name;
    unsigned Seed;
};

const FailedSeed kFailedSeeds[] = {
    // Renamed, then removed under its new name where a removal under its old
    // one had been merged in: restored, it came back as the older removal kept it.
    {"Seed66374", 66374},
    {"Seed81668", 81668},
};

class SeedTheMergeFailedFor : public testing::TestWithParam<FailedSeed> {};

TEST_P(SeedTheMergeFailedFor, ConvergesAndKeepsEveryValueTyped)
{
    ConvergeAndKeepEveryValueTyped(GetParam().Seed);
}

INSTANTIATE_TEST_SUITE_P(Table, SeedTheMergeFailedFor, testing::ValuesIn(kFailedSeeds),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SnapshotMergeProperty, IsCommutativeAssociativeAndIdempotent)
{
    for (const unsigned seed : Seeds(200)) {
        SCOPED_TRACE(Seed(seed));
        History history(seed);
        history.Run(40);
        const auto a = history.Computers[0].Snapshot();
        const auto b = history.Computers[1].Snapshot();
        const auto c = history.Computers[2].Snapshot();
        ASSERT_EQ(Describe(MergeSnapshots(a, b)), Describe(MergeSnapshots(b, a)));
        // Taking the other side's sites gives what copying them gives.
        DataFileSnapshot given = b;
        ASSERT_EQ(Describe(MergeSnapshots(a, std::move(given))), Describe(MergeSnapshots(a, b)));
        std::vector<SiteRecord> left = MergeSnapshots(MergeSnapshots(a, b), c).Sites;
        std::vector<SiteRecord> right = MergeSnapshots(a, MergeSnapshots(b, c)).Sites;
        for (auto* sites : {&left, &right}) {
            std::sort(sites->begin(), sites->end(),
                      [](const SiteRecord& x, const SiteRecord& y) { return x.Id < y.Id; });
        }
        ASSERT_EQ(Describe({{}, {}, {}, left}, false), Describe({{}, {}, {}, right}, false));
        // A copy as a merge leaves it is merged with itself, or with what it took in, for nothing.
        const auto ab = MergeSnapshots(a, b);
        ASSERT_EQ(Describe(MergeSnapshots(ab, ab)), Describe(ab));
        ASSERT_EQ(Describe(MergeSnapshots(ab, a)), Describe(ab));
    }
}

// Every row of every table, each value with its type, in one order.
std::vector<std::string> Tables(WorkingDatabase& db)
{
    std::vector<std::string> rows;
    for (const char* table : {"Parameters", "SettingStamps", "LoginIds", "Sites", "Deletions"}) {
        auto result = db.Connection().ExecuteQuery(wxString("SELECT * FROM ") + table);
        while (result.NextRow()) {
            std::string row = table;
            for (int i = 0; i < result.GetColumnCount(); ++i) {
                row += "|" + std::to_string(result.GetColumnType(i)) + ":" +
                       std::string(result.GetAsString(i).utf8_str());
            }
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A snapshot written into empty tables, row by row.
void WriteWhole(WorkingDatabase& db, const DataFileSnapshot& s)
{
    db.InsertParameters(s.Parameters);
    for (std::size_t i = 0; i < s.LoginIds.size(); ++i) {
        db.InsertLoginId(s.LoginIds[i], i < s.LoginIdMoments.size() ? s.LoginIdMoments[i] : "");
    }
    db.InsertSites(s.Sites);
    db.InsertDeletions(s.SiteDeletions, s.LoginIdDeletions);
}

// A merge taken in writes only the sites that changed; the tables must end as
// a whole rewrite leaves them.
TEST(SnapshotMergeProperty, AMergeTakenInLeavesTheTablesAsAWholeRewrite)
{
    for (const unsigned seed : Seeds(60)) {
        SCOPED_TRACE(Seed(seed));
        History history(seed);
        std::mt19937 random(seed);
        for (int round = 0; round < 4; ++round) {
            history.Run(15);
            auto& computers = history.Computers;
            Computer& into = computers[random() % computers.size()];
            const DataFileSnapshot theirs = computers[random() % computers.size()].Snapshot();
            const DataFileSnapshot merged =
                MergeSnapshots(into.Snapshot(), random() % 2 ? theirs : ThroughAFile(theirs));
            into.Db->Replace(merged);
            WorkingDatabase whole;
            whole.Open();
            WriteWhole(whole, merged);
            ASSERT_EQ(Tables(*into.Db), Tables(whole));
        }
    }
}

TEST(SnapshotMerge, AReplaceWithSitesOutOfOrderOrOfOneNameWritesThemWholeAsBefore)
{
    WorkingDatabase db;
    db.Open();
    SiteRecord shop{"Shop", "https://shop", "me", "pw", "2026-12-01T10:00:00", "EmptyData", 2, ""};
    SiteRecord bank{"Bank", "https://bank", "me", "pw2", "2026-12-01T10:00:00", "EmptyData", 1, ""};
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634", "pw",  "120", "15", "3",
                    "OuiAfficher", "11",    "NON", "10",  "12"};
    s.Sites = {shop, bank};
    db.Replace(s);
    WorkingDatabase whole;
    whole.Open();
    WriteWhole(whole, s);
    EXPECT_EQ(Tables(db), Tables(whole));
    // Two of one name fail as a rewrite fails, and leave the tables as they were.
    const std::vector<std::string> before = Tables(db);
    s.Sites = {bank, shop, shop};
    EXPECT_THROW(db.Replace(s), wxSQLite3Exception);
    EXPECT_EQ(Tables(db), before);
}

// The cases people meet, one computer's copy against another's.
struct Case {
    const char* Name;
    std::vector<SiteRecord> Ours;
    std::vector<SiteRecord> Theirs;
    std::vector<Deletion> TheirDeletions;
    const char* Password;   // of Bank after the merge; nullptr: Bank is gone
    const char* KeptApart;  // the password kept in the history as changed apart, if any
};

// The cases vary only the password, version, use count and stamp; everything else is equal, so
// nothing else can decide the merge.
SiteRecord Bank(const char* password, const char* version, long uses = 0,
                const char* stamp = "2026-12-01T10:00:00")
{
    return {"Bank", "https://bank.example", "me", password, stamp, "EmptyData", uses, version};
}

const Case kCases[] = {
    // Changed here at 10:00; there only selected at 11:00, which moved its stamp alone.
    {"UseNeverBeatsChange",
     {Bank("new", "-=2026-12-01T08:00:00.000Z a=2026-12-01T10:00:00.000Z", 1)},
     {Bank("old", "-=2026-12-01T08:00:00.000Z", 5, "2026-12-01T11:00:00")},
     {},
     "new",
     nullptr},
    {"ChangedApartTheLaterWinsAndTheOtherIsKept",
     {Bank("ours", "a=2026-12-01T10:00:00.000Z")},
     {Bank("theirs", "b=2026-12-01T11:00:00.000Z")},
     {},
     "theirs",
     "ours"},
    {"AChangeMadeAfterSeeingTheOtherWinsSilently",
     {Bank("first", "a=2026-12-01T10:00:00.000Z")},
     {Bank("second", "a=2026-12-01T10:00:00.000Z b=2026-12-01T09:00:00.000Z")},
     {},
     "second",
     nullptr},
    {"ALaterDeletionRemoves",
     {Bank("pw", "a=2026-12-01T10:00:00.000Z")},
     {},
     {{"bank", "2026-12-01T11:00:00.000Z", 0, ""}},
     nullptr,
     nullptr},
    {"AnEarlierDeletionLosesToALaterChange",
     {Bank("pw", "a=2026-12-01T12:00:00.000Z")},
     {},
     {{"bank", "2026-12-01T11:00:00.000Z", 0, ""}},
     "pw",
     nullptr},
    {"ASiteOnlyOneSideHasIsKept",
     {},
     {Bank("pw", "b=2026-12-01T09:00:00.000Z")},
     {},
     "pw",
     nullptr},
};

class MergeCase : public testing::TestWithParam<Case> {};

TEST_P(MergeCase, GivesTheSiteItShould)
{
    const Case& c = GetParam();
    DataFileSnapshot ours;
    DataFileSnapshot theirs;
    ours.Sites = c.Ours;
    theirs.Sites = c.Theirs;
    theirs.SiteDeletions = c.TheirDeletions;
    for (const auto& merged : {MergeSnapshots(ours, theirs), MergeSnapshots(theirs, ours)}) {
        if (c.Password == nullptr) {
            EXPECT_TRUE(merged.Sites.empty());
            continue;
        }
        ASSERT_EQ(merged.Sites.size(), 1u);
        const SiteRecord& site = merged.Sites[0];
        EXPECT_EQ(site.UserPassword, c.Password);
        // No note in the user's own text: the history holds what was replaced.
        EXPECT_EQ(site.AdditionalData, "EmptyData");
        std::vector<wxString> apart;
        for (const auto& e : site.Earlier) {
            if (e.Apart && e.Field == SiteField::Password) {
                apart.push_back(e.Value);
            }
        }
        EXPECT_EQ(apart, c.KeptApart == nullptr ? std::vector<wxString>()
                                                : std::vector<wxString>{c.KeptApart});
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MergeCase, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Two computers that hold one site, as a saved file gives it to both.
struct TwoComputers {
    std::int64_t Now = kStart;
    Computer A{0, &Now, "a"};
    Computer B{0, &Now, "b"};
    TwoComputers()
    {
        A.Db->InsertNewSite({"Bank", "https://bank.example", "me", "pw0", "2026-12-01T10:00:00",
                             "EmptyData", 0, ""});
        B.Db->Replace(A.Snapshot());
        Now += 1000;
    }
    DataFileSnapshot Merged()
    {
        Now += 1000;
        return MergeSnapshots(A.Snapshot(), B.Snapshot());
    }
};

TEST(SnapshotMerge, DifferentFieldsChangedApartAreBothKept)
{
    TwoComputers t;
    t.A.Db->OverwriteSite(
        {"Bank", "https://new.example", "me", "pw0", "2026-12-01T10:00:00", "PIN 1234", 0, ""});
    t.Now += 1000;
    t.B.Db->OverwriteSite(
        {"Bank", "https://bank.example", "me", "pw1", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    const auto merged = t.Merged();
    ASSERT_EQ(merged.Sites.size(), 1u);
    EXPECT_EQ(merged.Sites[0].SiteUrl, "https://new.example");
    EXPECT_EQ(merged.Sites[0].AdditionalData, "PIN 1234");
    EXPECT_EQ(merged.Sites[0].UserPassword, "pw1");
    EXPECT_TRUE(Summarise(t.A.Snapshot(), merged).ChangedApart.empty());
}

TEST(SnapshotMerge, TheSummaryCountsWhatCameAddedChangedAndRemoved)
{
    TwoComputers t;
    for (const char* name : {"Forum", "Mail", "Shop"}) {
        t.A.Db->InsertNewSite(
            {name, "https://example", "me", "pw", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    }
    t.B.Db->Replace(t.A.Snapshot());
    t.Now += 1000;
    t.B.Db->OverwriteSite(
        {"Mail", "https://example", "me", "new", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    t.B.Db->RemoveSite("Shop");
    t.B.Db->RemoveSite("Forum");
    t.B.Db->InsertNewSite(
        {"Wiki", "https://example", "me", "pw", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    const MergeSummary summary = Summarise(t.A.Snapshot(), t.Merged());
    EXPECT_EQ(summary.Added, 1u);
    EXPECT_EQ(summary.Changed, 1u);
    EXPECT_EQ(summary.Removed, 2u);
}

TEST(SnapshotMerge, ARenameHereKeepsAPasswordChangedThere)
{
    TwoComputers t;
    t.A.Db->ModifyAndRenameSite("Bank", {"My bank", "https://bank.example", "me", "pw0",
                                         "2026-12-01T10:00:00", "EmptyData", 0, ""});
    t.B.Db->OverwriteSite(
        {"Bank", "https://bank.example", "me", "pw1", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    for (const auto& merged : {t.Merged(), MergeSnapshots(t.B.Snapshot(), t.A.Snapshot())}) {
        ASSERT_EQ(merged.Sites.size(), 1u);
        EXPECT_EQ(merged.Sites[0].WebSite, "My bank");
        EXPECT_EQ(merged.Sites[0].UserPassword, "pw1");
    }
}

TEST(SnapshotMerge, TheSameFieldChangedApartIsListedAndKeptInTheHistory)
{
    TwoComputers t;
    t.A.Db->OverwriteSite(
        {"Bank", "https://bank.example", "me", "mine", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    t.Now += 1000;
    t.B.Db->OverwriteSite({"Bank", "https://bank.example", "me", "theirs", "2026-12-01T10:00:00",
                           "EmptyData", 0, ""});
    const auto merged = t.Merged();
    ASSERT_EQ(merged.Sites.size(), 1u);
    EXPECT_EQ(merged.Sites[0].UserPassword, "theirs");
    const MergeSummary summary = Summarise(t.A.Snapshot(), merged);
    EXPECT_EQ(summary.ChangedApart, std::vector<wxString>{"Bank"});
    t.A.Db->Replace(merged);
    const auto history = t.A.Db->EarlierVersions("Bank");
    ASSERT_GE(history.size(), 2u);
    // Newest first: the value replaced apart, then the one this computer replaced itself.
    EXPECT_EQ(history[0].Value, "mine");
    EXPECT_TRUE(history[0].Apart);
    EXPECT_EQ(history[1].Value, "pw0");
    EXPECT_FALSE(history[1].Apart);
    // Taken in, it is seen: merging again lists nothing.
    EXPECT_TRUE(Summarise(t.A.Snapshot(), MergeSnapshots(t.A.Snapshot(), t.B.Snapshot()))
                    .ChangedApart.empty());
}

TEST(SnapshotMerge, NamesThatFoldAlikeWithOtherLoginIdsStayTwoSites)
{
    std::int64_t now = kStart;
    Computer a{0, &now, "a"};
    Computer b{0, &now, "b"};
    a.Db->InsertNewSite({"Mail", "", "ann", "x", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    now += 10;
    b.Db->InsertNewSite({"MAIL", "", "bob", "y", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    b.Db->InsertNewSite({"Shop", "", "bob", "z", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    now += 10;
    a.Db->InsertNewSite({"shop", "", "BOB", "w", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    for (const auto& merged :
         {MergeSnapshots(a.Snapshot(), b.Snapshot()), MergeSnapshots(b.Snapshot(), a.Snapshot())}) {
        ASSERT_EQ(merged.Sites.size(), 4u);
        EXPECT_EQ(merged.Sites[0].WebSite, "MAIL (bob)");
        EXPECT_EQ(merged.Sites[0].UserPassword, "y");
        EXPECT_EQ(merged.Sites[1].WebSite, "Mail");
        EXPECT_EQ(merged.Sites[1].UserPassword, "x");
        // Created apart, even for one account: both stay, for the user to choose.
        EXPECT_EQ(merged.Sites[2].WebSite, "Shop (bob)");
        EXPECT_EQ(merged.Sites[2].UserPassword, "z");
        EXPECT_EQ(merged.Sites[3].WebSite, "shop");
        EXPECT_EQ(merged.Sites[3].UserPassword, "w");
    }
}

TEST(SnapshotMerge, EachSettingIsMergedApart)
{
    TwoComputers t;
    t.A.Db->SetApplicationPassword("new password");
    t.Now += 1000;
    t.B.Db->SetParameter(WorkingDatabase::Parameter::FontSize, "14");
    const auto merged = t.Merged();
    EXPECT_EQ(merged.Parameters.ApplicationPassword, "new password");
    EXPECT_EQ(merged.Parameters.FontSize, "14");
}

TEST(SnapshotMerge, LoginIdsAreTheUnionLessLaterDeletions)
{
    DataFileSnapshot ours;
    DataFileSnapshot theirs;
    ours.LoginIds = {"a", "b"};
    ours.LoginIdMoments = {"2026-12-01T09:00:00.000Z", "2026-12-01T09:00:00.000Z"};
    theirs.LoginIds = {"c"};
    theirs.LoginIdMoments = {"2026-12-01T09:00:00.000Z"};
    // "a" was deleted at 10:00, after it was added at 09:00, and goes. "b" was deleted at 08:00,
    // before it was added, and stays.
    theirs.LoginIdDeletions = {{"a", "2026-12-01T10:00:00.000Z", 0, ""},
                               {"b", "2026-12-01T08:00:00.000Z", 0, ""}};
    const auto merged = MergeSnapshots(ours, theirs);
    EXPECT_EQ(merged.LoginIds, (std::vector<wxString>{"b", "c"}));
}

}  // namespace

namespace {

// Failures the property tests found, shrunk by hand: each a pair of copies and
// what the merge of them, in both orders, must hold.
SiteRecord Stamped(const char* name, const char* id, const char* password, const char* moment,
                   const char* device)
{
    SiteRecord site{name,
                    "",
                    "me",
                    password,
                    "2026-12-01T10:00:00",
                    "EmptyData",
                    0,
                    wxString(device) + "=" + moment};
    site.Id = id;
    site.Stamps.fill({moment, device});
    return site;
}

Deletion RemovalOf(const SiteRecord& site, const char* moment)
{
    Deletion d{FoldName(site.WebSite), moment, 0, site.TimeStamp, site.Version};
    d.Id = site.Id;
    d.Content = {site};
    return d;
}

struct Found {
    const char* Name;
    DataFileSnapshot (*Ours)();
    DataFileSnapshot (*Theirs)();
    void (*Check)(const DataFileSnapshot& merged);
};

const Found kFound[] = {
    // A site kept by an edit made apart takes the removed copy's later name,
    // which another site holds: the two stay apart.
    {"KeptSiteTakesTheNameOfAnother",
     [] {
         DataFileSnapshot s;
         SiteRecord removed = Stamped("SHOP2", "x", "p", "2026-12-01T09:00:05.000Z", "a");
         s.SiteDeletions = {RemovalOf(removed, "2026-12-01T09:00:06.000Z")};
         s.Sites = {Stamped("Shop2", "y", "q", "2026-12-01T09:00:01.000Z", "a")};
         return s;
     },
     [] {
         DataFileSnapshot s;
         SiteRecord edited = Stamped("bank", "x", "p", "2026-12-01T09:00:01.000Z", "b");
         edited.StampOf(SiteField::Password) = {"2026-12-01T09:00:07.000Z", "b"};
         edited.UserPassword = "later";
         edited.Version = "b=2026-12-01T09:00:07.000Z";
         s.Sites = {edited};
         return s;
     },
     [](const DataFileSnapshot& merged) {
         ASSERT_EQ(merged.Sites.size(), 2u);
         EXPECT_NE(FoldName(merged.Sites[0].WebSite), FoldName(merged.Sites[1].WebSite));
     }},
    // One site removed under two names on two computers: what both removals
    // kept is one, with the rename one of them had seen.
    {"RemovedUnderTwoNames",
     [] {
         DataFileSnapshot s;
         SiteRecord renamed = Stamped("Bank2", "x", "p", "2026-12-01T09:00:01.000Z", "a");
         renamed.StampOf(SiteField::Name) = {"2026-12-01T09:00:02.000Z", "a"};
         s.SiteDeletions = {RemovalOf(renamed, "2026-12-01T09:00:03.000Z")};
         return s;
     },
     [] {
         DataFileSnapshot s;
         SiteRecord site = Stamped("Bank", "x", "p", "2026-12-01T09:00:01.000Z", "a");
         s.SiteDeletions = {RemovalOf(site, "2026-12-01T09:00:09.000Z")};
         return s;
     },
     [](const DataFileSnapshot& merged) {
         EXPECT_TRUE(merged.Sites.empty());
         ASSERT_EQ(merged.SiteDeletions.size(), 2u);
         for (const auto& d : merged.SiteDeletions) {
             ASSERT_EQ(d.Content.size(), 1u);
             EXPECT_EQ(d.Content[0].WebSite, "Bank2");
         }
     }},
    // Removed here after an edit was seen; the same edit there is no change
    // made apart: the site stays removed, its count kept.
    {"ARemovalThatSawTheEditStands",
     [] {
         DataFileSnapshot s;
         SiteRecord site = Stamped("Bank", "x", "p", "2026-12-01T09:00:01.000Z", "a");
         site.AccessCount = 4;
         s.SiteDeletions = {RemovalOf(site, "2026-12-01T09:00:02.000Z")};
         return s;
     },
     [] {
         DataFileSnapshot s;
         s.Sites = {Stamped("Bank", "x", "p", "2026-12-01T09:00:01.000Z", "a")};
         s.Sites[0].AccessCount = 7;
         return s;
     },
     [](const DataFileSnapshot& merged) {
         EXPECT_TRUE(merged.Sites.empty());
         ASSERT_EQ(merged.SiteDeletions.size(), 1u);
         EXPECT_EQ(merged.SiteDeletions[0].AccessCount, 7);
     }},
};

class FoundByTheProperty : public testing::TestWithParam<Found> {};

TEST_P(FoundByTheProperty, HoldsInBothOrders)
{
    const DataFileSnapshot ours = GetParam().Ours();
    const DataFileSnapshot theirs = GetParam().Theirs();
    GetParam().Check(MergeSnapshots(ours, theirs));
    GetParam().Check(MergeSnapshots(theirs, ours));
}

INSTANTIATE_TEST_SUITE_P(Table, FoundByTheProperty, testing::ValuesIn(kFound),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
