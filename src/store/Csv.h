#pragma once

#include <wx/string.h>

#include <initializer_list>

// One line of CSV with RFC 4180 quoting, without its line end.
wxString CsvLine(std::initializer_list<wxString> fields);
