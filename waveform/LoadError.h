#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

namespace waveform {

// A table that could not be loaded; what() is one line that says why
// (for example "cannot open: No such file or directory", "holds no lines").
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A cell that Play cannot convert; what() is
// "'<cell>' is not a valid floating point value".
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // Where the cell is, counted from 1 as an editor counts: the file's line
    // and its column before any column was dropped; 0 when not known.
    std::size_t line = 0;
    std::size_t column = 0;
    std::string cell; // the cell's text as the file holds it
};

} // namespace waveform
