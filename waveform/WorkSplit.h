#pragma once
// Where the work on a large table is cut into halves and pieces.
#include <cstddef>

namespace waveform {

// The defaults suit the machines the program runs on: below them a second
// thread costs more than it saves, and a stop is looked for often enough.
// Smaller figures run the same two-thread and piece-wise paths on a small
// table (the fuzz targets explore them so, thousands of times a second).
struct WorkSplit {
    // From this many bytes on a file is read, and its text cut into lines, in
    // two halves on two threads.
    std::size_t textBytes = std::size_t{16} << 20;
    // From this many codes on the rows are converted in two halves.
    std::size_t codes = std::size_t{2} << 20;
    // Rows are converted in pieces of this many (a stop is looked for and the
    // text behind a piece given back between two); at least 1.
    std::size_t rowsPerPiece = std::size_t{1} << 16;
};

} // namespace waveform
