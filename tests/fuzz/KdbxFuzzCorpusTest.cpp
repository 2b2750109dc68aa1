// The KeePass fuzzer's corpus replayed through the three parsers in the
// ordinary test run.
#include "KdbxFuzzing.h"
#include "TempFolder.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

TEST(KdbxFuzzCorpus, EveryFileIsClassifiedByEveryPartAndSeedsAsNamed)
{
    wxArrayString files;
    wxDir::GetAllFiles(CLAVORIUM_KDBX_FUZZ_CORPUS, &files, "", wxDIR_FILES);
    // With no files the loop would check nothing; the test is to fail then, not pass.
    ASSERT_FALSE(files.empty());
    std::set<wxString> readParts;
    for (const auto& path : files) {
        const wxString name = wxFileName(path).GetFullName();
        SCOPED_TRACE(name.ToStdString());
        const std::string bytes = TempFolderTest::ReadBytes(path);
        // The same bytes go to all three parsers, whatever part the file is named for, so a header
        // seed also has to be refused properly as XML.
        const std::map<wxString, Kdbx::Format::Fault> faults = {
            {"header", KdbxFuzzing::Header(bytes)},
            {"dictionary", KdbxFuzzing::Dictionary(bytes)},
            {"xml", KdbxFuzzing::Xml(bytes)}};
        for (const auto& [part, fault] : faults) {
            EXPECT_TRUE(KdbxFuzzing::Classified(fault)) << part;
        }
        // Seeds are named <part>-<ok|refused>-<what>; files the fuzzer adds are not.
        const wxArrayString parts = wxSplit(name, '-');
        // A name such as xml-ok-small gives three pieces and is held to its outcome; with another
        // dash it gives four, and only the classification above applies.
        if (parts.size() != 3 || faults.count(parts[0]) == 0) {
            continue;
        }
        const Kdbx::Format::Fault& seen = faults.at(parts[0]);
        EXPECT_EQ(parts[1] == "ok", !seen) << seen.Message;
        if (!seen) {
            readParts.insert(parts[0]);
        }
    }
    // Each part needs at least one seed that was really read, or its success path would go
    // untested.
    EXPECT_EQ(readParts.size(), 3u);
}

}  // namespace
