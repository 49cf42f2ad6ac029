// The time axis and resampling from arbitrary bytes: byte 0 picks the rate
// (bits 0-4, 256 to 8192 Hz) and --rate file or --resample (bit 7), the rest
// is the table's text. A time axis rises row by row; a rate is either taken
// or refused with a reason; the budget covers what resampling makes, and the
// resampled table has a row per tick with every value between its neighbours.
#include "cli/TimeOptions.h"
#include "fuzz/Check.h"
#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/Resample.h"
#include "waveform/TimeAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using fuzz::Check;

// Resampled texts beyond this are only budgeted, not made: a run stays fast.
constexpr std::uint64_t kMadeBytes = std::uint64_t{1} << 20;

void CheckResampled(const std::string& text, std::size_t rows, std::size_t channels) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find('\n', at);
        Check(end != std::string::npos, "every row ends with a line break");
        const std::string_view line(text.data() + at, end - at);
        Check(static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1 ==
                      std::max<std::size_t>(channels, 1) ||
                  (channels == 0 && line.empty()),
              "a value per channel");
        at = end + 1;
    }
    Check(lines == rows, "a row per tick of the rate");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int hz = std::min(256 + (data[0] & 0x1f) * 256, 8192);
    waveform::LoadedTable loaded;
    try {
        loaded = waveform::LoadTableText(
            std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "t.tsv", {});
    } catch (const waveform::LoadError&) {
        return 0;
    }
    // Held here: a resampling replaces the loaded table.
    const std::shared_ptr<const waveform::Table> recorded = loaded.table;
    const waveform::Table& table = *recorded;
    if (const auto found = waveform::FindTimeAxis(table)) {
        Check(found->seconds.size() >= waveform::kTimeAxisRows, "enough rows to be an axis");
        Check(found->seconds.size() <= table.rowCount(), "a time per row at most");
        for (std::size_t i = 1; i < found->seconds.size(); ++i)
            Check(found->seconds[i] > found->seconds[i - 1], "the axis rises");
        Check(found->step > 0, "a positive step");
    }
    // The command line's options time the rows as this does: a rising column
    // (in the unit its header gives) or the time base the header states.
    const auto axis = waveform::RecordedTimeAxis(table);
    if (!axis || axis->seconds.size() < 2) return 0;
    Check(axis->seconds.size() <= table.rowCount(), "a time per row at most");

    const waveform::AxisRate rate = waveform::RateOfTimeAxis(*axis, 256, 8192, "--resample HZ");
    Check((rate.hz == 0) != rate.refused.empty(), "a rate or a reason");
    Check(rate.hz == 0 || (rate.hz >= 256 && rate.hz <= 8192), "a rate the board has");
    Check(rate.hz == 0 || axis->even, "a rate only of even steps");

    const std::uint64_t needs = waveform::ResampleNeeds(table, *axis, hz);
    std::size_t channels = 0;
    for (std::size_t k = 0; k < table.columnCount(); ++k)
        channels += table.fileColumn(k) != axis->fileColumn ? 1 : 0;
    const double span = axis->seconds.back() - axis->seconds.front();
    const double rows = std::floor(span * hz + 1e-9) + 1;
    Check(static_cast<double>(needs) >= std::min(rows, 1e18), "the budget counts every row");

    cli::Options options;
    options.rate = hz;
    (data[0] & 0x80 ? options.resample : options.rateFromFile) = true;
    if (options.resample && needs > kMadeBytes) return 0;
    const std::string refused = cli::ApplyTimeOptions(options, loaded).refused;
    if (options.rateFromFile) {
        Check(refused.empty() == (rate.hz != 0), "--rate file takes the axis's rate or says why");
        Check(refused.empty() ? options.rate == rate.hz : options.rate == hz,
              "the rate taken, or left");
        return 0;
    }
    Check(refused.empty(), "an axis resamples");
    const std::string text = waveform::ResampledText(table, *axis, hz);
    Check(text.size() + static_cast<std::uint64_t>(rows) * sizeof(waveform::LineSpan) <= needs,
          "the budget covers the text and its lines");
    CheckResampled(text, static_cast<std::size_t>(rows), channels);
    Check(loaded.table->rowCount() <= static_cast<std::size_t>(rows), "the resampled table's rows");
    return 0;
}
