/*
 * Out-of-line entry points that return exactly the codes of the inline helpers they call.
 */
#include "waveform/CodeMath.h"
#include "waveform/ScanBuffer.h"

namespace waveform {

std::uint16_t ClampToWord(double y) {
    return detail::ClampToWordInline(y);
}

std::uint16_t VoltsToCode(double v, int g) {
    return detail::VoltsToCodeInline(v, g);
}

} // namespace waveform
