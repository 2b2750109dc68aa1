#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// A record of the data file's text: four decimal digits, zero-padded, that
// count the bytes of the content, then the content itself.
constexpr std::size_t LengthPrefixWidth = 4;

// The end marker and the old writers' empty data, as bytes in the file.
constexpr std::string_view EndMarkerBytes = "LAST_RECORD";
constexpr std::string_view EmptyDataBytes = "EmptyData";

// The number the four bytes at at spell, when all four are there and each is
// a decimal digit.
std::optional<std::size_t> FourDigitsAt(std::string_view text, std::size_t at);

// What the text holds where a record should start.
enum class RecordShape {
    Whole,
    CutShort,   // fewer than four bytes are left for the prefix
    NotDigits,  // a byte of the prefix is no decimal digit
    PastEnd,    // the length counts more bytes than are left
};
struct RecordAt {
    RecordShape Shape = RecordShape::CutShort;
    std::string_view Content;  // for Whole
    std::size_t Next = 0;      // where the next record starts; at itself unless Whole
};
// The record that starts at at: the only place the reader reads a length
// prefix.
RecordAt SplitRecord(std::string_view text, std::size_t at);
