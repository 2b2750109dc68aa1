#pragma once

#include <wx/string.h>

#include <string_view>

// The application password, read once from standard input: from a terminal
// after a prompt on stderr and without echo, otherwise as one line.
struct PasswordInput {
    enum class Status { Read, NotUtf8 };
    Status Outcome = Status::Read;
    wxString Password;
};

PasswordInput ReadPassword(const char* prompt = "Password: ");

// The bytes of a line, decoded; NotUtf8 when they are not valid UTF-8.
PasswordInput DecodePassword(std::string_view line);
