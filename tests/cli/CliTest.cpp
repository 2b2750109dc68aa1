#include "DataFile.h"
#include "TempFolder.h"

#include <cstdio>
#include <sys/wait.h>

namespace {

struct CliRun {
    int Exit;
    std::string Out;
    std::string Err;
};

class Cli : public TempFolderTest {
protected:
    CliRun Invoke(const std::string& arguments, const std::string& input = "")
    {
        WriteBytes(File("stdin"), input);
        const std::string command = std::string(CLAVORIUM_CLI) + " " + arguments + " < '" +
                                    std::string(File("stdin").utf8_str()) + "' > '" +
                                    std::string(File("out").utf8_str()) + "' 2> '" +
                                    std::string(File("err").utf8_str()) + "'";
        const int status = std::system(command.c_str());
        return {WEXITSTATUS(status), ReadBytes(File("out")), ReadBytes(File("err"))};
    }

    std::string Quote(const wxString& path) { return "'" + std::string(path.utf8_str()) + "'"; }

    wxString WriteDataFile(const DataFileSnapshot& snapshot, const std::string& key = "")
    {
        BlowfishContext context;
        if (key.empty()) {
            BlowfishInit(context, 0, 0);
        } else {
            BlowfishInit(context, 0, 0, key);
        }
        const wxString path = File("Clavorium.ini");
        WriteBytes(path, EncipherDataFile(snapshot, context));
        return path;
    }

    DataFileSnapshot Sample()
    {
        DataFileSnapshot s;
        s.Parameters = {"",
                        "1.634 2026-03-14 21:30",
                        "top secret",
                        "120",
                        "15",
                        "3",
                        "OuiAfficher",
                        "11",
                        "NON",
                        "10",
                        "03"};
        s.LoginIds = {"ann", "bob"};
        s.Sites = {{"Bank", "https://b", "ann", "p,\"q\"", "2026-01-01T00:00:00", "EmptyData", 3},
                   {"Shop", "", "bob", wxString::FromUTF8("€uro"), "2026-02-02T00:00:00",
                    "line1\nline2", 0}};
        return s;
    }
};

TEST_F(Cli, CheckReportsVersionAndCountsWithoutSecrets)
{
    const CliRun run = Invoke("check " + Quote(WriteDataFile(Sample())));
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, "Version: FV1.11\nLogin ids: 2\nSites: 2\n");
    EXPECT_EQ(run.Out.find("secret"), std::string::npos);
}

TEST_F(Cli, CheckRefusesBadFilesAndChangesNone)
{
    const wxString path = File("Clavorium.ini");
    const std::string good = [&] {
        WriteDataFile(Sample());
        return ReadBytes(path);
    }();
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() - 16)},
        {"other key",
         [&] {
             WriteDataFile(Sample(), "otherkey");
             return ReadBytes(path);
         }()},
    };
    for (const auto& [what, bytes] : cases) {
        WriteBytes(path, bytes);
        const CliRun run = Invoke("check " + Quote(path));
        EXPECT_EQ(run.Exit, 1) << what;
        EXPECT_TRUE(run.Out.empty()) << what;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << what << ": " << run.Err;
        EXPECT_EQ(ReadBytes(path), bytes) << what;
    }
    EXPECT_EQ(Invoke("check " + Quote(File("absent.ini"))).Exit, 1);
}

TEST_F(Cli, ExportWritesSortedCsvAfterThePassword)
{
    const wxString path = WriteDataFile(Sample());
    const CliRun run = Invoke("export " + Quote(path), "top secret\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "Website,URL,Login Id,Password,Additional data,Time stamp,Access count\n"
              "Bank,https://b,ann,\"p,\"\"q\"\"\",,2026-01-01T00:00:00,3\n"
              "Shop,,bob,\xE2\x82\xACuro,\"line1\nline2\",2026-02-02T00:00:00,0\n");
}

TEST_F(Cli, ExportRefusesAWrongPassword)
{
    const wxString path = WriteDataFile(Sample());
    for (const char* wrong : {"top secret \n", "Top secret\n", "\n"}) {
        const CliRun run = Invoke("export " + Quote(path), wrong);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Err, "Password error\n");
        EXPECT_TRUE(run.Out.empty());
    }
}

TEST_F(Cli, HelpNamesTheCommandsAndExitCodes)
{
    const CliRun run = Invoke("--help");
    EXPECT_EQ(run.Exit, 0);
    for (const char* word : {"check FILE", "export FILE", "Exit codes"}) {
        EXPECT_NE(run.Out.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(Invoke("frobnicate").Exit, 64);
}

}  // namespace
