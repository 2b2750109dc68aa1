#pragma once

#include <wx/string.h>

// Where the program asks for new versions and which installers it trusts.
struct UpdateServer {
    wxString Host;            // host[:port]; empty: no check is made
    wxString PublicKeyHex;    // Ed25519, 64 hexadecimal characters; empty: nothing downloaded runs
    wxString TrustStoreFile;  // certificate authorities; empty: the system's trust store

    // The values the program was built with.
    static UpdateServer Built();
};
