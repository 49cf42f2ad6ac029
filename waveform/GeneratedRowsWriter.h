#pragma once
// The rows of a generated table printed into its text: one thread computes the
// samples a block ahead while another prints them, so the text is written
// once, in order, into the buffer the table keeps.
#include "waveform/FileText.h"
#include "waveform/GeneratedTable.h"
#include "waveform/StopToken.h"

#include <cstddef>
#include <span>
#include <string>

namespace waveform::detail {

// Appends rows 0 .. lines.size() - 1 of the table of `rows` rows to text,
// one line each, and sets each line's span. Throws SampleError for a formula
// that gives no number at a sample, Stopped once stop asks for it.
void WriteGeneratedRows(const GenerateSettings& settings, std::size_t rows, std::string& text,
                        std::span<LineSpan> lines, const StopToken& stop);

} // namespace waveform::detail
