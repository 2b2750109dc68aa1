#pragma once

#include "DataFile.h"
#include "WorkingDatabase.h"

#include <cstddef>
#include <vector>

// Why the program refuses to load a data file it has read.
enum class LoadRefusal { None, LengthError, Damaged, Newer, RecordingFailed };

// What loading a file would give, judged before its password is asked.
struct LoadCheck {
    LoadRefusal Refusal = LoadRefusal::None;
    std::size_t LoginIds = 0;  // each text once, as the login ids list keeps them
    std::size_t Sites = 0;     // named sites, as the site list shows them
    bool Loadable() const { return Refusal == LoadRefusal::None; }
};

// The loader's own check: an empty or damaged file, or two sites of one name
// (the Sites table would refuse the second).
LoadCheck CheckLoad(const ParsedDataFile& file);

// The message the program shows for a refusal, as the untranslated English text
// that is the key of the translation catalogue; empty for None.
const char* LoadRefusalMessage(LoadRefusal refusal);

// Inserts each login id of the header once, in file order, and returns them
// sorted. Throws wxSQLite3Exception.
std::vector<wxString> InsertLoginIds(WorkingDatabase& db, const DataFileHeader& header);

// Inserts every named site with all its columns. Throws wxSQLite3Exception
// (two sites of the same name, for one).
void InsertSites(WorkingDatabase& db, const std::vector<SiteRecord>& sites);
// The sites and the deletions of a file, in one transaction.
void InsertRecords(WorkingDatabase& db, const ParsedDataFile& file);

// The rows WorkingDatabase::SitesForList gives once these sites are inserted:
// (name, access count) by access count descending, then name ascending.
std::vector<std::pair<wxString, long>> ListRows(const std::vector<SiteRecord>& sites);

// The Parameters row of a start-up load. Settings the file's layout lacks keep
// the values given in defaults.
ParametersText ParametersFromHeader(const DataFileHeader& header, const ParametersText& defaults,
                                    const wxString& appVersion, const wxString& today);

// The moments of each setting a file holds, and the settings its header
// lacks, into a Parameters row made from the header.
void TakeSettingMoments(ParametersText& parameters, const DataFileHeader& header);

// The settings the first start gives; those an old file lacks take them.
ParametersText DefaultParameters();
// A file's own settings, kept as they are: neither the version that wrote it
// nor the month of its last update changes.
ParametersText KeptParameters(const DataFileHeader& header);
// The records of a file as the working database would hold them: each login
// id once, named sites in name order, the deletions.
DataFileSnapshot SnapshotOf(const ParsedDataFile& file);
// The same, taking the file's records rather than copying them.
DataFileSnapshot SnapshotOf(ParsedDataFile&& file);
