/*
 * Gives each test a new directory under /tmp and helpers to read, write and count files in it.
 * SetUp fills Folder, which File and Entries rely on, and TearDown deletes the whole tree, so a
 * fixture that overrides either must still call it.
 */
#pragma once

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <string>

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
public:
    static std::string ReadBytes(const wxString& path)
    {
        wxFFile file(path, "rb");
        std::string bytes;
        char buffer[4096];
        // A file that cannot be opened reads as an empty string.
        while (file.IsOpened() && !file.Eof()) {
            const auto n = file.Read(buffer, sizeof buffer);
            if (n == 0) {
                break;
            }
            bytes.append(buffer, n);
        }
        return bytes;
    }
    static void WriteBytes(const wxString& path, const std::string& bytes)
    {
        wxFFile file(path, "wb");
        file.Write(bytes.data(), bytes.size());
    }

protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/clavorium-test-XXXXXX";
        // mkdtemp replaces the X characters in pattern itself, so it must be a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
    }
    void TearDown() override { wxFileName::Rmdir(Folder, wxPATH_RMDIR_RECURSIVE); }

    wxString File(const wxString& name) const { return Folder + "/" + name; }

    std::size_t Entries() const
    {
        wxDir dir(Folder);
        std::size_t count = 0;
        wxString name;
        // Counts top-level files and folders, hidden ones included.
        for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name)) {
            ++count;
        }
        return count;
    }

    wxString Folder;
};
