#pragma once

#include <cstddef>
#include <string>

// The width help text is wrapped to: the terminal's when standard output is
// one, otherwise 80 columns.
std::size_t OutputWidth();

// text with every line longer than width columns broken at spaces. A broken
// line goes on under its own indentation, or, for an option or an exit code
// followed by two blanks and its description, under the description. Words longer than a line stay
// whole. Columns are counted in characters of UTF-8 text; a tab becomes two blanks.
std::string WrapText(const std::string& text, std::size_t width);
