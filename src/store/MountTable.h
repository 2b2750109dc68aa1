#pragma once

#include <wx/string.h>

#include <optional>
#include <string>
#include <vector>

// One mounted file system.
struct Mount {
    // Implicit, so a bare mount point converts: removable when it sits where
    // the desktop mounts media.
    Mount(const wxString& point);
    Mount(const wxString& point, bool removable) : Point(point), Removable(removable) {}
    wxString Point;
    bool Removable = false;
};
using MountTable = std::vector<Mount>;

// Removable media are mounted below /media, /run/media or /mnt.
bool IsRemovableMountPoint(const wxString& point);

// The mounts listed in the text of /proc/self/mountinfo.
MountTable ParseMountInfo(const std::string& text);

// This process's mounts. The tests of the portable copy start the real
// program from a temporary folder: CLAVORIUM_TEST_MEDIUM names one folder to
// be taken as the mount point of a removable medium. Nothing else reads it.
MountTable ReadMountTable();

// The mount holding path: the longest mount point that contains it.
std::optional<Mount> MountOf(const wxString& path, const MountTable& table);
