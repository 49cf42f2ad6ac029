#pragma once
// Who reads a warning's advice: pellorin-play's user changes its options,
// the window's user its Reading… choice.
#include <cstddef>
#include <string>

namespace waveform {

enum class Advice { Options, Window };

// What leaves out the file's first `lines` lines: "--skip-lines 3", or
// "Reading… (3 lines left out)".
std::string SkipLinesAdvice(Advice advice, std::size_t lines);

// What plays one run of a table of runs: "--run K", or "Reading…".
std::string OneRunAdvice(Advice advice);

} // namespace waveform
