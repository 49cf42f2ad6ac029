#pragma once
// The texts that tell the user where a cell failed to convert.
#include "LoadError.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace waveform {

// The longest part of a cell quoted on a command line's message.
constexpr std::size_t kQuotedCellChars = 80;

// "Line 2, column 2 of agilent.csv.": the file named without its directory;
// empty when the error does not know its place.
std::string ConversionPlaceText(const ConversionError& error, std::string_view path);

// what(), then the place on a second line when it is known.
std::string ConversionBoxText(const ConversionError& error, std::string_view path);

// "FILE:LINE:COLUMN: 'x' is not a valid floating point value", the form
// editors jump to; the cell is cut to its first 80 characters and "…".
// Without a known place: "FILE: " and what().
std::string ConversionCompilerLine(const ConversionError& error, std::string_view file);

// The first `chars` UTF-8 characters of text followed by "…" when it is
// longer; a byte that starts no valid sequence counts as one character.
std::string CutToChars(std::string_view text, std::size_t chars);

} // namespace waveform
