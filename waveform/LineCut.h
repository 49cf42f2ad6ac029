#pragma once
#include "waveform/FileText.h"

namespace waveform::detail {

// CutLines for a text already cut at its first NUL, so it is not searched twice.
FileText CutLinesBeforeNul(std::string text);

} // namespace waveform::detail
