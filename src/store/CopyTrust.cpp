#include "CopyTrust.h"

#include "DataFile.h"
#include "DataSession.h"

namespace {

// A whole decimal number, as the settings dialog stores it (leading blanks
// allowed), between low and high.
bool NumberBetween(const wxString& stored, long low, long high)
{
    const wxString text = wxString(stored).Trim(false);
    if (text.empty() || text.length() > 9) {
        return false;
    }
    long value = 0;
    for (const wxUniChar c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<long>(c.GetValue() - '0');
    }
    return value >= low && value <= high;
}

bool Delay(const wxString& text)
{
    return NumberBetween(text, SettingBounds::MinDelaySeconds, SettingBounds::MaxDelaySeconds);
}

bool FontSize(const wxString& text)
{
    return NumberBetween(text, SettingBounds::MinFontSize, SettingBounds::MaxFontSize);
}

bool PaperId(const wxString& text)
{
    return NumberBetween(text, 0, SettingBounds::MaxPrinterPaperId);
}

bool MessageFlag(const wxString& text)
{
    return text == Markers::ShowMessage || text == Markers::HideMessage;
}

bool AutoConnectFlag(const wxString& text)
{
    return text == Markers::AutoConnectOn || text == Markers::AutoConnectOff;
}

bool Month(const wxString& text)
{
    return text.empty() || NumberBetween(text, 1, 12);
}

}  // namespace

const std::vector<SettingRule>& SettingRules()
{
    static const std::vector<SettingRule> rules = {
        {"SecondsToShutApplication", &ParametersText::SecondsToShutApplication, Delay},
        {"SecondsToErasePassword", &ParametersText::SecondsToErasePassword, Delay},
        {"SecondsShutoffLag", &ParametersText::SecondsShutoffLag, Delay},
        {"DisplayPasswordMessage", &ParametersText::DisplayPasswordMessage, MessageFlag},
        {"FontSize", &ParametersText::FontSize, FontSize},
        {"AutoConnect", &ParametersText::AutoConnect, AutoConnectFlag},
        {"PrinterPaperId", &ParametersText::PrinterPaperId, PaperId},
        {"PreferredLastUpdate", &ParametersText::PreferredLastUpdate, Month},
    };
    return rules;
}

wxString WhyNotWritable(const DataFileSnapshot& merged)
{
    try {
        // The sealed layout adds its header and tag to the record text, which
        // is measured, not built: only its size is asked.
        if (RecordTextSize(merged) + Sealed::HeaderSize + Sealed::TagSize > MaxDataFileSize) {
            return "larger than any data file can be";
        }
    } catch (const DataFileError& e) {
        return wxString::FromUTF8(e.what());
    }
    return wxString();
}

bool MergesWithoutAsking(DataFileLayout into, DataFileLayout copy)
{
    return into == DataFileLayout::Classic || copy == DataFileLayout::Sealed;
}

bool MayTakeSettings(DataFileLayout into, DataFileLayout copy)
{
    return MergesWithoutAsking(into, copy);
}

bool MayTakeApplicationPassword(DataFileLayout copy, const wxString& password)
{
    return copy == DataFileLayout::Sealed && !password.empty();
}

DataFileLayout MergedLayout(DataFileLayout ours, DataFileLayout theirs)
{
    return ours == DataFileLayout::Sealed || theirs == DataFileLayout::Sealed
               ? DataFileLayout::Sealed
               : DataFileLayout::Classic;
}

void KeepOnlyWhatMayBeTaken(const DataFileSnapshot& ours, DataFileLayout oursLayout,
                            DataFileSnapshot& theirs, DataFileLayout theirsLayout)
{
    ParametersText& row = theirs.Parameters;
    if (!MayTakeSettings(oursLayout, theirsLayout)) {
        row = ours.Parameters;
        return;
    }
    for (const SettingRule& rule : SettingRules()) {
        if (!rule.WithinLimits(row.*rule.Field)) {
            row.*rule.Field = ours.Parameters.*rule.Field;
        }
    }
    if (!MayTakeApplicationPassword(theirsLayout, row.ApplicationPassword)) {
        row.ApplicationPassword = ours.Parameters.ApplicationPassword;
    }
}
