#pragma once

// A local update server for the tests: a throwaway certificate authority made at test time,
// a certificate for 127.0.0.1, an Ed25519 key pair, signed archives, and Python's web server
// serving them on 127.0.0.1.

#include "UpdateServer.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <sys/types.h>

#include <array>
#include <string>
#include <vector>

namespace update_test {

// Runs a program with an argument vector, output discarded; its exit status.
int RunTool(const std::vector<std::string>& arguments);

// Every file and folder below folder, hidden ones included.
wxArrayString NamesUnder(const wxString& folder);

// A port nobody listens on.
int UnusedPort();

struct KeyPair {
    std::array<unsigned char, 32> Public{};
    std::array<unsigned char, 64> Secret{};

    KeyPair();
    wxString PublicHex() const;
    std::string Sign(const std::string& bytes) const;
};

struct ZipEntry {
    wxString Name;
    std::string Bytes;
};
std::string MakeZip(const std::vector<ZipEntry>& entries);

// What the maker signs for an installer, built here from its published form, apart from the
// program's own code: "Clavorium", the announced version, the entry's name and the
// lower-case hexadecimal SHA-256 of the installer, each ended by a line feed.
std::string MakerMessage(const std::string& version, const std::string& entryName,
                         const std::string& installer);

// An installer and its ".sig" entry signed by key for version.
std::string SignedArchive(const wxString& name, const std::string& installer, const KeyPair& key,
                          const std::string& version = "1635");

// A shell script that writes its first argument into marker.
std::string MarkerScript(const wxString& marker);

class Site {
public:
    enum class Protocol { Https, PlainHttp, UnknownAuthority };

    // Keeps its certificates, keys and served files below folder.
    explicit Site(const wxString& folder);
    ~Site();
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    // Serves path (relative to the root) with bytes.
    void Put(const wxString& path, const std::string& bytes);
    // Serves path as a redirect to target.
    void Redirect(const wxString& path, const wxString& target);
    // Serves path without a Content-Length header.
    void Stream(const wxString& path, const std::string& bytes);
    // Announces all of bytes at path but sends only half.
    void Break(const wxString& path, const std::string& bytes);
    // Announces all of bytes at path, sends half, then holds the connection without a word.
    void Stall(const wxString& path, const std::string& bytes);
    // Serves bytes as path, 64 of them every half second.
    void Trickle(const wxString& path, const std::string& bytes);

    void Start(Protocol protocol = Protocol::Https);
    void Stop();

    wxString Host() const;
    wxString Url(const wxString& path) const { return "https://" + Host() + "/" + path; }
    // Host, the public key and the test authority: what the program is pointed at.
    UpdateServer Settings() const;
    const KeyPair& Key() const { return Keys; }
    const wxString& TrustStore() const { return CaFile; }
    // "METHOD /path Add-Padding: value" for each request served so far, one a line.
    std::string Requests() const;

private:
    wxString Folder;
    wxString Root;
    wxString CaFile;
    wxString CertFile;
    wxString KeyFile;
    wxString OtherCertFile;
    wxString OtherKeyFile;
    KeyPair Keys;
    pid_t Process = -1;
    int Port = 0;
};

}  // namespace update_test
