/*
 * Formats rows of 16-bit codes from a ScanBuffer as hex text, on request.
 */
#include "waveform/HexLines.h"

namespace waveform {

void AppendHexScan(std::string& out, std::span<const std::uint16_t> scan) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t at = out.size();
    // Grows once by five bytes per code, then fills them in place, most significant nibble first.
    out.resize(at + scan.size() * 5);
    char* p = out.data() + at;
    for (const std::uint16_t code : scan) {
        p[0] = kDigits[(code >> 12) & 0xF];
        p[1] = kDigits[(code >> 8) & 0xF];
        p[2] = kDigits[(code >> 4) & 0xF];
        p[3] = kDigits[code & 0xF];
        p[4] = ' ';
        p += 5;
    }
}

std::string HexLines::line(std::size_t row) const {
    std::string out;
    // No buffer, or a row past the end, gives an empty line.
    if (buffer_ && row < buffer_->rows) AppendHexScan(out, buffer_->scan(row));
    return out;
}

} // namespace waveform
