// The merge of two copies of the data: a property over thousands of
// generated histories on several computers, and the cases that matter most.
#include "SnapshotMerge.h"

#include "NameFolding.h"
#include "WorkingDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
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

// What a person did last to a site, as far as the merge can know: the latest
// change or removal of its name.
struct Event {
    wxString Moment;
    bool Removal = false;
    SiteRecord Content;
};

// Drops the lines a merge adds for replaced passwords, so texts can be compared by what the user
// wrote. When nothing else is left it gives "EmptyData", the same as a site without notes.
wxString WithoutNotes(const wxString& text)
{
    wxString kept;
    // The null escape character turns off wxSplit's backslash handling, which would otherwise
    // alter text that contains backslashes.
    for (const auto& line : wxSplit(text, '\n', '\0')) {
        if (!line.StartsWith(ReplacedPasswordLine)) {
            kept << (kept.empty() ? "" : "\n") << line;
        }
    }
    return kept.empty() ? wxString("EmptyData") : kept;
}

// Whether a comes after b, by the same rules the merge has to follow, since the property test
// expects the winner's content in the merged copy. The last comparison has no meaning in time; it
// only makes the choice between equal moments independent of order.
bool LaterEvent(const Event& a, const Event& b)
{
    if (a.Moment != b.Moment) {
        // Moments are text of fixed width with the largest unit first, so comparing them as text
        // compares them in time.
        return a.Moment > b.Moment;
    }
    if (a.Removal != b.Removal) {
        return a.Removal;  // a removal at the same moment as a change wins
    }
    return std::tie(a.Content.WebSite, a.Content.SiteUrl, a.Content.UserId, a.Content.UserPassword,
                    a.Content.AdditionalData) > std::tie(b.Content.WebSite, b.Content.SiteUrl,
                                                         b.Content.UserId, b.Content.UserPassword,
                                                         b.Content.AdditionalData);
}

// Plays a random history on several computers and notes, apart from any merge, what should survive
// for each site name. The seed decides everything, so a failing seed can be run again. It must not
// be copied or moved, because the computers' clocks point at its Now.
class History {
public:
    explicit History(unsigned seed) : Random(seed)
    {
        // Three to five computers; the test of associativity needs at least three.
        const int count = 3 + static_cast<int>(Random() % 3);
        for (int i = 0; i < count; ++i) {
            // From one hour behind to one hour ahead, in milliseconds. A run of 60 steps lasts
            // under five minutes, so the clocks can differ by far more than the time between
            // changes.
            const std::int64_t skew = static_cast<std::int64_t>(Random() % 7200001) - 3600000;
            Computers.emplace_back(skew, &Now, wxString::Format("d%d", i));
        }
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // A step takes 0 to 4999 ms; zero is possible, so two steps can fall on the same
            // instant.
            Now += static_cast<std::int64_t>(Random() % 5000);
            Computer& c = Pick();
            // Out of nine draws, two change a site and two merge, with one for each of the other
            // actions, so copies both drift apart and meet during the run.
            switch (Random() % 9) {
                case 0:
                case 1:
                    Change(c);
                    break;
                case 2:
                    Use(c);
                    break;
                case 3:
                    Remove(c);
                    break;
                case 4:
                    Rename(c);
                    break;
                case 5:
                    c.Db->SetApplicationPassword(
                        wxString::Format("app%u", static_cast<unsigned>(Random() % 4)));
                    break;
                case 6:
                    LoginIds(c);
                    break;
                default:
                    // May pick the same computer, which then merges with its own copy; that must
                    // change nothing.
                    c.Take(Pick().Snapshot());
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
    // The expected outcome, filled by Note and compared with the settled copies. Only sites are
    // followed here; login ids and the application password are checked just for being equal on
    // all computers.
    std::map<wxString, Event> Last;  // by folded name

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

    // Must be called right after the database change it records, since it takes the moment from
    // that computer's latest change. For a change, the site must exist under this name, as it is
    // read back and dereferenced.
    void Note(Computer& c, const wxString& name, bool removal)
    {
        Event e;
        e.Removal = removal;
        e.Moment = c.Db->Changes().Latest();
        if (!removal) {
            e.Content = *c.Db->ReadSite(name);
        }
        // Creates an empty Event for a name not met before; its empty Moment tells the first event
        // from a later one.
        Event& last = Last[FoldName(name)];
        if (last.Moment.empty() || LaterEvent(e, last)) {
            last = e;
        }
    }

    // Writes a site under a random name, over the stored one if the name exists in any case.
    // Passwords come from 1000 values, so two computers seldom choose the same one, while
    // addresses and users often coincide.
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
                // Keeps the stored spelling: choosing "bank" where "Bank" exists overwrites "Bank"
                // instead of adding a second site.
                site.WebSite = s.WebSite;
                exists = true;
            }
        }
        if (exists) {
            c.Db->OverwriteSite(site);
        } else {
            c.Db->InsertNewSite(site);
        }
        Note(c, site.WebSite, false);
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
            Note(c, site->WebSite, true);
        }
    }

    // Counts as a removal of the old name and a change of the new one, so each key gets its own
    // event.
    void Rename(Computer& c)
    {
        const auto site = Existing(c);
        if (!site) {
            return;
        }
        SiteRecord renamed = *site;
        // The suffix gives names such as "Bank2", which Change never picks.
        renamed.WebSite = Name() + "2";
        for (const auto& s : c.Db->SitesForSaving()) {
            // Also catches a site renamed to its own name. Old and new keys thus differ; with one
            // key for both, the removal would win over the change at the same moment.
            if (FoldName(s.WebSite) == FoldName(renamed.WebSite)) {
                return;  // the dialog refuses a name that is taken
            }
        }
        c.Db->ModifyAndRenameSite(site->WebSite, renamed);
        Note(c, site->WebSite, true);
        Note(c, renamed.WebSite, false);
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

// Turns a snapshot into text, so that one comparison covers many fields and a failure prints both
// sides. Versions and use counts are included; SiteUrl, UserId and the deletions are not, so they
// don't show in comparisons made through it.
std::string Describe(const DataFileSnapshot& s, bool withNotes = true)
{
    std::string text = std::string(s.Parameters.ApplicationPassword.utf8_str()) + "|";
    for (const auto& id : s.LoginIds) {
        text += std::string(id.utf8_str()) + ",";
    }
    for (const auto& site : s.Sites) {
        text +=
            "\n" + std::string(site.WebSite.utf8_str()) + " " +
            std::string(site.UserPassword.utf8_str()) + " " +
            std::string(
                (withNotes ? site.AdditionalData : WithoutNotes(site.AdditionalData)).utf8_str()) +
            " " + std::to_string(site.AccessCount) + " " + std::string(site.Version.utf8_str());
    }
    return text;
}

TEST(SnapshotMergeProperty, CopiesConvergeAndKeepEachSitesLastChange)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        History history(seed);
        history.Run(60);
        history.Settle();

        // The copies are first shown to be equal, so checking one of them against the history
        // covers them all.
        const DataFileSnapshot first = history.Computers.front().Snapshot();
        for (const auto& c : history.Computers) {
            ASSERT_EQ(Describe(c.Snapshot()), Describe(first));
        }
        std::map<wxString, const SiteRecord*> kept;
        for (const auto& site : first.Sites) {
            // Points into first.Sites, which stays unchanged for as long as the map is used.
            kept[FoldName(site.WebSite)] = &site;
        }
        for (const auto& [key, last] : history.Last) {
            SCOPED_TRACE(std::string(key.utf8_str()));
            const auto found = kept.find(key);
            if (last.Removal) {
                // A name whose last event is a removal must be absent, even if some copies still
                // held the site before settling.
                ASSERT_EQ(found, kept.end());
                continue;
            }
            ASSERT_NE(found, kept.end());
            const SiteRecord& site = *found->second;
            EXPECT_EQ(site.WebSite, last.Content.WebSite);
            EXPECT_EQ(site.UserPassword, last.Content.UserPassword);
            EXPECT_EQ(site.SiteUrl, last.Content.SiteUrl);
            // Notes are stripped from both sides because a merge may add a line for a password
            // that lost, which the recorded content cannot know.
            EXPECT_EQ(WithoutNotes(site.AdditionalData), WithoutNotes(last.Content.AdditionalData));
        }
        if (HasFailure()) {
            return;  // one seed's failure says it all
        }
    }
}

TEST(SnapshotMergeProperty, IsCommutativeAssociativeAndIdempotent)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        History history(seed);
        // No Settle here: the copies have to differ for the order of merging to matter.
        history.Run(40);
        const auto a = history.Computers[0].Snapshot();
        const auto b = history.Computers[1].Snapshot();
        const auto c = history.Computers[2].Snapshot();
        ASSERT_EQ(Describe(MergeSnapshots(a, b)), Describe(MergeSnapshots(b, a)));
        // All but the notes of replaced passwords: a password one computer had
        // already replaced may be noted when another order meets it first; such a
        // note is one too many, never one too few, and copies still converge.
        ASSERT_EQ(Describe(MergeSnapshots(MergeSnapshots(a, b), c), false),
                  Describe(MergeSnapshots(a, MergeSnapshots(b, c)), false));
        // A copy as a merge leaves it is merged with itself, or with what it took in, for nothing.
        const auto ab = MergeSnapshots(a, b);
        ASSERT_EQ(Describe(MergeSnapshots(ab, ab)), Describe(ab));
        ASSERT_EQ(Describe(MergeSnapshots(ab, a)), Describe(ab));
    }
}

// The cases people meet, one computer's copy against another's.
struct Case {
    const char* Name;
    std::vector<SiteRecord> Ours;
    std::vector<SiteRecord> Theirs;
    std::vector<Deletion> TheirDeletions;
    // Deciding null here is separate from an empty password, which would still expect the site to
    // be there.
    const char* Password;  // of Bank after the merge; nullptr: Bank is gone
    bool Noted;            // the losing password is kept in the additional data
};

// The cases vary only the password, version, use count and stamp; everything else is equal, so
// nothing else can decide the merge.
SiteRecord Bank(const char* password, const char* version, long uses = 0,
                const char* stamp = "2026-12-01T10:00:00")
{
    return {"Bank", "https://bank.example", "me", password, stamp, "EmptyData", uses, version};
}

// A version lists the moment of the last change per computer. In the third case the winner's own
// moment, 09:00, is earlier than the other's 10:00, but its version contains that 10:00 entry: it
// was made with the other change known, so it wins without a note. In the second neither version
// contains the other, so the later moment wins and the losing password is noted.
const Case kCases[] = {
    // Changed here at 10:00; there only selected at 11:00, which moved its stamp alone.
    {"UseNeverBeatsChange",
     {Bank("new", "-=2026-12-01T08:00:00.000Z a=2026-12-01T10:00:00.000Z", 1)},
     {Bank("old", "-=2026-12-01T08:00:00.000Z", 5, "2026-12-01T11:00:00")},
     {},
     "new",
     false},
    {"ChangedApartTheLaterWinsAndTheOtherIsKept",
     {Bank("ours", "a=2026-12-01T10:00:00.000Z")},
     {Bank("theirs", "b=2026-12-01T11:00:00.000Z")},
     {},
     "theirs",
     true},
    {"AChangeMadeAfterSeeingTheOtherWinsSilently",
     {Bank("first", "a=2026-12-01T10:00:00.000Z")},
     {Bank("second", "a=2026-12-01T10:00:00.000Z b=2026-12-01T09:00:00.000Z")},
     {},
     "second",
     false},
    {"ALaterDeletionRemoves",
     {Bank("pw", "a=2026-12-01T10:00:00.000Z")},
     {},
     {{"bank", "2026-12-01T11:00:00.000Z", 0, ""}},
     nullptr,
     false},
    {"AnEarlierDeletionLosesToALaterChange",
     {Bank("pw", "a=2026-12-01T12:00:00.000Z")},
     {},
     {{"bank", "2026-12-01T11:00:00.000Z", 0, ""}},
     "pw",
     false},
    {"ASiteOnlyOneSideHasIsKept", {}, {Bank("pw", "b=2026-12-01T09:00:00.000Z")}, {}, "pw", false},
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
    // Merges both ways round, since the result must not depend on whose copy is called ours.
    for (const auto& merged : {MergeSnapshots(ours, theirs), MergeSnapshots(theirs, ours)}) {
        if (c.Password == nullptr) {
            EXPECT_TRUE(merged.Sites.empty());
            continue;
        }
        ASSERT_EQ(merged.Sites.size(), 1u);
        EXPECT_EQ(merged.Sites[0].UserPassword, c.Password);
        const bool noted = merged.Sites[0].AdditionalData.Contains(ReplacedPasswordLine);
        EXPECT_EQ(noted, c.Noted);
        if (c.Noted) {
            // The note ends with the losing password, so a new case that expects a note must use
            // "ours" as the one that loses.
            EXPECT_TRUE(merged.Sites[0].AdditionalData.EndsWith(": ours"));
        }
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MergeCase, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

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
