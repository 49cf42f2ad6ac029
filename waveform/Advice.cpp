/*
 * Gives a warning's advice as a command-line option for Options, otherwise in the window's
 * wording; one line reads "line", any other count "lines".
 */
#include "waveform/Advice.h"

namespace waveform {

std::string SkipLinesAdvice(Advice advice, std::size_t lines) {
    if (advice == Advice::Options) return "--skip-lines " + std::to_string(lines);
    return "Reading\u2026 (" + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
           " left out)";
}

std::string OneRunAdvice(Advice advice) {
    return advice == Advice::Options ? "--run K" : "Reading\u2026";
}

} // namespace waveform
