// pellorin-play's command line from arbitrary bytes (arguments split at NUL
// bytes): the parser either refuses with a reason or gives options that can
// all be played as given.
#include "cli/Options.h"
#include "fuzz/Args.h"
#include "fuzz/Check.h"
#include "waveform/BoardRange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using fuzz::Check;

// Reached only when o.plot is set, and after CheckOptions has held channels to 1..16, so the mask
// below fits in 32 bits.
void CheckPlot(const cli::Options& o) {
    const cli::PlotRequest& plot = *o.plot;
    Check(!plot.file.empty() && !plot.file.starts_with("-"), "a picture's name is no option");
    for (const int side : {plot.width, plot.height})
        Check(side >= cli::kPlotMinSide && side <= cli::kPlotMaxSide, "picture size");
    Check(!plot.fromRow || *plot.fromRow >= 1, "--from counts from 1");
    Check(!plot.toRow || *plot.toRow >= 1, "--to counts from 1");
    Check(!plot.fromRow || !plot.toRow || *plot.fromRow <= *plot.toRow, "--from before --to");
    // One bit per played channel: with 3 channels playing is 0b111, so hidden 0b101 passes
    // (channel 1 shows) and hidden 0b111 fails.
    const std::uint32_t playing = (std::uint32_t{1} << o.channels) - 1;
    Check((~plot.hidden & playing) != 0, "the picture shows a channel that plays");
    Check(!o.codes && !o.stats && !o.idleVolts && o.mode == cli::PlayMode::Once,
          "nothing that shapes a Play goes with --plot");
}

// Checks the scan count that ScansToPlay gives for one assumed row count against each play mode's
// rule; --once expects 20 whatever the rows.
void CheckScans(const cli::Options& o, std::size_t rows) {
    const std::uint64_t scans = cli::ScansToPlay(o, rows);
    switch (o.mode) {
    case cli::PlayMode::Forever:
        Check(scans == 0, "--forever has no end");
        break;
    case cli::PlayMode::Once:
        Check(scans == 20, "--once is one block");
        break;
    case cli::PlayMode::Loops: {
        // An empty table counts as one row here, so --loops 3 with 0 rows expects 3 scans.
        const std::uint64_t r = std::max<std::size_t>(rows, 1);
        // Division tests for overflow without causing it: with the largest size_t row count,
        // --loops 2 does not fit, and then only the lower bound of one scan is checked.
        const bool fits = o.loops <= std::numeric_limits<std::uint64_t>::max() / r;
        Check(!fits || scans == o.loops * r, "--loops K is K x R scans");
        Check(scans >= 1, "at least one scan");
        break;
    }
    case cli::PlayMode::Seconds:
        // When the rate comes from the file, o.rate is not what the count is checked against;
        // otherwise --seconds 2.5 at 1000 Hz must give 2500 scans.
        Check(o.rateFromFile || scans == static_cast<std::uint64_t>(std::round(o.seconds * o.rate)),
              "--seconds S is round(S x rate) scans");
        Check(scans >= 1, "at least one scan");
        break;
    }
}

void CheckOptions(const cli::Options& o, std::span<const std::string_view> args) {
    // A help or version request is accepted without any of the play checks below.
    if (o.help || o.version) return;
    if (!o.generate.empty()) {
        Check(o.file.empty(), "--generate takes the place of the table file");
        Check(o.generate.size() <= 16, "at most 16 generated channels");
        Check(o.read.isDefault() && !o.rateFromFile && !o.resample, "nothing reads a file");
        Check(o.save.empty() || !o.save.starts_with("-"), "a saved table's name is no option");
    } else {
        // The named file must equal one of the given strings, so the parser cannot have built a
        // file name of its own.
        Check(!o.file.empty() && std::find(args.begin(), args.end(), o.file) != args.end(),
              "the table file is one of the arguments");
        Check(o.save.empty(), "--save only with --generate");
    }
    Check(o.channels >= 1 && o.channels <= 16, "channels 1 to 16");
    Check(o.range >= 0 && o.range < 4, "a board range");
    Check(o.rate >= 256 && o.rate <= 8192, "rate 256 to 8192 Hz");
    Check(o.loops >= 1, "at least one loop");
    if (o.mode == cli::PlayMode::Seconds)
        Check(o.seconds > 0 && o.seconds <= 1e9, "--seconds above 0, at most 10^9");
    if (o.idleVolts) {
        Check(std::isfinite(*o.idleVolts), "--idle is a finite level");
        Check(*o.idleVolts >= waveform::RangeLowVolts(o.range) &&
                  *o.idleVolts <= waveform::RangeHighVolts(o.range),
              "--idle within the range");
    }
    Check(!(o.rateFromFile && o.resample), "one source of the rate");
    if (!o.read.columns.empty()) {
        for (const waveform::ColumnSpan& span : o.read.columns)
            Check(span.first <= span.last, "a column span runs forward");
        // What the hint prints for the columns reads back as the same columns.
        std::string why;
        // The printed list is parsed again and must give the same spans; on a parse failure, why
        // gets the reason and the result is empty.
        const auto again = waveform::ParseColumnList(waveform::ColumnListText(o.read.columns), why);
        Check(again && *again == o.read.columns, "the column list reads back");
    }
    if (o.plot) CheckPlot(o);
    // Zero, one, a large odd count and the size_t maximum exercise the empty, single-row, ordinary
    // and overflowing cases of CheckScans.
    for (const std::size_t rows : {std::size_t{0}, std::size_t{1}, std::size_t{1000003},
                                   std::numeric_limits<std::size_t>::max()})
        CheckScans(o, rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Args args(std::span(data, size));
    const cli::ParseResult result = cli::ParseArguments(args.views());
    // The parser must give exactly one of the two: options, or a non-empty error.
    Check(result.options.has_value() == result.error.empty(), "options exactly when no error");
    // The same views go to CheckOptions so it can look for the table file among them.
    if (result.options) CheckOptions(*result.options, args.views());
    return 0;
}
