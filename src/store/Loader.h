#pragma once

#include "DataFile.h"
#include "WorkingDatabase.h"

#include <vector>

// Inserts each login id of the header once, in file order, and returns them
// sorted. Throws wxSQLite3Exception.
std::vector<wxString> InsertLoginIds(WorkingDatabase& db, const DataFileHeader& header);

// Inserts every named site with all seven columns. Throws wxSQLite3Exception
// (two sites of the same name, for one).
void InsertSites(WorkingDatabase& db, const std::vector<SiteRecord>& sites);

// The Parameters row of a start-up load. Settings the file's layout lacks keep
// the values given in defaults.
ParametersText ParametersFromHeader(const DataFileHeader& header, const ParametersText& defaults,
                                    const wxString& appVersion, const wxString& today);
