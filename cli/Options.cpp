/*
 * Turns the command-line words into Options in one pass. Parser::run hands each argument to step,
 * which sends plain words to file, switches to flag and value options to valued; each of these
 * checks its own value and stores it. finish then applies the rules that need the whole line, such
 * as the --generate checks, --plot conflicts and the --seconds scan count. The first error stops
 * the pass and becomes the result's message. Picture settings are kept in the parser's own fields
 * and are copied into options_.plot only when --plot was given.
 */
#include "cli/Options.h"

#include "board/BoardLimits.h"
#include "board/PlayerEvents.h"
#include "waveform/BoardRange.h"
#include "waveform/ChannelWords.h"
#include "waveform/GeneratedTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace cli {
namespace {

// The largest --seconds value accepted; the help text and the error message in valued both write
// out this same figure.
constexpr double kMaxSeconds = 1000000000;

// Accepts only text that is one whole integer of T: "12" gives 12, but "12x", " 12", "+3", an
// empty string or a value too large for T give nullopt. from_chars accepts no leading space or
// plus sign.
template <class T> std::optional<T> WholeNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Fixed notation only, so "1e3" stops after "1" and is refused because ptr is not at the end. Any
// non-finite result is refused too. A negative or zero value passes this check; the --seconds
// handler rejects it.
std::optional<double> Seconds(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// General notation, so "-2.5" and "1e-3" are both accepted. --idle levels and --periods counts
// both go through here, and each caller applies its own range.
std::optional<double> Volts(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Wraps the text as 'text' for error messages, with nothing inside it escaped.
std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

// Holds the argument list, the read position, the first error and what each option leaves for
// later checks (which option claimed an exclusive group, and the picture settings).
class Parser {
public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    // The loop stops at the first error, and finish runs only on a clean line, so a message always
    // names the earliest problem. The picture fields keep their defaults unless --width, --lanes
    // and the like set them.
    ParseResult run() {
        while (error_.empty() && next_ < args_.size())
            step(args_[next_++]);
        if (error_.empty()) finish();
        if (!error_.empty()) return {std::nullopt, error_};
        if (options_.plot) {
            options_.plot->width = width_;
            options_.plot->height = height_;
            options_.plot->lanes = lanes_;
            options_.plot->hidden = hidden_;
            options_.plot->fromRow = fromRow_;
            options_.plot->toRow = toRow_;
        }
        return {options_, {}};
    }

private:
    // The checks that need the whole command line.
    void finish() {
        // --help and --version skip every later check, so "--help" with no table file still
        // parses.
        if (options_.help || options_.version) return;
        // Runs first because it can reset the play mode to Once for a picture and can set the
        // channel count from the generated channels. The --plot and --show checks below depend on
        // both.
        generated();
        if (!error_.empty()) return;
        if (options_.file.empty() && options_.generate.empty()) {
            error_ = "no table file given";
        } else if (sized_ && !options_.plot) {
            error_ = "--width and --height size the picture of --plot, which is missing";
        } else if (!drawOption_.empty() && !options_.plot) {
            error_ = drawOption_ + " shapes the picture of --plot, which is missing";
        } else if (fromRow_ && toRow_ && *toRow_ < *fromRow_) {
            error_ = "--to " + std::to_string(*toRow_) + " comes before --from " +
                     std::to_string(*fromRow_);
        } else if (hidden_ != 0 && (~hidden_ & ((1u << options_.channels) - 1)) == 0) {
            error_ = "--show names none of the " + std::to_string(options_.channels) +
                     " channels that play";
        } else if (options_.plot) {
            // Names the first option given that only matters when playing. A mode other than
            // --once counts, and an empty modeOption_ (no mode given, or one cleared by generated)
            // gives an empty name.
            const std::string unplayed = options_.codes   ? "--codes"
                                         : options_.stats ? "--stats"
                                         : options_.idleVolts
                                             ? "--idle"
                                             : (modeOption_ == "--once" ? "" : modeOption_);
            if (!unplayed.empty())
                error_ = unplayed + " does not go with --plot, which draws what would play and "
                                    "plays nothing";
        } else if (options_.idleVolts) {
            // Checks the --idle level against the limits of the chosen range. idleText_ repeats
            // the level exactly as it was typed.
            const int range = options_.range;
            const double volts = *options_.idleVolts;
            if (volts < waveform::RangeLowVolts(range) || volts > waveform::RangeHighVolts(range))
                error_ = "--idle " + idleText_ + ": outside " +
                         std::string(waveform::kRangeNames[static_cast<std::size_t>(range)]);
        }
        // round(S x rate) scans: a time shorter than half a scan would play none.
        if (error_.empty() && options_.mode == PlayMode::Seconds && !options_.rateFromFile &&
            std::round(options_.seconds * options_.rate) < 1)
            error_ = "--seconds " + secondsText_ + ": less than one scan at " +
                     std::to_string(options_.rate) + " Hz";
    }

    void step(std::string_view arg) {
        // After "--" every word is a table file. A lone "-" (standard input) and any word not
        // starting with '-' are files too.
        if (onlyFiles_ || arg == "-" || !arg.starts_with("-")) return file(arg);
        if (arg == "--") {
            onlyFiles_ = true;
            return;
        }
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Only long options can carry "=value". "-q=1" stays one whole name and falls through to
        // "unknown option".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // Switches are tried first. flag returns true even when it has set an error, so such a
        // name never reaches the value list.
        if (flag(name, inlineValue)) return;
        if (name == "--channels" || name == "--range" || name == "--rate" || name == "--loops" ||
            name == "--seconds" || name == "--idle" || name == "--plot" || name == "--width" ||
            name == "--height" || name == "--columns" || name == "--skip-lines" ||
            name == "--run" || name == "--resample" || name == "--show" || name == "--from" ||
            name == "--to" || name == "--generate" || name == "--periods" || name == "--save") {
            // The next argument is taken as the value even if it looks like an option. "--rate
            // --dry-run" makes "--dry-run" the rate, and the number check refuses it. When
            // takeValue has set an error, valued is skipped.
            const auto value = inlineValue ? inlineValue : takeValue(name);
            if (value) valued(name, *value);
            return;
        }
        error_ = "unknown option " + Quoted(arg);
    }

    // Returns true when the name is a switch, whether it is stored or refused; false lets step try
    // the value options. A switch given with "=value" is refused.
    bool flag(std::string_view name, std::optional<std::string_view> inlineValue) {
        bool* target = nullptr;
        if (name == "--dry-run") target = &options_.dryRun;
        if (name == "--codes") target = &options_.codes;
        if (name == "--stats") target = &options_.stats;
        if (name == "--quiet" || name == "-q") target = &options_.quiet;
        if (name == "--help" || name == "-h") target = &options_.help;
        if (name == "--version") target = &options_.version;
        // Joins the length group with --periods, so the two refuse each other. Its count is 0
        // because the generator works out the length itself.
        if (name == "--whole-periods") {
            if (inlineValue) {
                error_ = "--whole-periods takes no value";
                return true;
            }
            setLength(name, {waveform::GeneratedLength::Kind::WholePeriods, 0});
            return true;
        }
        if (name == "--lanes" || name == "--overlaid") {
            if (inlineValue) {
                error_ = std::string(name) + " takes no value";
                return true;
            }
            // lanes_ remembers the first choice. Repeating the same switch is fine, but the
            // opposite one is refused.
            if (lanes_ && *lanes_ != (name == "--lanes")) {
                error_ = "--lanes and --overlaid cannot be combined";
                return true;
            }
            lanes_ = name == "--lanes";
            drawOption_ = std::string(name);
            return true;
        }
        const bool once = name == "--once";
        const bool forever = name == "--forever";
        if (!target && !once && !forever) return false;
        if (inlineValue) {
            error_ = std::string(name) + " takes no value";
            return true;
        }
        // Repeating a boolean switch is harmless. --once and --forever go through setMode, so they
        // conflict with any other play mode.
        if (target) *target = true;
        if (once) setMode(name, PlayMode::Once);
        if (forever) setMode(name, PlayMode::Forever);
        return true;
    }

    void valued(std::string_view name, std::string_view value) {
        // rateOption_ holds "name value", such as "--rate 500" or "--rate file". A later --rate or
        // --resample is allowed only if the earlier one had the same name, and then the later
        // value wins. "--rate 500 --resample 1000" is refused.
        if ((name == "--rate" || name == "--resample") && !rateOption_.empty() &&
            !rateOption_.starts_with(std::string(name) + " ")) {
            error_ = rateOption_ + " and " + std::string(name) + " " + std::string(value) +
                     " cannot be combined: the play rate comes from one of them";
            return;
        }
        if (name == "--channels") {
            const auto n = WholeNumber<std::size_t>(value);
            // Accepted range is 1 to board::kChannels. channelsGiven_ stops generated from
            // replacing the count with the number of generated channels.
            if (!n || *n < 1 || *n > static_cast<std::size_t>(board::kChannels)) {
                error_ = "--channels must be a whole number from 1 to " +
                         std::to_string(board::kChannels) + ", not " + Quoted(value);
                return;
            }
            options_.channels = *n;
            channelsGiven_ = true;
        } else if (name == "--range") {
            const auto range = waveform::ParseRangeName(value);
            if (!range) {
                error_ = "--range: unknown range " + Quoted(value) +
                         " (choose 0-5V, \u00b15V, 0-10V or \u00b110V; +-5V and +-10V work too)";
                return;
            }
            options_.range = *range;
        } else if (name == "--idle") {
            // "hold" clears any level set earlier, so the last --idle given wins.
            if (value == "hold") {
                options_.idleVolts.reset();
                return;
            }
            const auto volts = Volts(value);
            if (!volts) {
                error_ = "--idle takes 'hold' or a level in volts such as 0 or -2.5, not " +
                         Quoted(value);
                return;
            }
            options_.idleVolts = *volts;
            idleText_ = std::string(value);
        } else if (name == "--rate" && value == "file") {
            options_.rateFromFile = true;
            rateOption_ = "--rate file";
        } else if (name == "--rate" || name == "--resample") {
            const auto hz = WholeNumber<int>(value);
            if (!hz || *hz < board::kMinRateHz || *hz > board::kMaxRateHz) {
                error_ = std::string(name) + " must be a whole number of hertz from " +
                         std::to_string(board::kMinRateHz) + " to " +
                         std::to_string(board::kMaxRateHz) + ", not " + Quoted(value);
                return;
            }
            options_.rate = *hz;
            // Records which of the two options set the rate, so a later --rate after --resample
            // (or the other way round) is caught above.
            options_.resample = name == "--resample";
            rateOption_ = std::string(name) + " " + std::string(value);
        } else if (name == "--loops") {
            const auto k = WholeNumber<std::uint64_t>(value);
            // Zero loops is refused. ScansToPlay caps loops times rows at the largest uint64
            // instead of letting it wrap around.
            if (!k || *k < 1) {
                error_ = "--loops must be a whole number of at least 1, not " + Quoted(value);
                return;
            }
            options_.loops = *k;
            setMode(name, PlayMode::Loops);
        } else if (name == "--seconds") {
            const auto s = Seconds(value);
            // Accepted range is above 0 and at most kMaxSeconds. The text is kept exactly as typed
            // for the scan-count message in finish.
            if (!s || *s <= 0 || *s > kMaxSeconds) {
                error_ = "--seconds must be a number of seconds above 0 and at most "
                         "1000000000 (such as 2.5), not " +
                         Quoted(value);
                return;
            }
            options_.seconds = *s;
            secondsText_ = std::string(value);
            setMode(name, PlayMode::Seconds);
        } else if (name == "--columns") {
            std::string why;
            const auto columns = waveform::ParseColumnList(value, why);
            if (!columns) {
                error_ = "--columns: " + why;
                return;
            }
            options_.read.columns = *columns;
        } else if (name == "--skip-lines") {
            const auto n = WholeNumber<std::size_t>(value);
            // Zero is allowed and means no lines are skipped.
            if (!n) {
                error_ = "--skip-lines must be a whole number of lines, not " + Quoted(value);
                return;
            }
            options_.read.skipLines = *n;
        } else if (name == "--run") {
            const auto k = WholeNumber<std::size_t>(value);
            // For "all", WholeNumber gives nullopt, so the "all" test must come first. The ternary
            // below then stores kAllRuns, not *k.
            if (value != "all" && (!k || *k < 1)) {
                error_ = "--run takes 'all' or the number of a run from 1, not " + Quoted(value);
                return;
            }
            options_.read.run = value == "all" ? waveform::ReadChoice::kAllRuns : *k;
        } else if (name == "--plot") {
            plotFile(value);
        } else if (name == "--generate") {
            generateChannels(value);
        } else if (name == "--periods") {
            const auto n = Volts(value);
            // Goes through Volts, so "1.5" and "1e2" periods both parse; zero and negative counts
            // are refused.
            if (!n || *n <= 0) {
                error_ = "--periods must be a number of periods above 0, not " + Quoted(value);
                return;
            }
            setLength(name, {waveform::GeneratedLength::Kind::Periods, *n});
        } else if (name == "--save") {
            // An empty name, or one starting with '-', is refused, since it is most likely an
            // option that lost its file name; a "./" prefix lets such a name through.
            if (value.empty() || value.starts_with("-")) {
                error_ = "--save: refusing to write a file named " + Quoted(value) +
                         (value.empty() ? ""
                                        : ", which looks like an option (write ./" +
                                              std::string(value) + " to mean a file)");
                return;
            }
            options_.save = std::string(value);
        } else if (name == "--show") {
            showChannels(value);
        } else if (name == "--from" || name == "--to") {
            const auto row = WholeNumber<std::size_t>(value);
            if (!row || *row < 1) {
                error_ = std::string(name) + " takes a row number from 1, not " + Quoted(value);
                return;
            }
            (name == "--from" ? fromRow_ : toRow_) = *row;
            drawOption_ = std::string(name);
        } else {
            // Only --width and --height reach this branch, because the value list in step names no
            // other option.
            pictureSide(name, value);
        }
    }

    // Only one --generate is accepted per command line. A WordError from the word parser becomes
    // the error message instead of leaving the parser.
    void generateChannels(std::string_view value) {
        if (!options_.generate.empty()) {
            error_ = "one --generate at a time: put every channel in one WAVES argument, separated "
                     "by ';'";
            return;
        }
        try {
            options_.generate = waveform::ParseChannels(value);
        } catch (const waveform::WordError& e) {
            error_ = std::string("--generate: ") + e.what();
        }
    }

    // The length options form one group, so --periods and --whole-periods refuse each other.
    // Repeating the same one lets the last value win.
    void setLength(std::string_view name, waveform::GeneratedLength length) {
        if (claim(lengthOption_, name, "the table has one length")) options_.length = length;
    }

    // --generate in place of FILE. --seconds S alone makes the table S long,
    // so it plays exactly round(S x rate) scans, one pass; with --periods or
    // --whole-periods making the length, --seconds is the play's length as
    // for a file.
    void generated() {
        // Without --generate, a length option or --save has nothing to act on, so each is refused.
        if (options_.generate.empty()) {
            if (!lengthOption_.empty())
                error_ = lengthOption_ + " gives a generated table's length; it needs --generate";
            else if (!options_.save.empty())
                error_ = "--save writes a generated table; it needs --generate";
            return;
        }
        if (!options_.file.empty()) {
            error_ = "--generate takes the place of the table file: got " + Quoted(options_.file) +
                     " too";
        } else if (!options_.read.isDefault() || options_.rateFromFile || options_.resample) {
            error_ = "--skip-lines, --columns, --run, --rate file and --resample read a file; "
                     "they do not go with --generate";
        } else if (!options_.save.empty() && options_.plot &&
                   options_.plot->file == options_.save) {
            error_ = "--save and --plot name the same file " + Quoted(options_.save);
        }
        if (!error_.empty()) return;
        // With no length option, --seconds S sets the table length to S. With --plot it only sets
        // that length: the mode goes back to Once and modeOption_ is cleared, so finish neither
        // refuses --seconds alongside --plot nor runs the scan-count check on it.
        if (lengthOption_.empty() && options_.mode == PlayMode::Seconds) {
            options_.length = {waveform::GeneratedLength::Kind::Seconds, options_.seconds};
            // Only the length, for a picture: it plays nothing.
            if (options_.plot) {
                modeOption_.clear();
                options_.mode = PlayMode::Once;
            }
        }
        // With no --channels, the scan holds one channel per generated wave.
        if (!channelsGiven_) options_.channels = options_.generate.size();
    }

    void plotFile(std::string_view value) {
        if (value.empty()) {
            error_ = "--plot needs the name of a PNG file to write";
            return;
        }
        // A name like "-q" is almost always an option that lost its file name.
        if (value.starts_with("-")) {
            error_ = "--plot: refusing to write a file named " + Quoted(value) +
                     ", which looks like an option (write ./" + std::string(value) +
                     " to mean a file)";
            return;
        }
        // A repeated --plot replaces the file name but keeps the same picture request.
        if (!options_.plot) options_.plot.emplace();
        options_.plot->file = std::string(value);
    }

    // 1,3,5-8: the channels the picture draws, counted from 1.
    void showChannels(std::string_view value) {
        // Each --show starts from an empty set, so the last one wins. For "1,3,5-8", items are
        // split at commas and ranges at '-', giving bits 0, 2 and 4 to 7 (0xF5). Empty items,
        // "1,", "8-5" and "-3" all fail WholeNumber or the range test.
        std::uint32_t shown = 0;
        std::string_view rest = value;
        while (error_.empty()) {
            const std::string_view item = rest.substr(0, rest.find(','));
            const auto dash = item.find('-');
            const auto low = WholeNumber<int>(item.substr(0, dash));
            const auto high =
                dash == std::string_view::npos ? low : WholeNumber<int>(item.substr(dash + 1));
            if (!low || !high || *low < 1 || *high < *low || *high > board::kChannels) {
                error_ = "--show takes channels from 1 to " + std::to_string(board::kChannels) +
                         " like 1,3,5-8, not " + Quoted(value);
                return;
            }
            for (int ch = *low; ch <= *high; ++ch)
                shown |= 1u << (ch - 1);
            // The loop ends once the item reached the end of rest, that is, when no comma is left.
            if (item.size() == rest.size()) break;
            rest.remove_prefix(item.size() + 1);
        }
        // Every channel the list leaves out is set in hidden_, including those above the played
        // count.
        hidden_ = ~shown;
        drawOption_ = "--show";
    }

    void pictureSide(std::string_view name, std::string_view value) {
        const auto side = WholeNumber<int>(value);
        // Both sides must be between kPlotMinSide and kPlotMaxSide. sized_ lets finish refuse
        // --width or --height when there is no --plot.
        if (!side || *side < kPlotMinSide || *side > kPlotMaxSide) {
            error_ = std::string(name) + " must be a whole number of pixels from " +
                     std::to_string(kPlotMinSide) + " to " + std::to_string(kPlotMaxSide) +
                     ", not " + Quoted(value);
            return;
        }
        (name == "--width" ? width_ : height_) = *side;
        sized_ = true;
    }

    // Takes the next argument whatever it looks like and moves past it, so it is never read as an
    // option of its own.
    std::optional<std::string_view> takeValue(std::string_view name) {
        if (next_ >= args_.size()) {
            error_ = std::string(name) + " needs a value";
            return std::nullopt;
        }
        return args_[next_++];
    }

    void setMode(std::string_view name, PlayMode mode) {
        if (claim(modeOption_, name, "choose one of --once, --loops, --seconds, --forever"))
            options_.mode = mode;
    }

    // `taken` holds the option given of a group that exclude each other; a
    // second one of the group is refused (false, with the reason).
    bool claim(std::string& taken, std::string_view name, std::string_view why) {
        // Giving the same option again is accepted, and the caller stores its newer value. A
        // different member of the group is refused with the group's reason.
        if (!taken.empty() && taken != name) {
            error_ =
                taken + " and " + std::string(name) + " cannot be combined: " + std::string(why);
            return false;
        }
        taken = std::string(name);
        return true;
    }

    void file(std::string_view arg) {
        if (!options_.file.empty()) {
            error_ =
                "one table file at a time: got " + Quoted(options_.file) + " and " + Quoted(arg);
            return;
        }
        // Only an empty argument reaches this test, since step sends every word not starting with
        // '-' here.
        if (arg.empty()) {
            error_ = "the table file name is empty";
            return;
        }
        options_.file = std::string(arg);
    }

    std::span<const std::string_view> args_;
    // Index of the next argument to read; takeValue also moves it forward.
    std::size_t next_ = 0;
    // Set by "--"; after it, step treats every argument as a file name.
    bool onlyFiles_ = false;
    // Holds the option that chose the play mode. generated clears it when a generated picture
    // turns --seconds into a length only.
    std::string modeOption_;
    std::string rateOption_;
    std::string lengthOption_; // --periods or --whole-periods
    bool channelsGiven_ = false;
    std::string idleText_;    // --idle's level as given, for the message
    std::string secondsText_; // --seconds as given
    bool sized_ = false;
    std::string drawOption_; // the last of --lanes, --overlaid, --show, --from, --to
    // Empty until --lanes or --overlaid is given; true for --lanes.
    std::optional<bool> lanes_;
    // Bit n set means channel n+1 is not drawn. It stays 0 when --show is not given.
    std::uint32_t hidden_ = 0;
    std::optional<std::size_t> fromRow_, toRow_;
    // The defaults come from PlotRequest itself, so a picture without --width or --height keeps
    // them.
    int width_ = PlotRequest{}.width;
    int height_ = PlotRequest{}.height;
    Options options_;
    std::string error_;
};

} // namespace

// Uses a fresh Parser for each call, so no state carries over between parses.
ParseResult ParseArguments(std::span<const std::string_view> args) {
    return Parser(args).run();
}

// A generated table uses the generator's fixed name, and "-" is shown as "stdin" in messages.
std::string TableName(const Options& options) {
    if (!options.generate.empty()) return std::string(waveform::kGeneratedName);
    return options.file == "-" ? "stdin" : options.file;
}

// Takes its defaults from a default-built Options and its limits from the board constants, so the
// help text follows any change to either.
std::string UsageText(std::string_view program) {
    const std::string p(program);
    const Options defaults;
    return "Usage: " + p +
           " FILE [OPTION]...\n"
           "  or:  " +
           p +
           " --generate WAVES [OPTION]...\n"
           "Plays a tab- or comma-separated table of voltages to the board, one scan per row.\n"
           "FILE - reads the table from standard input.\n"
           "  --generate WAVES  a generated table in place of FILE, one channel per ';':\n"
           "                 sine 50Hz 4Vpp +5V; square 10Hz 0V..5V duty 25%; dc 2.5V\n"
           "                 shapes: sine square triangle sawtooth dc pulse noise sweep\n"
           "                 logsweep expr; words: 50Hz, 0V..5V, 4Vpp, +5V, 90deg, duty 25%,\n"
           "                 width 2ms, seed 7, rising|falling, 10Hz..1kHz (sweeps),\n"
           "                 expr FORMULA of t in seconds (2.5 + 2*sin(2*pi*50*t))\n"
           "  --periods N    the generated table holds N periods of its slowest channel\n"
           "  --whole-periods  the shortest length at which every channel ends on a whole\n"
           "                 period, so a loop has no seam; refused for noise, sweeps and\n"
           "                 formulas (no period); where no such length lies within\n"
           "                 10 million rows, the nearest is offered as --seconds S\n"
           "                 (default length: --seconds S, or 1 s; --seconds S alone makes\n"
           "                 the table S long and plays it once through)\n"
           "  --save OUT.tsv write the generated table's volts (a plain load reads it back\n"
           "                 to the same codes) and play nothing; an existing OUT.tsv is\n"
           "                 replaced\n"
           "Options (the flags are off unless given):\n"
           "  --channels N   channels per scan, 1 to " +
           std::to_string(board::kChannels) + " (default " + std::to_string(defaults.channels) +
           ")\n"
           "  --range R      board range: 0-5V, \u00b15V, 0-10V or \u00b110V; +-5V, +-10V also\n"
           "                 (default " +
           std::string(waveform::kRangeNames[static_cast<std::size_t>(defaults.range)]) +
           ")\n"
           "  --rate HZ      scans per second, " +
           std::to_string(board::kMinRateHz) + " to " + std::to_string(board::kMaxRateHz) +
           " (default " + std::to_string(defaults.rate) +
           ");\n"
           "                 file: the rate of the table's even time column\n"
           "                 (in the unit its header gives: s, ms, us, ns; seconds if none)\n"
           "  --resample HZ  play at HZ the values at the times of the table's time column,\n"
           "                 interpolated linearly (the time column itself does not play);\n"
           "                 a header's Start and Increment time a column of sample\n"
           "                 numbers, or a table without a time column\n"
           "  --columns LIST the file's columns to play, in this order, counted from 1:\n"
           "                 2,3 or 2- (2 to the last) or 3,1 (default: every column)\n"
           "  --skip-lines N leave out the first N lines (not played, not counted)\n"
           "  --run K|all    a table of runs (blocks of numbers between lines of text):\n"
           "                 play run K, or all runs one after the other without the text\n"
           "  --once         one block of 20 scans (default; one of --once, --loops, --seconds,\n"
           "                 --forever at a time)\n"
           "  --loops K      exactly K passes over the table (K x R scans)\n"
           "  --seconds S    exactly round(S x rate) scans\n"
           "  --forever      until Ctrl-C or SIGTERM\n"
           "  --idle hold|V  when the stream ends: hold the last scan, or send one block\n"
           "                 of V volts on every channel (default hold)\n"
           "  --dry-run      load and convert only; print the summary, send nothing\n"
           "                 (default: play to the board)\n"
           "  --codes        print the codes of each row as hex (the raw data view)\n"
           "  --stats        print the time of each phase, peak memory and the codes' sum\n"
           "  --plot PNG     draw what would play (every channel in volts over time, with\n"
           "                 the warnings) into the PNG file, replacing it; plays nothing.\n"
           "                 Never onto the table itself nor a name beginning with '-'\n"
           "  --width W      the picture's width in pixels, " +
           std::to_string(kPlotMinSide) + " to " + std::to_string(kPlotMaxSide) +
           " (default 1200)\n"
           "  --height H     the picture's height in pixels, " +
           std::to_string(kPlotMinSide) + " to " + std::to_string(kPlotMaxSide) +
           " (default 400)\n"
           "  --lanes, --overlaid  the picture draws each channel in a lane of its own,\n"
           "                 or all over one volt axis (default: lanes from 4 channels)\n"
           "  --show LIST    the channels the picture draws, like 1,3,5-8 (default: all)\n"
           "  --from ROW, --to ROW  the rows the picture spans, counted from 1\n"
           "                 (default: the whole table)\n"
           "  -q, --quiet    print nothing but errors and what --codes, --stats ask for\n"
           "                 (default: the summary line and the progress on stderr)\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the program's version and exit\n"
           "Exit status: 0 every block accepted (or the picture written); 2 the command\n"
           "line alone is wrong (found before the file is read); 1 the file or the board\n"
           "cannot do what it asks (a load, conversion, board or write failure, a refused\n"
           "--idle block included); 130/143/129 stopped by SIGINT/SIGTERM/SIGHUP.\n";
}

// Once sends one block of board::kBlockScans. Forever returns 0. Loops multiplies passes by rows,
// counting an empty table as one row: 3 loops of 100 rows give 300 scans. If that product would
// overflow, the result is the largest uint64.
std::uint64_t ScansToPlay(const Options& options, std::size_t rows) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    switch (options.mode) {
    case PlayMode::Once:
        return board::kBlockScans;
    case PlayMode::Forever:
        return 0;
    case PlayMode::Loops: {
        const std::uint64_t r = std::max<std::uint64_t>(1, rows);
        if (options.loops > kMax / r) return kMax;
        return std::max<std::uint64_t>(1, options.loops * r);
    }
    case PlayMode::Seconds: {
        // round(S × rate), at least 1: 2.5 s at 1000 Hz gives 2500 scans.
        const double scans = std::round(options.seconds * options.rate);
        return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(scans));
    }
    }
    // Reached only for a mode value outside the listed cases, and treated like Once.
    return board::kBlockScans;
}

} // namespace cli
