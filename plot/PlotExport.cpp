/*
 * Writes scans of a preview as tab-separated volts and hands the text to a callback in pieces. A
 * lookup table from code to volts is built once per range in use. Each cell is then a single index
 * into its channel's table, and the text is flushed whenever it reaches kPiece bytes.
 */
#include "plot/PlotExport.h"

#include "waveform/BoardRange.h"
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace {

// 1,048,576 bytes. The check runs after each whole line, so a piece ends on a line break and may
// run past this by one line.
constexpr std::size_t kPiece = 1 << 20;

// Fixed notation with `decimals` places, written by to_chars, which ignores the locale, so the
// decimal point is always '.'.
void Append(std::string& text, double value, int decimals) {
    char digits[64];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals)
            .ptr;
    text.append(digits, end);
}

} // namespace

void WriteVoltsTsv(const waveform::Preview& preview, std::size_t first, std::size_t end,
                   const std::function<void(std::string_view)>& out) {
    std::string text;
    const std::size_t channels = preview.buffer ? preview.buffer->channels : 0;
    if (preview.buffer) {
        const waveform::ScanBuffer& b = *preview.buffer;
        // Each code's volts, once per range in use rather than once per cell.
        std::vector<const double*> volts(channels);
        std::vector<std::vector<double>> tables(4);
        for (std::size_t ch = 0; ch < channels; ++ch) {
            const int g = preview.settings.channelRange(ch);
            std::vector<double>& table = tables[static_cast<std::size_t>(g) % 4];
            // A slot is filled only the first time it is met, with one entry for each of the
            // 65,536 codes; later channels reuse its data pointer.
            if (table.empty()) {
                table.resize(65536);
                for (std::size_t code = 0; code < table.size(); ++code)
                    table[code] = waveform::CodeToVolts(static_cast<std::uint16_t>(code), g);
            }
            volts[ch] = table.data();
        }
        // Only end is cut to the envelope's scan count. A first at or past end writes no lines.
        end = std::min(end, preview.envelope->scans());
        for (std::size_t s = first; s < end; ++s) {
            for (std::size_t ch = 0; ch < channels; ++ch) {
                Append(text, volts[ch][b.codes[s * channels + ch]], 6);
                text += ch + 1 < channels ? '\t' : '\n';
            }
            if (text.size() >= kPiece) {
                out(text);
                text.clear();
            }
        }
    }
    // The last, shorter piece. Without a buffer, out is never called.
    if (!text.empty()) out(text);
}
