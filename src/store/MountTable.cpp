/*
 * Finds out which mounted file system holds a path and whether it is a removable medium. The
 * kernel's mount list is read as text, split into lines and fields, and each mount point is
 * unescaped and then judged by where it sits. MountOf searches the table it is given and reads
 * nothing itself.
 */
#include "MountTable.h"

#include <wx/utils.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Blanks, tabs, new lines and backslashes in mountinfo paths are octal escapes.
wxString Unescape(const std::string& field)
{
    // Bytes are collected first and converted once at the end, because a UTF-8 character may span
    // several of them. "\040" becomes byte 32, a blank; a backslash without three octal digits
    // after it stays as it is.
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return wxString::FromUTF8(out);
}

}  // namespace

Mount::Mount(const wxString& point) : Point(point), Removable(IsRemovableMountPoint(point)) {}

// The roots "/media/" and "/run/media/" themselves do not count, only what lies below them; "/mnt"
// counts itself too, as media are often mounted right on it.
bool IsRemovableMountPoint(const wxString& point)
{
    for (const char* root : {"/media/", "/run/media/", "/mnt/"}) {
        if (point.StartsWith(root) && point.length() > strlen(root)) {
            return true;
        }
    }
    return point == "/mnt";
}

MountTable ParseMountInfo(const std::string& text)
{
    MountTable table;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Fields: id parent major:minor root mount-point ...
        std::istringstream stream(line);
        std::vector<std::string> fields;
        std::string field;
        while (fields.size() < 5 && stream >> field) {
            fields.push_back(field);
        }
        // A line with fewer than five fields is skipped.
        if (fields.size() == 5) {
            table.emplace_back(Unescape(fields[4]));
        }
    }
    return table;
}

MountTable ReadMountTable()
{
    // Proc files have no length, so read line by line.
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    MountTable table = ParseMountInfo(text.str());
    wxString medium;
    if (wxGetEnv("CLAVORIUM_TEST_MEDIUM", &medium) && medium.StartsWith("/")) {
        table.emplace_back(medium, true);
    }
    return table;
}

std::optional<Mount> MountOf(const wxString& path, const MountTable& table)
{
    std::optional<Mount> best;
    for (const Mount& mount : table) {
        // The added "/" keeps "/media/usb" from claiming "/media/usbstick". The root needs its own
        // test, since "//" would match no ordinary path.
        const bool inside =
            mount.Point == "/" || path == mount.Point || path.StartsWith(mount.Point + "/");
        if (inside && (!best || mount.Point.length() > best->Point.length())) {
            best = mount;
        }
    }
    return best;
}
