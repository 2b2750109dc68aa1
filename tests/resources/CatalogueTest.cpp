// The French catalogue holds every text the sources translate, translated and
// with the same placeholders as the English.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One text with its translations. Entries of the template and of the catalogue have the same form
// and are matched through Key().
struct PoEntry {
    std::string Context;
    std::string Id;
    std::string PluralId;
    std::vector<std::string> Translations;  // msgstr, or msgstr[0], msgstr[1], ...
    bool Fuzzy = false;

    // Joins context and text with the character gettext uses for this, so the same English in two
    // contexts makes two entries. Without a context the text alone is the key.
    std::string Key() const { return Context.empty() ? Id : Context + '\x04' + Id; }
    // Every plural form needs text. An entry without any msgstr is tested for separately, because
    // none_of is true for an empty range.
    bool Translated() const
    {
        return !Translations.empty() &&
               std::none_of(Translations.begin(), Translations.end(),
                            [](const std::string& t) { return t.empty(); });
    }
};

// Returns what stands between the first and the last quote, so a keyword in front does no harm.
// The line must have its quotes. A backslash before n or t gives a newline or a tab, and before
// any other character it gives that character.
std::string Unquote(const std::string& line)
{
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    std::string text;
    for (auto i = first + 1; i < last; ++i) {
        if (line[i] == '\\' && i + 1 < last) {
            const char c = line[++i];
            text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            text += line[i];
        }
    }
    return text;
}

// Reads a PO or POT text; the header and obsolete entries are left out.
std::vector<PoEntry> ParsePo(std::istream& in)
{
    std::vector<PoEntry> entries;
    PoEntry entry;
    // Points to the string that a following line of quoted text continues. Adding a translation
    // may move the earlier ones in memory, so the pointer is set again after each one.
    std::string* target = nullptr;
    bool started = false;
    // Closes the current entry and clears everything for the next, the fuzzy mark included. The
    // header has an empty msgid and is therefore not stored.
    auto finish = [&] {
        if (started && !entry.Id.empty()) {
            entries.push_back(entry);
        }
        entry = PoEntry{};
        target = nullptr;
        started = false;
    };
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#~", 0) == 0) {
            continue;
        }
        if (line.rfind("#,", 0) == 0) {
            // Flags stand before the entry they belong to. If no blank line came between, the open
            // entry is closed first, or it would take over the mark of the next one.
            if (started) {
                finish();
            }
            entry.Fuzzy = entry.Fuzzy || line.find("fuzzy") != std::string::npos;
        } else if (line.rfind("msgctxt", 0) == 0) {
            if (started) {
                finish();
            }
            started = true;
            entry.Context = Unquote(line);
            target = &entry.Context;
        } else if (line.rfind("msgid_plural", 0) == 0) {
            // This branch has to stand before the one for msgid, because a plural line begins with
            // the same letters.
            entry.PluralId = Unquote(line);
            target = &entry.PluralId;
        } else if (line.rfind("msgid", 0) == 0) {
            // After a msgctxt the entry goes on; otherwise a msgid starts one.
            if (started && !(entry.Id.empty() && entry.Translations.empty())) {
                // An entry with only a context so far is not closed. A header followed directly by
                // the next msgid is, as it has a translation even though its text is empty.
                finish();
            }
            started = true;
            entry.Id = Unquote(line);
            target = &entry.Id;
        } else if (line.rfind("msgstr", 0) == 0) {
            // The forms are taken in the order of the file; the number in the brackets is not
            // read.
            entry.Translations.push_back(Unquote(line));
            target = &entry.Translations.back();
        } else if (!line.empty() && line[0] == '"' && target) {
            *target += Unquote(line);
        } else if (line.empty()) {
            finish();
        }
    }
    // The last entry may end with the file instead of a blank line.
    finish();
    return entries;
}

std::vector<PoEntry> ParsePoText(const std::string& text)
{
    std::istringstream in(text);
    return ParsePo(in);
}

// The placeholders the program fills in: "*", "%s", "%d", "%ld", in order.
std::vector<std::string> Placeholders(const std::string& text)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*') {
            found.emplace_back("*");
        } else if (text.compare(i, 3, "%ld") == 0) {
            found.emplace_back("%ld");
            i += 2;
        } else if (text.compare(i, 2, "%s") == 0 || text.compare(i, 2, "%d") == 0) {
            found.push_back(text.substr(i, 2));
            ++i;
        } else if (text.compare(i, 2, "%%") == 0) {
            // Both signs are passed over, so the second cannot begin a placeholder: "%%d" holds
            // none.
            ++i;
        }
    }
    // Sorting lets a translation put its placeholders in another order, while their kinds and
    // numbers must agree.
    std::sort(found.begin(), found.end());
    return found;
}

// Undoes Unquote for newlines, quotes and backslashes. A tab is written as it is.
std::string Quote(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Writes an entry with empty translations, ready to be pasted into the catalogue. One with a
// plural gets two empty forms.
std::string AsPo(const PoEntry& e)
{
    std::string text;
    if (!e.Context.empty()) {
        text += "msgctxt " + Quote(e.Context) + "\n";
    }
    text += "msgid " + Quote(e.Id) + "\n";
    if (!e.PluralId.empty()) {
        text += "msgid_plural " + Quote(e.PluralId) + "\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n";
    } else {
        text += "msgstr \"\"\n";
    }
    return text;
}

// The first three lists hold entries of the template, and a text is in one of them at most.
// Placeholder mismatches are collected separately and can concern a text that is also in a list.
struct CatalogueReport {
    std::vector<PoEntry> Missing;
    std::vector<PoEntry> Untranslated;
    std::vector<PoEntry> Fuzzy;
    std::vector<std::string> PlaceholderMismatches;

    bool Clean() const
    {
        return Missing.empty() && Untranslated.empty() && Fuzzy.empty() &&
               PlaceholderMismatches.empty();
    }

    std::string Describe() const
    {
        std::string text;
        // A group without entries gets no title, so a clean report gives an empty text.
        auto list = [&](const char* title, const std::vector<PoEntry>& entries) {
            if (entries.empty()) {
                return;
            }
            text += std::string(title) + "\n\n";
            for (const PoEntry& e : entries) {
                text += AsPo(e) + "\n";
            }
        };
        list("Texts missing from resources/fr_FR.po (add them, translated):", Missing);
        list("Texts left untranslated in resources/fr_FR.po:", Untranslated);
        list("Texts marked fuzzy in resources/fr_FR.po (check, then remove the mark):", Fuzzy);
        for (const std::string& m : PlaceholderMismatches) {
            text += m + "\n";
        }
        return text;
    }
};

CatalogueReport CheckCatalogue(const std::vector<PoEntry>& extracted,
                               const std::vector<PoEntry>& catalogue)
{
    // The map points into catalogue, which must not change while it is in use. If a key occurs
    // twice, the later entry counts.
    std::map<std::string, const PoEntry*> byKey;
    for (const PoEntry& e : catalogue) {
        byKey[e.Key()] = &e;
    }
    CatalogueReport report;
    for (const PoEntry& wanted : extracted) {
        const auto found = byKey.find(wanted.Key());
        if (found == byKey.end()) {
            report.Missing.push_back(wanted);
        } else if (!found->second->Translated()) {
            // This is asked before the fuzzy mark, so a fuzzy entry without a translation counts
            // as untranslated.
            report.Untranslated.push_back(wanted);
        } else if (found->second->Fuzzy) {
            report.Fuzzy.push_back(wanted);
        }
    }
    // This goes through the whole catalogue, so entries the template does not have are checked
    // too.
    for (const PoEntry& e : catalogue) {
        for (std::size_t i = 0; i < e.Translations.size(); ++i) {
            // The first form is compared with the singular and later ones with the plural. Empty
            // translations are passed over here, since they are no mismatch.
            const std::string& english = i > 0 && !e.PluralId.empty() ? e.PluralId : e.Id;
            if (!e.Translations[i].empty() &&
                Placeholders(english) != Placeholders(e.Translations[i])) {
                report.PlaceholderMismatches.push_back("Placeholders differ: " + Quote(e.Id) +
                                                       " -> " + Quote(e.Translations[i]));
            }
        }
    }
    return report;
}

std::vector<PoEntry> ParseFile(const char* path)
{
    std::ifstream in(path);
    // A file that cannot be opened fails the test but does not stop it here, as a function that
    // returns a value cannot use ASSERT. It then gives no entries.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return ParsePo(in);
}

// Six entries remain without the header and the obsolete one. Among them are a fuzzy text, one
// that lost its "*", one without a translation, one in a context and split over lines, and a
// plural whose second form lost its "%d".
const char* const Sample = R"(# header
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "Add"
msgstr "Ajouter"

#, fuzzy
msgid "Quit"
msgstr "Quitter"

msgid "Remove site '*'"
msgstr "Supprimer le site"

#, c-format
msgid "%ld seconds"
msgstr ""

msgctxt "menu"
msgid ""
"Two\n"
"lines"
msgstr "Deux\nlignes"

msgid "%d site"
msgid_plural "%d sites"
msgstr[0] "%d site"
msgstr[1] "sites"

#~ msgid "Old"
#~ msgstr "Ancien"
)";

// "Help" is new here, while the two texts with wrong placeholders are absent. "Two\nlines" stands
// on one line and must still match the entry that is split in the sample.
const char* const SampleTemplate = R"(msgid "Add"
msgstr ""

msgid "Quit"
msgstr ""

#, c-format
msgid "%ld seconds"
msgstr ""

msgctxt "menu"
msgid "Two\nlines"
msgstr ""

msgid "Help"
msgstr ""
)";

}  // namespace

TEST(CatalogueCheck, ReadsEntriesWithContextPluralsAndFlags)
{
    const auto entries = ParsePoText(Sample);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[1].Id, "Quit");
    EXPECT_TRUE(entries[1].Fuzzy);
    EXPECT_FALSE(entries[0].Fuzzy);
    EXPECT_FALSE(entries[3].Translated());
    EXPECT_EQ(entries[4].Context, "menu");
    EXPECT_EQ(entries[4].Id, "Two\nlines");
    EXPECT_EQ(entries[5].PluralId, "%d sites");
    EXPECT_EQ(entries[5].Translations.size(), 2u);
}

TEST(CatalogueCheck, FindsMissingUntranslatedFuzzyAndPlaceholderFaults)
{
    // Matching goes by key, so the order of the two texts does not matter.
    const CatalogueReport report = CheckCatalogue(ParsePoText(SampleTemplate), ParsePoText(Sample));
    ASSERT_EQ(report.Missing.size(), 1u);
    EXPECT_EQ(report.Missing[0].Id, "Help");
    ASSERT_EQ(report.Untranslated.size(), 1u);
    EXPECT_EQ(report.Untranslated[0].Id, "%ld seconds");
    ASSERT_EQ(report.Fuzzy.size(), 1u);
    EXPECT_EQ(report.Fuzzy[0].Id, "Quit");
    // The dropped "*" and the plural form that lost its "%d".
    EXPECT_EQ(report.PlaceholderMismatches.size(), 2u);
    EXPECT_NE(report.Describe().find("msgid \"Help\"\nmsgstr \"\""), std::string::npos);
}

TEST(CatalogueCheck, PlaceholdersCountedByKind)
{
    // The result is in character order, where "%" comes before "*". The doubled sign after 100
    // gives nothing.
    EXPECT_EQ(Placeholders("'*' in %s, %ld of %d (100%%)"),
              (std::vector<std::string>{"%d", "%ld", "%s", "*"}));
    // The two take arguments of different size, so one cannot stand in for the other.
    EXPECT_NE(Placeholders("%ld"), Placeholders("%d"));
}

TEST(Catalogue, FrenchHoldsEveryTextOfTheSources)
{
    const auto extracted = ParseFile(CLAVORIUM_TEXTS_TEMPLATE);
    // An empty template would report nothing missing and let the test pass, so it stops here
    // unless more than fifty texts were read.
    ASSERT_GT(extracted.size(), 50u) << "the template extracted from the sources looks empty";
    const CatalogueReport report = CheckCatalogue(extracted, ParseFile(CLAVORIUM_FRENCH_CATALOGUE));
    // On failure the report prints the missing texts in the form of the catalogue, so they can be
    // added from the test's output.
    EXPECT_TRUE(report.Clean()) << report.Describe();
}
