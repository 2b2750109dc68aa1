#pragma once

#include "DataFile.h"

#include <algorithm>
#include <string>

// The two ways bytes reach the data file reader: as a plaintext handed to the
// parser, and as a file deciphered under the build key first.
namespace ReaderFuzzing {

inline ParsedDataFile ParsePlaintext(const std::string& bytes)
{
    const auto first = std::min(bytes.find_first_not_of(" \t\n\v\f\r"), bytes.size());
    return ParseDataFileText(
        {PlainBytes(bytes.data() + first, bytes.size() - first), bytes.size(), {}});
}

inline ParsedDataFile ParseEnciphered(const std::string& bytes)
{
    // The key schedule costs more than a small file's parse: make it once.
    static const BlowfishContext context = [] {
        BlowfishContext made;
        BlowfishInit(made, 0, 0);
        return made;
    }();
    return ParseDataFileText(DecipherDataFile(PlainBytes(bytes.data(), bytes.size()), context));
}

// Every outcome is one of the verdicts, and only Ok comes without a reason.
inline bool Classified(const ParsedDataFile& parsed)
{
    switch (parsed.Verdict) {
        case DataFileVerdict::Ok:
            return parsed.Reason.empty();
        case DataFileVerdict::Empty:
        case DataFileVerdict::Damaged:
        case DataFileVerdict::Newer:
            return !parsed.Reason.empty();
    }
    return false;
}

}  // namespace ReaderFuzzing
