// pellorin-play's --generate WAVES from arbitrary text: a refusal names a
// channel and a word of the text, or the channels hold values a table can be
// made of, and a short table of them has one printed number per cell; the
// codes made straight from the samples are the codes of that table's text.
#include "fuzz/Check.h"
#include "waveform/ChannelWords.h"
#include "waveform/GeneratedCodes.h"
#include "waveform/GeneratedTable.h"
#include "waveform/ScanBuffer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using fuzz::Check;
using waveform::Shape;

// The rules each parsed channel must keep, whatever the words were: finite levels and phase,
// sweeps with both ends above 0 Hz, and a formula present exactly for the formula shape.
void CheckChannel(const waveform::Waveshape& w) {
    Check(std::isfinite(w.low) && std::isfinite(w.high), "levels are numbers");
    Check(std::isfinite(w.phaseDegrees), "the phase is a number");
    const bool sweep = w.shape == Shape::Sweep || w.shape == Shape::LogSweep;
    if (sweep) Check(w.frequency > 0 && w.endFrequency > 0, "a sweep's ends above 0 Hz");
    if (w.shape == Shape::Dc) Check(w.low == w.high, "dc is one level");
    if (w.shape == Shape::Square) Check(w.duty >= 0 && w.duty <= 1, "a duty within the period");
    // Width times frequency may be at most 1: at 100 Hz a pulse may be up to 0.01 s wide.
    if (w.shape == Shape::Pulse)
        Check(w.width > 0 && w.width * w.frequency <= 1, "a pulse within its period");
    // Every shape other than the sweeps, dc, noise and formula repeats and must report periodic().
    if (!sweep && w.shape != Shape::Dc && w.shape != Shape::Noise && w.shape != Shape::Formula)
        Check(w.periodic(), "a periodic shape has its frequency");
    Check(w.formula.has_value() == (w.shape == Shape::Formula), "a formula exactly for expr");
}

void CheckTable(const std::vector<waveform::Waveshape>& channels, int rate) {
    waveform::GenerateSettings settings;
    settings.channels = channels;
    settings.rateHz = rate;
    // 48/rate seconds at rate Hz make 48 rows, the count the row check below expects.
    settings.length = {waveform::GeneratedLength::Kind::Seconds, 48.0 / rate};
    waveform::LoadedTable loaded;
    try {
        loaded = waveform::GenerateTable(settings);
    } catch (const waveform::SampleError& e) {
        // A SampleError ends the test early, but only a formula channel may raise it.
        Check(e.channel() < channels.size(), "a sample's failure names a channel");
        Check(channels[e.channel()].shape == Shape::Formula, "only a formula fails at a sample");
        return;
    }
    const waveform::Table& table = *loaded.table;
    Check(table.rowCount() == 48, "the rows of the length");
    Check(table.columnCount() == channels.size(), "a column per channel");
    std::string scratch;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const auto cells = table.cells(r, scratch);
        Check(cells.size() == channels.size(), "every row holds every channel");
        for (const std::string_view cell : cells) {
            double v = 0;
            // from_chars must consume the whole cell, so a cell like '1.5V' or '' fails.
            const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            Check(ec == std::errc() && end == cell.data() + cell.size(), "a cell is a number");
            Check(std::fabs(v) <= 1e9, "a printed sample within 1e9 V");
        }
    }
    // Each board range 0 to 3 is paired with a different column range, (range + 1) % 4: 0 with 1,
    // 3 with 0.
    for (int range = 0; range < 4; ++range) {
        waveform::ConversionSettings conversion;
        conversion.channels = channels.size() + 1; // the last repeats the code before it
        conversion.boardRange = range;
        conversion.columnRanges.assign(channels.size(), (range + 1) % 4);
        // Codes made straight from the settings must equal codes built from the printed table, so
        // the two paths agree.
        const auto direct = waveform::GenerateCodes(settings, conversion, 20, false);
        const waveform::ScanBuffer codes = waveform::BuildScanBuffer(
            table, conversion.channels, conversion.columnRanges, conversion.boardRange, 20);
        Check(direct && direct->buffer.codes == codes.codes,
              "the direct codes are the codes of the text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Empty inputs and inputs over 2000 bytes are skipped; the first byte sets the rate and the
    // rest are the words.
    if (size < 1 || size > 2000) return 0;
    // Byte 10, for example, gives 566 Hz.
    const int rate = 256 + data[0] * 31; // 256 to 8161 Hz
    const std::string words(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<waveform::Waveshape> channels;
    try {
        channels = waveform::ParseChannels(words);
    } catch (const waveform::WordError& e) {
        // Channel numbers count from 1, and a refusal may name one past the maximum.
        Check(e.channel() >= 1 && e.channel() <= waveform::kMaxGeneratedChannels + 1,
              "a refusal names a channel");
        Check(words.find(e.word()) != std::string::npos, "a refusal names a word of the text");
        // what() is a C string: a word with a NUL byte shows up to it.
        const std::string word = e.word().substr(0, e.word().find('\0'));
        const std::string what = e.what();
        const std::string said = "cannot read '" + word;
        Check(what.find(said) != std::string::npos, "a refusal names its word");
        // A word cut at a NUL also cuts what() there, so the 'expected' part is required only for
        // a whole word.
        Check(word.size() < e.word().size() ||
                  what.find(said + "': expected ") != std::string::npos,
              "a refusal says what was expected");
        return 0;
    }
    Check(!channels.empty() && channels.size() <= waveform::kMaxGeneratedChannels,
          "1 to 16 channels");
    for (const auto& w : channels)
        CheckChannel(w);
    // Only input that parsed reaches the table and code checks.
    CheckTable(channels, rate);
    return 0;
}
