#pragma once

#include "DataFile.h"

#include <string>

// A data file's worth of sites, as a typical user's would look.
inline DataFileSnapshot ManySites(int count)
{
    DataFileSnapshot s;
    s.Parameters = {"",
                    "1.634 2026-03-14 21:30",
                    "application password",
                    "120",
                    "15",
                    "3",
                    "OuiAfficher",
                    "11",
                    "NON",
                    "10",
                    "03"};
    // Field lengths as people's data has them: names about 15 characters,
    // addresses about 40, login ids and passwords 20, notes about 60.
    for (int i = 0; i < 20; ++i) {
        s.LoginIds.push_back(wxString::Format("user%02d@mail-host.org", i));
    }
    for (int i = 0; i < count; ++i) {
        s.Sites.push_back(
            {wxString::Format("Website %07d", i),
             wxString::Format("https://www.example-site%05d.org/login", i),
             wxString::Format("user%02d@mail-host.org", i % 20),
             wxString::Format("p4ss-%05d-Xq!z-Kw7#", i), "2026-03-14T21:30:00",
             i % 2 == 0 ? wxString::Format(
                              "Customer number %05d, security question: first school Ferry", i)
                        : wxString("EmptyData"),
             i % 17});
    }
    return s;
}
