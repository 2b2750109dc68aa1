#pragma once

#include <wx/string.h>

#include <string_view>

// The application password, read once from standard input: from a terminal
// after a prompt on stderr and without echo, otherwise as one line. Its
// characters are wiped where they lie when it goes, and it cannot be copied.
struct PasswordInput {
    enum class Status { Read, NotUtf8 };
    PasswordInput() = default;
    PasswordInput(PasswordInput&& other) noexcept;  // the other is wiped
    PasswordInput(const PasswordInput&) = delete;
    PasswordInput& operator=(const PasswordInput&) = delete;
    PasswordInput& operator=(PasswordInput&&) = delete;
    ~PasswordInput();

    Status Outcome = Status::Read;
    wxString Password;
};

PasswordInput ReadPassword(const char* prompt = "Password: ");

// The bytes of a line, decoded; NotUtf8 when they are not valid UTF-8.
PasswordInput DecodePassword(std::string_view line);
