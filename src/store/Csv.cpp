#include "Csv.h"

wxString CsvLine(std::initializer_list<wxString> fields)
{
    wxString line;
    bool first = true;
    for (const auto& field : fields) {
        if (!first) {
            line += ',';
        }
        first = false;
        if (field.find_first_of(",\"\r\n") == wxString::npos) {
            line += field;
        } else {
            wxString quoted = field;
            quoted.Replace("\"", "\"\"");
            line += '"' + quoted + '"';
        }
    }
    return line;
}
