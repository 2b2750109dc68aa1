// The fuzzer's corpus replayed through the reader in the ordinary test run.
#include "ReaderFuzzing.h"
#include "TempFolder.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const std::map<wxString, DataFileVerdict> kVerdicts = {
    {"ok", DataFileVerdict::Ok},
    {"empty", DataFileVerdict::Empty},
    {"damaged", DataFileVerdict::Damaged},
    {"newer", DataFileVerdict::Newer},
};

TEST(FuzzCorpus, EveryFileIsClassifiedBothWaysAndSeedsAsNamed)
{
    wxArrayString files;
    // Without wxDIR_DIRS the search stays in the folder itself and does not enter subfolders.
    wxDir::GetAllFiles(CLAVORIUM_FUZZ_CORPUS, &files, "", wxDIR_FILES);
    // With no files the loop would check nothing, so a wrong or empty folder ends the test here.
    ASSERT_FALSE(files.empty());
    std::set<wxString> readLayouts;
    for (const auto& path : files) {
        const wxString name = wxFileName(path).GetFullName();
        SCOPED_TRACE(name.ToStdString());
        const std::string bytes = TempFolderTest::ReadBytes(path);
        const ParsedDataFile plain = ReaderFuzzing::ParsePlaintext(bytes);
        const ParsedDataFile enciphered = ReaderFuzzing::ParseEnciphered(bytes);
        EXPECT_TRUE(ReaderFuzzing::Classified(plain));
        EXPECT_TRUE(ReaderFuzzing::Classified(enciphered));

        // Seeds are named <way>-<verdict>-<layout>; files the fuzzer adds are not.
        const wxArrayString parts = wxSplit(name, '-');
        // "plain-ok-FV104" splits into three parts and is held to its verdict. A name without
        // hyphens gives one part, and that file only has to be classified.
        if (parts.size() != 3 || kVerdicts.count(parts[1]) == 0) {
            continue;
        }
        // Both readings exist by now; the name picks the one whose verdict it foretells.
        const ParsedDataFile& seen = parts[0] == "plain" ? plain : enciphered;
        EXPECT_EQ(seen.Verdict, kVerdicts.at(parts[1])) << seen.Reason;
        if (seen.Verdict == DataFileVerdict::Ok) {
            EXPECT_EQ(seen.Header.ApplicationPassword, "pw");
            EXPECT_EQ(seen.Sites.front().WebSite, "Alpha");
            // Only a seed that was read as Ok is recorded, as "plain-FV104" for instance, so a
            // seed that is absent or refused shows up as a gap in the check below.
            readLayouts.insert(parts[0] + "-" + parts[2]);
        }
    }
    // Every layout the reader accepts, both ways.
    for (const char* layout : {"Oldest", "FV100", "FV101", "FV102", "FV103", "FV104", "FV105",
                               "FV106", "FV107", "FV108", "FV109", "FV110", "FV111"}) {
        // Thirteen layouts in two ways require 26 seeds. A new layout needs its entry in this list
        // and its seeds in the corpus.
        EXPECT_EQ(readLayouts.count(wxString("plain-") + layout), 1u) << layout;
        EXPECT_EQ(readLayouts.count(wxString("cipher-") + layout), 1u) << layout;
    }
}

}  // namespace
