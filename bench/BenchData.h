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
    for (int i = 0; i < 20; ++i) {
        s.LoginIds.push_back(wxString::Format("user%02d@example.org", i));
    }
    for (int i = 0; i < count; ++i) {
        s.Sites.push_back({wxString::Format("Website number %05d", i),
                           wxString::Format("https://www.example%05d.org/login", i),
                           wxString::Format("user%02d@example.org", i % 20),
                           wxString::Format("p4ss-%05d-Xq!z", i), "2026-03-14T21:30:00",
                           i % 3 == 0 ? wxString("Customer number 12345") : wxString("EmptyData"),
                           i % 17});
    }
    return s;
}
