#pragma once
// The two ways the program reads a number from a cell.
#include <cstddef>
#include <string_view>

namespace waveform {

struct ValFloatResult {
    double value = 0;
    std::size_t errorPos = 0; // 0 exactly when the whole text is a number, else 1-based
};

// The load-time number test: leading spaces, sign, digits, '.', exponent;
// nothing may follow ('.', 'E5' pass as 0; '5 ' fails). Decimal point is '.'.
ValFloatResult ValFloat(std::string_view text);

// The play-time conversion of a cell to volts: '.' as decimal point whatever
// the locale, spaces before and after allowed, optional sign and exponent, at
// least one mantissa digit. Correctly rounded. Returns false for a non-number.
bool CellToDouble(std::string_view cell, double& value);

} // namespace waveform
