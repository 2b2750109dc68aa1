/*
 * Converts between the stored parameters row, which holds texts, and the numbers and flags a run
 * works with. Reading goes through the row constructor, which the default constructor feeds with
 * the default row; IntoParameters writes the settings back into a row. Two flags have no field of
 * their own there and travel in the row's Extra map under their column names, with Flag filling in
 * a default when one is missing.
 */
#include "RunSettings.h"

#include "CopyTrust.h"
#include "Loader.h"

#include <algorithm>

namespace {

// A setting the classic header lacks; a row without it (an old file's) has its default.
bool Flag(const ParametersText& row, const char* column)
{
    const auto found = row.Extra.find(column);
    // An empty text counts as missing and falls through to the default instead of being parsed.
    if (found != row.Extra.end() && !found->second.empty()) {
        return ParseDecimal(found->second) != 0;
    }
    for (const auto& setting : SettingColumns) {
        if (wxString(setting.Name) == column) {
            return ParseDecimal(setting.Default) != 0;
        }
    }
    // A column that SettingColumns does not name either is off.
    return false;
}

}  // namespace

RunSettings::RunSettings() : RunSettings(DefaultParameters()) {}

RunSettings::RunSettings(const ParametersText& row)
{
    RunSettings& s = *this;
    s.SecondsToShutApplication = ParseDecimal(row.SecondsToShutApplication);
    s.SecondsToErasePassword = ParseDecimal(row.SecondsToErasePassword);
    s.SecondsShutoffLag = ParseDecimal(row.SecondsShutoffLag);
    s.PrinterPaperId = ParseDecimal(row.PrinterPaperId);
    // The bounds are applied here only: IntoParameters writes FontSize as it stands, even if it
    // was changed since.
    s.FontSize = std::clamp(ParseDecimal(row.FontSize), SettingBounds::MinFontSize,
                            SettingBounds::MaxFontSize);
    // Any text other than the marker, an empty one included, reads as off.
    s.ShowErasedMessage = row.DisplayPasswordMessage == Markers::ShowMessage;
    s.AutoConnect = row.AutoConnect == Markers::AutoConnectOn;
    s.CloseWithDesktop = Flag(row, "CloseWithDesktop");
    s.TypeEndsWithReturn = Flag(row, "TypeEndsWithReturn");
}

void RunSettings::IntoParameters(ParametersText& row) const
{
    row.SecondsToShutApplication = DecimalText(SecondsToShutApplication);
    row.SecondsToErasePassword = DecimalText(SecondsToErasePassword);
    row.SecondsShutoffLag = DecimalText(SecondsShutoffLag);
    row.PrinterPaperId = DecimalText(PrinterPaperId);
    row.DisplayPasswordMessage = DisplayPasswordMessageText();
    row.FontSize = DecimalText(FontSize);
    row.AutoConnect = AutoConnectText();
    row.Extra["CloseWithDesktop"] = CloseWithDesktop ? "1" : "0";
    row.Extra["TypeEndsWithReturn"] = TypeEndsWithReturn ? "1" : "0";
}

wxString RunSettings::AutoConnectText() const
{
    return AutoConnect ? Markers::AutoConnectOn : Markers::AutoConnectOff;
}

wxString RunSettings::DisplayPasswordMessageText() const
{
    return ShowErasedMessage ? Markers::ShowMessage : Markers::HideMessage;
}
