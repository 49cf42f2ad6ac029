#pragma once
// What a load left out of a file, or found cut short, said with its line:
// a NUL byte that ended the text, a size that changed during the read, a last
// line that stops inside its cells.
#include "waveform/FileText.h"

#include <cstddef>
#include <string>
#include <vector>

namespace waveform {

std::vector<std::string> TextEndWarnings(const FileText& text);

namespace detail {

// Line `line` (from 1), the last, has no break after it and fewer cells than the one before.
std::string CutOffLineText(std::size_t line, std::size_t cells, std::size_t cellsBefore);

} // namespace detail

} // namespace waveform
