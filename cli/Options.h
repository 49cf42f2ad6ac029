#pragma once
// The command line of pellorin-play, parsed by a pure function so that every
// accepted and refused spelling can be checked without running the program.
#include "pipeline/Settings.h"
#include "waveform/ConversionSettings.h"
#include "waveform/GeneratedLength.h"
#include "waveform/ReadChoice.h"
#include "waveform/Waveshape.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// How long the stream runs: one block, whole passes of the table, a time, or
// until interrupted.
enum class PlayMode { Once, Loops, Seconds, Forever };

inline constexpr int kPlotMinSide = 100;
inline constexpr int kPlotMaxSide = 10000;

// --plot OUT.png [--width W] [--height H] [--lanes|--overlaid] [--show LIST]
// [--from ROW] [--to ROW]: a picture of what would play.
struct PlotRequest {
    std::string file;
    int width = 1200;
    int height = 400;
    std::optional<bool> lanes;          // none: lanes from 4 channels on
    std::uint32_t hidden = 0;           // bit ch: channel ch is not drawn (--show)
    std::optional<std::size_t> fromRow; // counted from 1, both included
    std::optional<std::size_t> toRow;
};

struct Options {
    std::string file;
    // The pipeline's defaults: 8 channels, 0-10V, 1000 Hz.
    std::size_t channels = waveform::ConversionSettings{}.channels;
    int range = waveform::ConversionSettings{}.boardRange;
    int rate = pipeline::kDefaultRateHz;
    PlayMode mode = PlayMode::Once;
    std::uint64_t loops = 1;
    double seconds = 0;
    bool dryRun = false;
    bool codes = false;
    bool stats = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::optional<double> idleVolts; // --idle VOLTS; none: hold the last scan
    std::optional<PlotRequest> plot; // set when --plot was given
    waveform::ReadChoice read;       // --skip-lines, --columns, --run
    bool rateFromFile = false;       // --rate file: the rate of an even time column
    bool resample = false;           // --resample HZ: at the time column's times, at `rate`
    // --generate WAVES in place of FILE: the table is made of these channels,
    // `length` long (--seconds, --periods N or --whole-periods); empty: a file.
    std::vector<waveform::Waveshape> generate;
    waveform::GeneratedLength length;
    std::string save; // --save OUT.tsv: the generated table's text
};

struct ParseResult {
    std::optional<Options> options; // set exactly when error is empty
    std::string error;              // one line that names the argument and why
};

// args without the program name.
ParseResult ParseArguments(std::span<const std::string_view> args);

std::string UsageText(std::string_view program);

// The table's name in messages: FILE as given, "stdin" when FILE is "-",
// "generated" for --generate.
std::string TableName(const Options& options);

// Scans the mode asks for on a table of `rows` rows at `rate` Hz: one block
// (--once), exactly K x R (--loops K), round(S x rate) (--seconds S), or 0 for
// no limit (--forever). Never less than 1 otherwise.
std::uint64_t ScansToPlay(const Options& options, std::size_t rows);

} // namespace cli
