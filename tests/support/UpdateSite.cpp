/*
 * Builds what an update test needs on the local machine: signed zip archives, short-lived
 * certificates and a Python server run as a child process. Site lays out files under Root, Start
 * launches the server on them and learns its port through a file, and Settings bundles address,
 * public key and authority for the client. A test therefore calls Start before it asks for Host or
 * Settings. Helpers that use ASSERT return only from themselves, so their callers carry on after a
 * failure.
 */
#include "UpdateSite.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>
#include <sodium.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

extern char** environ;

namespace update_test {

namespace {

// Starts arguments[0], found through PATH, and returns its process id, or -1. The caller has to
// wait for the child.
pid_t Spawn(const std::vector<std::string>& arguments, bool quiet)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // Failure comes back as an error number, not as -1, and may leave pid undefined.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void WriteFile(const wxString& path, const std::string& bytes)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened()) << path;
    file.Write(bytes.data(), bytes.size());
}

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// A certificate authority, and a certificate for 127.0.0.1 that it signed.
void MakeCertificates(const wxString& folder, const wxString& name, wxString& caFile,
                      wxString& certFile, wxString& keyFile)
{
    const std::string base = Utf8(folder + "/" + name);
    caFile = base + "-ca.pem";
    certFile = base + "-server.pem";
    keyFile = base + "-server.key";
    const std::string extensions = base + "-server.ext";
    WriteFile(extensions,
              "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
    // The -nodes option leaves the keys unencrypted, so openssl does not stop to ask for a
    // passphrase.
    const std::vector<std::string> ecKey = {"-newkey", "ec", "-pkeyopt",
                                            "ec_paramgen_curve:prime256v1", "-nodes"};
    std::vector<std::string> ca = {"openssl", "req", "-x509"};
    ca.insert(ca.end(), ecKey.begin(), ecKey.end());
    ca.insert(ca.end(), {"-keyout", base + "-ca.key", "-out", Utf8(caFile), "-days", "2", "-subj",
                         "/CN=Clavorium test authority " + Utf8(name), "-addext",
                         "basicConstraints=critical,CA:TRUE", "-addext",
                         "keyUsage=critical,keyCertSign,cRLSign"});
    ASSERT_EQ(RunTool(ca), 0);
    std::vector<std::string> request = {"openssl", "req"};
    request.insert(request.end(), ecKey.begin(), ecKey.end());
    request.insert(request.end(), {"-keyout", Utf8(keyFile), "-out", base + "-server.csr", "-subj",
                                   "/CN=127.0.0.1"});
    ASSERT_EQ(RunTool(request), 0);
    ASSERT_EQ(RunTool({"openssl", "x509", "-req", "-in", base + "-server.csr", "-CA", Utf8(caFile),
                       "-CAkey", base + "-ca.key", "-set_serial",
                       std::to_string(1000 + std::rand() % 100000), "-days", "2", "-extfile",
                       extensions, "-out", Utf8(certFile)}),
              0);
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments)
{
    const pid_t pid = Spawn(arguments, true);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Gives the exit code, 0 to 255, or -1 when a signal ended the tool, the same value as for one
    // that did not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

wxArrayString NamesUnder(const wxString& folder)
{
    class Collect : public wxDirTraverser {
    public:
        explicit Collect(wxArrayString& names) : Names(names) {}
        wxDirTraverseResult OnFile(const wxString& name) override
        {
            Names.push_back(name);
            return wxDIR_CONTINUE;
        }
        wxDirTraverseResult OnDir(const wxString& name) override
        {
            // Full paths are collected, and wxDIR_CONTINUE makes the walk descend into this
            // folder.
            Names.push_back(name);
            return wxDIR_CONTINUE;
        }

    private:
        wxArrayString& Names;
    };
    wxArrayString names;
    Collect collect(names);
    wxDir(folder).Traverse(collect, wxEmptyString, wxDIR_DEFAULT | wxDIR_HIDDEN);
    return names;
}

int UnusedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the kernel for a free one; getsockname then tells which.
    // Closing the socket releases it, so the number is not reserved for the caller.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

KeyPair::KeyPair()
{
    // sodium_init returns 0 the first time, 1 when already initialised and -1 on failure.
    if (sodium_init() >= 0) {
        crypto_sign_keypair(Public.data(), Secret.data());
    }
}

wxString KeyPair::PublicHex() const
{
    // 32 key bytes make 64 hex digits, plus the terminating zero.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, Public.data(), Public.size());
    return hex;
}

std::string KeyPair::Sign(const std::string& bytes) const
{
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         Secret.data());
    return signature;
}

std::string MakeZip(const std::vector<ZipEntry>& entries)
{
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory);
        for (const auto& entry : entries) {
            zip.PutNextEntry(new wxZipEntry(entry.Name));
            zip.Write(entry.Bytes.data(), entry.Bytes.size());
        }
        // Close writes the zip's central directory, without which memory would hold an incomplete
        // archive.
        zip.Close();
    }
    std::string bytes(memory.GetLength(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Four lines, each ended by a newline: for version 2.0 and entry setup.sh they are Clavorium, 2.0,
// setup.sh and the 64 hex digits of the installer's SHA-256. Signing this text ties the version
// and the name to the content.
std::string MakerMessage(const std::string& version, const std::string& entryName,
                         const std::string& installer)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(installer.data()),
                       installer.size());
    std::string hex;
    for (const unsigned char byte : digest) {
        char pair[3];
        // Byte 10 becomes 0a; without the padding it would be a single digit and shorten the
        // digest.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return "Clavorium\n" + version + "\n" + entryName + "\n" + hex + "\n";
}

std::string SignedArchive(const wxString& name, const std::string& installer, const KeyPair& key,
                          const std::string& version)
{
    // The .sig entry signs this message, not the installer bytes directly, so another version
    // changes the signature of the same installer.
    const std::string message = MakerMessage(version, Utf8(name), installer);
    return MakeZip({{name, installer}, {name + ".sig", key.Sign(message)}});
}

std::string MarkerScript(const wxString& marker)
{
    // The script writes its first argument without a trailing newline, so a test can compare the
    // marker's content exactly. The path sits in single quotes and must not contain one.
    return "#!/bin/sh\nprintf '%s' \"$1\" > '" + Utf8(marker) + "'\n";
}

Site::Site(const wxString& folder) : Folder(folder), Root(folder + "/root")
{
    wxFileName::Mkdir(Root, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // The second authority's file is dropped: Settings names only the first, so a client using it
    // has no ground to accept the other certificate.
    wxString unused;
    MakeCertificates(Folder, "trusted", CaFile, CertFile, KeyFile);
    MakeCertificates(Folder, "other", unused, OtherCertFile, OtherKeyFile);
}

Site::~Site()
{
    Stop();
}

void Site::Put(const wxString& path, const std::string& bytes)
{
    WriteFile(Root + "/" + path, bytes);
}

void Site::Redirect(const wxString& path, const wxString& target)
{
    // Told apart from Put by the suffix of the file name, as are the methods below; the content
    // here is the target, not a body.
    WriteFile(Root + "/" + path + ".redirect", Utf8(target));
}

void Site::Stream(const wxString& path, const std::string& bytes)
{
    WriteFile(Root + "/" + path + ".stream", bytes);
}

void Site::Break(const wxString& path, const std::string& bytes)
{
    WriteFile(Root + "/" + path + ".broken", bytes);
}

void Site::Stall(const wxString& path, const std::string& bytes)
{
    WriteFile(Root + "/" + path + ".stall", bytes);
}

void Site::Trickle(const wxString& path, const std::string& bytes)
{
    WriteFile(Root + "/" + path + ".trickle", bytes);
}

void Site::Start(Protocol protocol)
{
    Stop();
    const wxString portFile = Folder + "/port";
    // A port file from an earlier run would end the wait below at once with an old port.
    if (wxFileExists(portFile)) {
        wxRemoveFile(portFile);
    }
    std::vector<std::string> arguments = {"python3",       CLAVORIUM_TEST_SERVER,
                                          "--root",        Utf8(Root),
                                          "--port-file",   Utf8(portFile),
                                          "--lifetime",    "120",
                                          "--request-log", Utf8(Folder + "/requests.log")};
    if (protocol == Protocol::Https) {
        arguments.insert(arguments.end(), {"--cert", Utf8(CertFile), "--key", Utf8(KeyFile)});
    } else if (protocol == Protocol::UnknownAuthority) {
        arguments.insert(arguments.end(),
                         {"--cert", Utf8(OtherCertFile), "--key", Utf8(OtherKeyFile)});
    }
    Process = Spawn(arguments, false);
    ASSERT_GT(Process, 0);
    // Up to 500 pauses of 20 ms, about 10 seconds. If the wait gives up, Process is still set, so
    // Stop ends the child.
    for (int i = 0; i < 500 && !wxFileExists(portFile); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    wxFFile file(portFile, "r");
    wxString text;
    ASSERT_TRUE(file.IsOpened() && file.ReadAll(&text)) << "the test server did not start";
    Port = wxAtoi(text);
}

void Site::Stop()
{
    // kill with -1 would signal every process it may reach, hence the check. Waiting reaps the
    // child, and resetting Process makes a second Stop do nothing.
    if (Process > 0) {
        kill(Process, SIGTERM);
        waitpid(Process, nullptr, 0);
        Process = -1;
    }
}

wxString Site::Host() const
{
    return wxString::Format("127.0.0.1:%d", Port);
}

UpdateServer Site::Settings() const
{
    return {Host(), Keys.PublicHex(), CaFile};
}

}  // namespace update_test

namespace update_test {

std::string Site::Requests() const
{
    const wxString log = Folder + "/requests.log";
    wxString text;
    // A log that does not exist yet reads as no requests.
    if (wxFileExists(log)) {
        wxFFile file(log, "r");
        file.ReadAll(&text);
    }
    return Utf8(text);
}

}  // namespace update_test
