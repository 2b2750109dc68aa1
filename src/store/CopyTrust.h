#pragma once

#include "Records.h"

#include <wx/string.h>

#include <vector>

// Which copies of a data file may enter a merge, and what may be taken from
// them. The classic layout's key is in every copy of the program, so anybody
// who can write into a synced folder can write a classic copy: such a copy
// never decides how a sealed file is protected or opened.

// The two ways a data file is kept. Classic: Blowfish under the key built into
// the program, readable by older versions and by anyone who has the program.
// Sealed: opened only with the application password.
enum class DataFileLayout { Classic, Sealed };

// The accepted range of the settings a person sets in the program's windows.
namespace SettingBounds {
constexpr long MinDelaySeconds = 2;
constexpr long MaxDelaySeconds = 999;
constexpr long MinFontSize = 6;
constexpr long MaxFontSize = 32;
constexpr long MaxPrinterPaperId = 255;
}  // namespace SettingBounds

// One setting of the Parameters row another copy may bring, and its limits.
struct SettingRule {
    const char* Column;
    wxString ParametersText::*Field;
    bool (*WithinLimits)(const wxString& value);
};
// Every setting a merge may take, one row each.
const std::vector<SettingRule>& SettingRules();

// A copy merged into a file kept in layout `into`, itself read in layout
// `copy`: whether it may be merged without the user saying so. A classic copy
// beside or in place of a sealed file may not.
bool MergesWithoutAsking(DataFileLayout into, DataFileLayout copy);

// Whether the settings of a copy may be taken at all: not from a classic copy
// into a sealed file, even once the user let its sites in.
bool MayTakeSettings(DataFileLayout into, DataFileLayout copy);

// Whether an application password read from a copy may be taken: only from a
// sealed copy, where it is the password that opened it, and never an empty one.
bool MayTakeApplicationPassword(DataFileLayout copy, const wxString& password);

// The layout a merge writes: a merge never lowers protection.
DataFileLayout MergedLayout(DataFileLayout ours, DataFileLayout theirs);

// Why a merge's result could not be written and read back (a record too
// long, too many login ids, a file too large), or an empty text: such a
// merge is refused, and the copy left in place.
wxString WhyNotWritable(const DataFileSnapshot& merged);

// Leaves in theirs only what may be taken into ours: every setting that may
// not be taken, or lies outside its limits, and an application password that
// may not be taken, are ours again. When nothing of the row may be taken, the
// row is ours whole, so it can never win a merge.
void KeepOnlyWhatMayBeTaken(const DataFileSnapshot& ours, DataFileLayout oursLayout,
                            DataFileSnapshot& theirs, DataFileLayout theirsLayout);
