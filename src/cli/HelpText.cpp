#include "HelpText.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr std::size_t DefaultWidth = 80;
// Narrower than this, breaking helps no one: lines would hold a word each.
constexpr std::size_t NarrowestWidth = 30;

std::size_t Columns(const std::string& text, std::size_t from = 0,
                    std::size_t to = std::string::npos)
{
    std::size_t columns = 0;
    for (std::size_t i = from; i < text.size() && i < to; ++i) {
        // A continuation byte of UTF-8 adds nothing.
        columns += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    }
    return columns;
}

// Where the text of a continuation starts: after the first gap of two or
// more blanks, which ends an option's name or an exit code, else at the
// line's indent. Prose has single blanks only.
std::size_t HangingIndent(const std::string& line)
{
    const std::size_t indent = line.find_first_not_of(" \t");
    if (indent == std::string::npos) {
        return 0;
    }
    const std::size_t gap = line.find("  ", indent);
    if (gap != std::string::npos) {
        const std::size_t text = line.find_first_not_of(' ', gap);
        if (text != std::string::npos) {
            return Columns(line, 0, text);
        }
    }
    return Columns(line, 0, indent);
}

void WrapLine(const std::string& line, std::size_t width, std::string& out)
{
    if (Columns(line) <= width) {
        out += line;
        return;
    }
    const std::size_t hanging = HangingIndent(line);
    // Too deep an indent would leave a thin column: start at the margin then.
    const std::size_t indent = hanging * 3 < width * 2 ? hanging : 0;
    const std::size_t lead = line.find_first_not_of(' ');
    std::string current = line.substr(0, lead);
    bool hasWord = false;
    std::size_t pos = current.size();
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        const std::string gap = hasWord ? line.substr(pos, start - pos) : std::string();
        const std::string word = line.substr(start, end - start);
        if (hasWord && Columns(current) + Columns(gap) + Columns(word) > width) {
            out += current + '\n';
            current = std::string(indent, ' ') + word;
        } else {
            current += gap + word;
        }
        hasWord = true;
        pos = end;
    }
    out += current;
}

}  // namespace

std::size_t OutputWidth()
{
    winsize size{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col < NarrowestWidth ? NarrowestWidth : size.ws_col;
    }
    return DefaultWidth;
}

std::string WrapText(const std::string& input, std::size_t width)
{
    // The argument parser aligns descriptions with a tab after padding.
    std::string text;
    for (const char c : input) {
        text += c == '\t' ? std::string("  ") : std::string(1, c);
    }
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        WrapLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                 width, out);
        if (end == std::string::npos) {
            break;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}
