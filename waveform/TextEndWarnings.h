#pragma once
// What a load left out of a file, or found cut short, said with its line:
// a NUL byte that ended the text, a size that changed during the read, a last
// line that stops inside its cells.
#include "waveform/FileText.h"

#include <string>
#include <vector>

namespace waveform {

std::vector<std::string> TextEndWarnings(const FileText& text);

} // namespace waveform
