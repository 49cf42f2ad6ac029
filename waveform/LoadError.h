#pragma once
#include <stdexcept>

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
};

} // namespace waveform
