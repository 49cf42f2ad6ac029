// What the plot and pellorin-play's warnings compute from a loaded table and
// the settings: the preview (codes, min/max envelope, warnings) and the
// reading hint. The first four bytes pick the settings and the reading
// choice, the rest is the table's text.
//   byte 0: channels 1 to 16
//   byte 1: board range (bits 0-1), lines left out (bits 2-4), run (bits 5-6:
//           none, 1, 2, all), padding scans of the player (bit 7)
//   byte 2: four column ranges, two bits each, repeated over the columns
//   byte 3: columns chosen: none for 0, else a first column (bits 0-2) and a
//           span (bits 3-5, 7 to the last), then column 1 (bit 6)
#include "cli/Options.h"
#include "fuzz/Check.h"
#include "waveform/BoardRange.h"
#include "waveform/ConversionMessage.h"
#include "waveform/LoadError.h"
#include "waveform/NumberText.h"
#include "waveform/Preview.h"
#include "waveform/ReadingHint.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using fuzz::Check;

constexpr std::string_view kName = "fuzz.tsv";
constexpr std::size_t kPlayerPad = 19;

waveform::ReadChoice ChoiceOf(std::uint8_t reading, std::uint8_t columns) {
    waveform::ReadChoice choice;
    choice.skipLines = (reading >> 2) & 7;
    constexpr std::size_t kRuns[] = {0, 1, 2, waveform::ReadChoice::kAllRuns};
    choice.run = kRuns[(reading >> 5) & 3];
    if (columns != 0) {
        const std::size_t first = columns & 7;
        const std::size_t span = (columns >> 3) & 7;
        choice.columns.push_back(
            {first, span == 7 ? waveform::ColumnSpan::kOpenEnd : first + span});
        if (columns & 0x40) choice.columns.push_back({0, 0});
    }
    return choice;
}

void CheckWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        Check(!w.empty() && w.find_first_of("\r\n") == std::string::npos, "a warning is one line");
}

// The envelope against the codes themselves.
void CheckEnvelope(const waveform::Envelope& envelope, const waveform::ScanBuffer& buffer,
                   std::size_t from, std::size_t to) {
    const std::size_t scans = buffer.rows;
    const std::size_t channels = buffer.channels;
    Check(envelope.channels() == channels && envelope.scans() == scans, "envelope shape");
    std::size_t span = waveform::Envelope::kFold;
    for (const auto& level : envelope.levels()) {
        Check(level.span == span, "each level folds 16 of the one below");
        Check(level.entries == (scans + span - 1) / span, "entries cover the scans");
        Check(level.min.size() == level.entries * channels && level.max.size() == level.min.size(),
              "an entry per channel");
        span *= waveform::Envelope::kFold;
    }
    if (scans == 0) return;
    from %= scans;
    to = from + 1 + to % (scans - from);
    for (std::size_t ch = 0; ch < channels; ++ch) {
        std::uint16_t low = 65535, high = 0;
        for (std::size_t s = from; s < to; ++s) {
            low = std::min(low, buffer.codes[s * channels + ch]);
            high = std::max(high, buffer.codes[s * channels + ch]);
        }
        Check(envelope.range(buffer, ch, from, to) == std::pair(low, high), "range of the codes");
    }
}

void CheckPreview(const waveform::Preview& preview, const waveform::Table& table, std::size_t pad,
                  std::span<const std::uint8_t> where) {
    CheckWarnings(preview.warnings);
    if (!preview.buffer) {
        Check(!preview.warnings.empty(), "a cell that stops Play is warned of");
        return;
    }
    const waveform::ScanBuffer& buffer = *preview.buffer;
    const std::size_t channels = preview.settings.channels;
    Check(buffer.channels == channels && buffer.rows == table.rowCount(), "buffer shape");
    // A choice may leave no row at all, and then there is nothing to pad with.
    Check(buffer.codes.size() == (buffer.rows == 0 ? 0 : (buffer.rows + pad) * channels),
          "R x N codes plus padding");
    for (std::size_t ch = 0; ch < channels && buffer.rows > 0; ++ch) {
        const int g = preview.settings.channelRange(ch);
        const double volts = waveform::CodeToVolts(buffer.codes[ch], g);
        Check(volts >= waveform::RangeLowVolts(g) && volts < waveform::RangeHighVolts(g),
              "a code's volts within its range");
    }
    CheckEnvelope(*preview.envelope, buffer, where.size() > 0 ? where[0] * 7u : 0,
                  where.size() > 1 ? where[1] * 13u : 0);
    // The command line warns from the codes it converted: the same warnings.
    const auto again = waveform::PreviewOfCodes(preview.table, preview.settings, preview.buffer);
    Check(again.warnings == preview.warnings, "warnings of the same codes");
}

// A hint's options, given to pellorin-play, choose what the hint chose, and
// that choice plays every kept cell as a number.
void CheckHint(const waveform::ReadingHint& hint, const std::string& text) {
    Check(!hint.why.empty() && hint.why.find_first_of("\r\n") == std::string::npos,
          "a hint says why on one line");
    Check(hint.options == waveform::ChoiceOptions(hint.choice), "the hint's options");
    std::vector<std::string> words{std::string(kName)};
    for (std::size_t at = 0; at <= hint.options.size();) {
        const std::size_t space = std::min(hint.options.find(' ', at), hint.options.size());
        words.push_back(hint.options.substr(at, space - at));
        at = space + 1;
    }
    const std::vector<std::string_view> args(words.begin(), words.end());
    const auto parsed = cli::ParseArguments(args);
    Check(parsed.options && parsed.options->read == hint.choice, "the options read back");
    const auto loaded = waveform::LoadTableText(text, kName, hint.choice);
    const waveform::Table& table = *loaded.table;
    Check(table.rowCount() > 0 && table.columnCount() > 0, "a hinted table plays");
    std::string scratch;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const auto cells = table.cells(r, scratch);
        Check(cells.size() == table.columnCount(), "a hinted table has every cell");
        for (const auto cell : cells) {
            double volts = 0;
            Check(waveform::CellToDouble(cell, volts), "a hinted table's cell is a number");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    const waveform::ReadChoice choice = ChoiceOf(data[1], data[3]);
    waveform::LoadedTable loaded;
    try {
        loaded = waveform::LoadTableText(text, kName, choice);
    } catch (const waveform::LoadError& e) {
        Check(*e.what() != '\0', "a load failure says why");
        return 0;
    }
    waveform::ConversionSettings settings;
    settings.channels = 1 + data[0] % 16;
    settings.boardRange = data[1] & 3;
    for (std::size_t k = 0; k < loaded.table->columnCount(); ++k)
        settings.columnRanges.push_back((data[2] >> (2 * (k % 4))) & 3);
    const std::size_t pad = (data[1] & 0x80) ? kPlayerPad : 0;

    const waveform::Preview preview = waveform::MakePreview(loaded.table, settings, pad);
    CheckPreview(preview, *loaded.table, pad, std::span(data, size).subspan(4));
    if (!preview.buffer) {
        try {
            (void)waveform::BuildScanBuffer(*loaded.table, settings.channels, settings.columnRanges,
                                            settings.boardRange);
            fuzz::Fail("a preview without codes has a cell that stops the conversion");
        } catch (const waveform::ConversionError& e) {
            const std::string line = waveform::ConversionCompilerLine(e, kName);
            Check(line.starts_with(std::string(kName) + ":"), "the failure names the file");
        }
    }
    if (choice.isDefault()) {
        const auto hint =
            waveform::FindReadingHint(*loaded.table, [&](const waveform::ReadChoice& c) {
                return waveform::LoadTableText(text, kName, c);
            });
        if (hint) CheckHint(*hint, text);
    }
    return 0;
}
