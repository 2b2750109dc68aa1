/*
 * Checks the text handling behind the update check, without a window or a server. It follows the
 * announcement's body from bytes to text, then to a version that is compared, validated and put
 * into addresses and labels, and to the news section shown in the question. Named cases in tables
 * feed the parameterised tests. The last group installs a translation catalogue built in memory,
 * which is global to the process and so has to be taken away after each test.
 */
#include "VersionCheck.h"

#include <wx/arrstr.h>
#include <wx/translation.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Works for any case type with a Name. GoogleTest accepts letters, digits and underscores in these
// names and wants them unique within a suite.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.Name;
}

struct Comparison {
    const char* Name;
    // The version without its dot, so 1.634 is written "1634".
    const char* CurrentKey;
    const char* Latest;
    bool Newer;
};

class VersionOrder : public ::testing::TestWithParam<Comparison> {};

// Characters are compared from the left. "999" beats "1634" at the first one, "16340" is newer
// because it goes on after an equal start, and "163" is older because it ends too soon. An empty
// text is never newer.
TEST_P(VersionOrder, IsTextOrder)
{
    EXPECT_EQ(IsNewerVersion(GetParam().CurrentKey, GetParam().Latest), GetParam().Newer);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionOrder,
                         ::testing::Values(Comparison{"NextMinor", "1634", "1635", true},
                                           Comparison{"Same", "1634", "1634", false},
                                           Comparison{"Older", "1634", "1633", false},
                                           Comparison{"ShorterButGreaterText", "1634", "999", true},
                                           Comparison{"LongerWithSameStart", "1634", "16340", true},
                                           Comparison{"PrefixOfCurrent", "1634", "163", false},
                                           Comparison{"NextMajor", "1634", "2000", true},
                                           Comparison{"Empty", "1634", "", false}),
                         CaseName<Comparison>);

struct Parsing {
    const char* Name;
    const char* Body;
    const char* Latest;
};

class LatestVersionLine : public ::testing::TestWithParam<Parsing> {};

// The version runs from the first equals sign in the whole body to the next line feed, so "a=b=c"
// gives "b=c". Without an equals sign it starts at the beginning. A carriage return is kept, and
// IsUsableVersion then refuses the text.
TEST_P(LatestVersionLine, IsReadAfterTheEqualsSign)
{
    EXPECT_EQ(ParseLatestVersion(wxString::FromUTF8(GetParam().Body)),
              wxString::FromUTF8(GetParam().Latest));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, LatestVersionLine,
    ::testing::Values(Parsing{"KeyAndLineFeed", "LatestVersion=1635\nWhat's new\n", "1635"},
                      Parsing{"NoLineFeed", "LatestVersion=1635", "1635"},
                      Parsing{"NoEqualsSign", "1635\nWhat's new", "1635"},
                      Parsing{"CarriageReturnKept", "LatestVersion=1635\r\nWhat", "1635\r"},
                      Parsing{"FirstEqualsSign", "a=b=c\nd=e", "b=c"},
                      Parsing{"EqualsOnALaterLine", "title\nLatestVersion=1635\n", "1635"},
                      Parsing{"Empty", "", ""}),
    CaseName<Parsing>);

struct Usability {
    const char* Name;
    const char* Latest;
    bool Usable;
};

class VersionText : public ::testing::TestWithParam<Usability> {};

// The text becomes part of the archive's address, where "../../x" or "1635?a" would lead somewhere
// else. Length counts as well: three and four digits pass, while one digit and seventeen do not.
TEST_P(VersionText, MayBecomeAnAddressOnlyWhenDigits)
{
    EXPECT_EQ(IsUsableVersion(GetParam().Latest), GetParam().Usable);
}

INSTANTIATE_TEST_SUITE_P(Texts, VersionText,
                         ::testing::Values(Usability{"Digits", "1635", true},
                                           Usability{"ThreeDigits", "999", true},
                                           Usability{"OneDigit", "2", false},
                                           Usability{"CarriageReturn", "1635\r", false},
                                           Usability{"PathClimb", "../../x", false},
                                           Usability{"Query", "1635?a", false},
                                           Usability{"TooLong", "12345678901234567", false},
                                           Usability{"Empty", "", false}),
                         CaseName<Usability>);

TEST(VersionCheck, AddressesAndLabels)
{
    // The dot goes after the first digit whatever the length.
    EXPECT_EQ(VersionLabel("1635"), "1.635");
    EXPECT_EQ(VersionLabel("999"), "9.99");
    EXPECT_EQ(LatestVersionUrl("updates.example.org", "Clavorium"),
              "https://updates.example.org/Clavorium/ClavoriumLatestVersion");
    // The host may carry a port, and the extension is passed with its dot.
    EXPECT_EQ(ArchiveUrl("127.0.0.1:8443", "Clavorium", "1635", ".zip"),
              "https://127.0.0.1:8443/Clavorium/Clavorium1635.zip");
}

TEST(VersionCheck, BodyIsUtf8OrTheLocalCodePage)
{
    EXPECT_EQ(DecodeLatestVersionBody("V=1635\nQuoi de neuf \xC3\xA0 l'\xC3\xA9t\xC3\xA9"),
              wxString::FromUTF8("V=1635\nQuoi de neuf à l'été"));
    // Not UTF-8: still read, nothing lost.
    const wxString latin = DecodeLatestVersionBody("V=1635\n\xE9t\xE9");
    // Six characters for "V=1635", one line feed and three for the last word make 10, so no byte
    // was dropped. What the accented letters turn into depends on the local code page, so they are
    // not compared.
    EXPECT_EQ(latin.length(), 10u);
    EXPECT_EQ(ParseLatestVersion(latin), "1635");
    EXPECT_EQ(DecodeLatestVersionBody(""), "");
}

TEST(VersionCheck, LongWhatIsNewIsCut)
{
    wxString body = "LatestVersion=1635\nWhat's new:\n";
    for (int i = 0; i < 100; ++i) {
        body += wxString::Format("- change %d\n", i);
    }
    const wxString text = CutWhatIsNew(body, "What");
    // The text has no line feed at its end, so there is one line more than there are line feeds.
    EXPECT_EQ(text.Freq('\n') + 1, MaxWhatIsNewLines);
    // The title takes the first line and the changes count from 0. With a limit of 10, for
    // example, the last line kept would be change 8.
    EXPECT_TRUE(text.EndsWith(wxString::Format("- change %d", int(MaxWhatIsNewLines) - 2)));
}

TEST(VersionCheck, LongWhatIsNewLinesAreCutToTheCharacterLimit)
{
    // Few lines but very long ones, so the limit on characters does the cutting, in the middle of
    // a line.
    const wxString section = "What's new:\n" + wxString('x', 50000) + "\n" + wxString('y', 10);
    const wxString text = CutWhatIsNew("LatestVersion=1635\n" + section, "What");
    EXPECT_EQ(text.length(), MaxWhatIsNewCharacters);
    EXPECT_EQ(text, section.Left(MaxWhatIsNewCharacters));
    // A short section is whole.
    EXPECT_EQ(CutWhatIsNew("LatestVersion=1635\nWhat's new:\n- one\n", "What"),
              "What's new:\n- one");
}

// The current version comes ready with its dot, while the new one is turned from "1635" into
// 1.635. The news holds placeholders of its own and must come out unchanged, so it must not be
// searched for them after it is put in.
TEST(VersionCheck, QuestionFillsTheTemplate)
{
    EXPECT_EQ(NewVersionQuestion(
                  "You are using version c*urrent of a*pp. Version n*ew is available\n\nWhatIsNew",
                  "Clavorium", "1.634", "1635", "What's new: a*pp c*urrent"),
              "You are using version 1.634 of Clavorium. Version 1.635 is available\n\n"
              "What's new: a*pp c*urrent");
}

const char* const TwoLanguages =
    "LatestVersion=1635\n"
    "What's new in 1.635:\n"
    "- Faster start.\n"
    "\n"
    "Quoi de neuf dans la 1.635 :\n"
    "- D\xC3\xA9marrage plus rapide.\n";

struct Cutting {
    const char* Name;
    const char* Body;
    // The word a section's first line must begin with.
    const char* Marker;
    const char* Expected;
};

class WhatIsNew : public ::testing::TestWithParam<Cutting> {};

// A section starts at a line beginning with the marker and ends before the next blank line,
// without its last line end. An empty or unknown marker falls back to the English section. A
// marker inside a line does not count, and with no section at all the result is empty.
TEST_P(WhatIsNew, IsTheReadersSection)
{
    EXPECT_EQ(CutWhatIsNew(wxString::FromUTF8(GetParam().Body), GetParam().Marker),
              wxString::FromUTF8(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, WhatIsNew,
    ::testing::Values(
        Cutting{"English", TwoLanguages, "What", "What's new in 1.635:\n- Faster start."},
        Cutting{"French", TwoLanguages, "Quoi",
                "Quoi de neuf dans la 1.635 :\n- D\xC3\xA9marrage plus rapide."},
        Cutting{"UntranslatedMarker", TwoLanguages, "", "What's new in 1.635:\n- Faster start."},
        Cutting{"NoSectionInTheLanguage", TwoLanguages, "Was",
                "What's new in 1.635:\n- Faster start."},
        Cutting{"WindowsLineEnds", "V=1635\r\nWhat's new:\r\n- a\r\n\r\nQuoi : b\r\n", "What",
                "What's new:\r\n- a"},
        Cutting{"MarkerInsideALine", "V=1635\nSo What's new:\n- a\n", "What", ""},
        Cutting{"NoneAtAll", "LatestVersion=1635\n", "What", ""}),
    CaseName<Cutting>);

// A .mo catalogue in memory holding "What" and its translation.
std::string Catalogue(const std::string& what)
{
    // The entry with the empty key carries the character set for the others. The format wants the
    // originals sorted, and the empty text comes before "What".
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"What", what}};
    const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
    // The header is seven words of 4 bytes. Each table takes 8 bytes per entry, a length and an
    // offset, so with two entries the tables start at 28 and 44 and the strings at 60.
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t at = translations + 8 * count;
    std::vector<std::uint32_t> header = {0x950412de, 0, count, originals, translations, 0, at};
    std::vector<std::uint32_t> table;
    std::string strings;
    // The first pass writes the originals, the second the translations. Both tables go into one
    // vector, so the second starts just where the header says.
    for (int side = 0; side < 2; ++side) {
        for (const auto& entry : entries) {
            const std::string& text = side == 0 ? entry.first : entry.second;
            // The length leaves out the closing zero byte, but the offset counts it: the empty key
            // lies at 60, "What" at 61 and the first translation at 66.
            table.push_back(static_cast<std::uint32_t>(text.size()));
            table.push_back(at);
            strings += text;
            strings += '\0';
            at += static_cast<std::uint32_t>(text.size()) + 1;
        }
    }
    std::string bytes;
    for (const std::uint32_t word : header) {
        // Words are written in the machine's own byte order; a reader recognises the order from
        // the first one.
        bytes.append(reinterpret_cast<const char*>(&word), 4);
    }
    for (const std::uint32_t word : table) {
        bytes.append(reinterpret_cast<const char*>(&word), 4);
    }
    return bytes + strings;
}

// Hands wxWidgets a catalogue from memory, so the tests need no .mo file on the disk.
class MemoryLoader : public wxTranslationsLoader {
public:
    MemoryLoader(wxString language, std::string catalogue)
        : Language(std::move(language)), Bytes(std::move(catalogue))
    {
    }
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override
    {
        // A request for a regional form such as "fr_FR" is also met by "fr". Null means that there
        // is no catalogue for the language.
        if (!language.StartsWith(Language)) {
            return nullptr;
        }
        // The buffer points into Bytes without owning it, so Bytes must stay alive and unchanged
        // while the catalogue is read.
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(Bytes.data(), Bytes.size()), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        wxArrayString languages;
        languages.Add(Language);
        return languages;
    }

private:
    wxString Language;
    std::string Bytes;
};

struct CatalogueCase {
    const char* Name;
    const char* Language;
    const char* TranslatedWhat;
    const char* FirstLine;
};

class WhatIsNewInCatalogue : public ::testing::TestWithParam<CatalogueCase> {
protected:
    // Set deletes the installed object, and the loader with it, so the next test starts without
    // this catalogue.
    void TearDown() override { wxTranslations::Set(nullptr); }
};

TEST_P(WhatIsNewInCatalogue, FollowsTheActiveCatalogue)
{
    // Nothing is deleted here: the translations object takes over the loader, and Set takes over
    // the translations object.
    auto* translations = new wxTranslations;
    translations->SetLoader(
        new MemoryLoader(GetParam().Language, Catalogue(GetParam().TranslatedWhat)));
    // The language must be set before AddCatalog, which loads the catalogue at once for the
    // language known by then.
    translations->SetLanguage(GetParam().Language);
    translations->AddCatalog("clavorium");
    wxTranslations::Set(translations);

    // Without a second argument the marker is the active translation of "What", so "Quoi" in the
    // catalogue picks the French section.
    const wxString text = CutWhatIsNew(wxString::FromUTF8(TwoLanguages));
    EXPECT_EQ(text.BeforeFirst('\n'), wxString::FromUTF8(GetParam().FirstLine));
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, WhatIsNewInCatalogue,
    ::testing::Values(CatalogueCase{"English", "en", "What", "What's new in 1.635:"},
                      CatalogueCase{"French", "fr", "Quoi", "Quoi de neuf dans la 1.635 :"}),
    CaseName<CatalogueCase>);

}  // namespace
