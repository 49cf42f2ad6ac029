/*
 * Exposes the board player to Python as play() and the Player class. Both turn their Python
 * arguments into the same command-line options pellorin-play parses. Prepare then converts the
 * source to codes, and the codes are queued on a pipeline::Playback whose end is reported to a
 * PlayWatch from the player's thread. The caller then waits with the interpreter released, waits
 * out a computed drain time for the board's buffer, and turns the PlayResult into a PlayOutcome or
 * a raised error. play() does all of this in one call, while Player splits queueing (start) from
 * waiting (wait, stop) and keeps the Prepared Play between them.
 */
#include "python/Play.h"

#include "board/BufferDrain.h"
#include "board/PlayTexts.h"
#include "board/Player.h"
#include "board/StatusMeaning.h"
#include "cli/PipelineOptions.h"
#include "pipeline/Playback.h"
#include "python/Codes.h"
#include "python/Errors.h"
#include "python/OptionArgs.h"
#include "python/Source.h"
#include "python/TableObject.h"
#include "waveform/BoardRange.h"
#include "waveform/ConversionMessage.h"
#include "waveform/ConversionSettings.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace py = pybind11;

namespace pellorin {
namespace {

using Clock = std::chrono::steady_clock;
// The longest stretch spent with the interpreter released before Ctrl-C is checked again in Stream
// and Drain, and the largest sleep slice in Drain.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// The end of the one Play this module queues; the player calls it from its own thread.
class PlayWatch : public board::PlayerEvents {
public:
    // Only the end of a Play is watched; the other events are ignored.
    void converting(std::uint64_t) override {}
    void started(std::uint64_t, const board::PlayStarted&) override {}
    void blockPlayed(std::uint64_t, const board::BlockReport&) override {}
    // Stores the result under the lock and wakes every waiter; the result stays set, so later
    // waitFinished calls return it at once.
    void finished(std::uint64_t, const board::PlayResult& result) override {
        const std::lock_guard lock(mutex_);
        result_ = result;
        done_.notify_all();
    }
    // Returns the result once finished, or an empty optional after timeout; a zero timeout polls
    // without blocking, which is how BackgroundPlayer tells whether a Play is running.
    std::optional<board::PlayResult> waitFinished(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        done_.wait_for(lock, timeout, [&] { return result_.has_value(); });
        return result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<board::PlayResult> result_;
};

// The Python-visible PlayResult; passes and seconds are derived in Outcome, and meaning stays
// empty when StatusMeaning has none for status.
struct PlayOutcome {
    std::uint64_t scans = 0;
    std::uint64_t blocks = 0;
    std::uint64_t passes = 0;
    std::uint32_t status = 0;
    std::optional<std::string> meaning;
    double seconds = 0;
};

// Checks only the Python type of each value, raising TypeError on a mismatch; value ranges are
// left to ParseOptions.
std::vector<std::string> PlayArgs(const py::object& channels, const py::object& range,
                                  const py::object& rate, const py::object& loops,
                                  const py::object& seconds, bool forever, const py::object& idle,
                                  bool once) {
    std::vector<std::string> args = CodeArgs(channels, range);
    if (!rate.is_none()) {
        // bool is excluded because Python's bool is a subclass of int, so True would otherwise
        // pass as a rate of 1.
        if (!py::isinstance<py::int_>(rate) || py::isinstance<py::bool_>(rate))
            throw py::type_error("rate: a whole number of Hz from 256 to 8192");
        args.insert(args.end(), {"--rate", std::to_string(rate.cast<long long>())});
    }
    // None and 'hold' add no argument; any other value must be a number of volts.
    if (!idle.is_none() && !(py::isinstance<py::str>(idle) && idle.cast<std::string>() == "hold")) {
        if (!py::isinstance<py::float_>(idle) && !py::isinstance<py::int_>(idle))
            throw py::type_error("idle: 'hold' or a level in volts");
        args.insert(args.end(), {"--idle", NumberText(idle.cast<double>())});
    }
    if (once) args.emplace_back("--once");
    if (forever) args.emplace_back("--forever");
    if (!seconds.is_none()) {
        if (!py::isinstance<py::float_>(seconds) && !py::isinstance<py::int_>(seconds))
            throw py::type_error("seconds: a number of seconds");
        args.insert(args.end(), {"--seconds", NumberText(seconds.cast<double>())});
    }
    // loops=1 is the default: it gives way to any other way of ending.
    if (!py::isinstance<py::int_>(loops) || py::isinstance<py::bool_>(loops))
        throw py::type_error("loops: a whole number of passes of at least 1");
    // Example: loops=1 with seconds=5 passes only --seconds 5, so time ends the Play; loops=1
    // alone passes --loops 1; loops=3 is passed whatever else is set.
    if (loops.cast<long long>() != 1 || (!once && !forever && seconds.is_none()))
        args.insert(args.end(), {"--loops", std::to_string(loops.cast<long long>())});
    return args;
}

// Waits with the interpreter free; a KeyboardInterrupt stops the stream after
// its current block (the idle block follows), then goes on up.
board::PlayResult Stream(pipeline::Playback& playback, PlayWatch& watch) {
    // Polls the watch in 50 ms slices so that Ctrl-C is seen between them; the interpreter lock is
    // released only while blocked on the watch.
    for (;;) {
        std::optional<board::PlayResult> result;
        {
            const py::gil_scoped_release unlocked;
            result = watch.waitFinished(kPollInterval);
        }
        if (result) return *result;
        // A nonzero return means a Python signal handler raised, such as KeyboardInterrupt, and
        // that error is now pending.
        if (PyErr_CheckSignals() != 0) {
            // Fetches the pending error while the lock is held so it can be rethrown after the
            // wait below; the PlayResult of the stopped Play is dropped.
            py::error_already_set interrupt;
            playback.player().stop();
            {
                const py::gil_scoped_release unlocked;
                // Waits as long as the player takes to end its current block and the idle block;
                // Ctrl-C is not checked again in this loop.
                while (!watch.waitFinished(kPollInterval)) {
                }
            }
            throw interrupt;
        }
    }
}

// Newlines are flattened so the BoardError message stays on one line; call names the board
// function that refused.
[[noreturn]] void RaiseBoard(const board::Warning& warning, std::uint32_t status,
                             const std::string& call) {
    std::string text = warning.text;
    std::replace(text.begin(), text.end(), '\n', ' ');
    RaiseBoardError(call + ": " + text, status, call);
}

// A Play ready to queue: its options, its codes and settings as the
// pipeline plays them, and its table's name and rows.
struct Prepared {
    cli::Options options;
    pipeline::Conversion conversion;
    pipeline::Settings settings;
    pipeline::PlayEnd end;
    std::string name;
    std::size_t rows = 0;

    // Settings are applied before the conversion is queued; returns the number play() gives the
    // queued Play.
    std::uint64_t queue(pipeline::Playback& playback) const {
        playback.apply(settings);
        return playback.play(conversion, end);
    }
};

// Everything is validated and converted before the board is touched, so a bad argument raises with
// nothing queued. A Table read with a time column rate supplies rate when none is given; an
// explicit rate wins.
Prepared Prepare(const py::object& source, const py::object& channels, const py::object& range,
                 const py::object& rate, const py::object& loops, const py::object& seconds,
                 bool forever, const py::object& idle, bool once, const py::object& columnRanges) {
    py::object givenRate = rate;
    if (rate.is_none() && py::isinstance<TableObject>(source)) {
        const auto& fileRate = source.cast<const TableObject&>().rate;
        if (fileRate) givenRate = py::int_(*fileRate);
    }
    Prepared prepared;
    prepared.options = ParseOptions(
        "array", PlayArgs(channels, range, givenRate, loops, seconds, forever, idle, once));
    const cli::Options& options = prepared.options;
    SourceCodes converted = ConvertSource(source, options, columnRanges, board::kPadScans);
    prepared.name = converted.name;
    prepared.rows = converted.codes->rows;
    // An empty source is refused here rather than being handed to the player.
    if (prepared.rows == 0) throw py::value_error("source: holds no rows to play");

    prepared.settings = cli::SettingsOf(options);
    // The ranges actually used, given or defaulted per column, replace those from the options, and
    // the conversion carries that same copy.
    prepared.settings.conversion.columnRanges = converted.columnRanges;
    prepared.conversion.settings = prepared.settings.conversion;
    prepared.conversion.codes = std::move(converted.codes);
    // A once Play has no scan limit (0); otherwise ScansToPlay derives one from the options and
    // the row count.
    prepared.end.scanLimit =
        options.mode == cli::PlayMode::Once ? 0 : cli::ScansToPlay(options, prepared.rows);
    prepared.end.idleVolts = options.idleVolts;
    return prepared;
}

// Raises what the board refused; else what the Play did.
PlayOutcome Outcome(const board::PlayResult& result, const Prepared& prepared,
                    Clock::time_point start) {
    // Refusals before streaming raise at once; RaiseBoard never returns, so those cases do not
    // fall through.
    switch (result.outcome) {
    case board::PlayOutcome::NoTable:
        throw py::value_error("source: holds no rows to play");
    case board::PlayOutcome::RangeFailed:
        RaiseBoard(board::RangeWarning(result.status), result.status, "DACSetBoardRange");
    case board::PlayOutcome::SetupFailed:
        RaiseBoard(board::SetupWarning(result.call, result.status), result.status, result.call);
    case board::PlayOutcome::ConversionFailed:
        try {
            std::rethrow_exception(result.conversionFailure);
        } catch (const waveform::ConversionError& e) {
            RaiseConversionError(e, prepared.name);
        }
    case board::PlayOutcome::Played:
    case board::PlayOutcome::BlockFailed:
        break;
    }
    // A Play with fewer scans accepted than sent counts as a refused block even when its outcome
    // is Played.
    if (result.outcome == board::PlayOutcome::BlockFailed || result.acceptedScans != result.scans)
        RaiseBoard(board::BlockWarning(result.status), result.status, "DACOutputProcess");
    // The stream itself may have succeeded; a refused idle block still raises, carrying its own
    // status.
    if (result.endBlockStatus != 0) {
        board::Warning warning = board::BlockWarning(result.endBlockStatus);
        warning.text = "the idle block was refused: " + warning.text;
        RaiseBoard(warning, result.endBlockStatus, "DACOutputProcess");
    }
    PlayOutcome outcome;
    outcome.scans = result.acceptedScans;
    outcome.blocks = result.blocks;
    // Integer division counts only whole passes: 2500 accepted scans of a 1000-row table give 2.
    outcome.passes = result.acceptedScans / prepared.rows;
    outcome.status = result.status;
    if (const auto meaning = board::StatusMeaning(result.status))
        outcome.meaning = std::string(*meaning);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

// The board still holds up to a buffer of accepted scans: returns once it has
// played them, as pellorin-play does.
void Drain(const board::PlayResult& result, const cli::Options& options) {
    // One extra block of scans is counted when an idle level was sent after the stream.
    const double seconds =
        board::DrainSeconds(result, options.idleVolts ? board::kBlockScans : 0, options.rate);
    const Clock::time_point drained = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
    // Sleeps in slices of at most 50 ms with the interpreter released, so Ctrl-C can end the wait
    // early.
    for (Clock::time_point now = Clock::now(); now < drained; now = Clock::now()) {
        {
            const py::gil_scoped_release unlocked;
            std::this_thread::sleep_for(
                std::min<Clock::duration>(drained - now, Clock::duration(kPollInterval)));
        }
        // error_already_set takes the pending KeyboardInterrupt and carries it up to Python.
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
}

// Blocks until the Play has ended and the board's buffer has drained, then reports or raises.
PlayOutcome Play(const py::object& source, const py::object& channels, const py::object& range,
                 const py::object& rate, const py::object& loops, const py::object& seconds,
                 bool forever, const py::object& idle, bool once, const py::object& columnRanges) {
    Prepared prepared =
        Prepare(source, channels, range, rate, loops, seconds, forever, idle, once, columnRanges);
    const Clock::time_point start = Clock::now();
    PlayWatch watch;
    board::PlayResult result;
    {
        // playback lives only inside this block, so it is destroyed right after the stream ends
        // and before the drain wait.
        pipeline::Playback playback(watch);
        prepared.queue(playback);
        result = Stream(playback, watch);
    }
    // Drain runs before Outcome, so even a Play whose result raises has first waited for its
    // accepted scans.
    Drain(result, prepared.options);
    PlayOutcome outcome = Outcome(result, prepared, start);
    // seconds is taken again after Outcome, so it spans queueing, streaming and the drain.
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

// pellorin.Player: one Play at a time in the background.
class BackgroundPlayer {
public:
    // Refuses while a previous Play is unfinished. The new Play is prepared before the old one is
    // torn down, so an argument error leaves the previous player and its result in place.
    BackgroundPlayer& start(const py::object& source, const py::object& channels,
                            const py::object& range, const py::object& rate,
                            const py::object& loops, const py::object& seconds, bool forever,
                            const py::object& idle, bool once, const py::object& columnRanges) {
        if (playback_ && !watch_->waitFinished(std::chrono::milliseconds(0)))
            throw std::runtime_error("start: a Play is running; stop() or wait() for it first");
        Prepared prepared = Prepare(source, channels, range, rate, loops, seconds, forever, idle,
                                    once, columnRanges);
        // The finished previous Play's playback and watch are released before the new ones are
        // created.
        finish();
        watch_ = std::make_unique<PlayWatch>();
        // watch_ is created first because the playback holds a reference to it; declaring watch_
        // before playback_ also makes the playback the first destroyed.
        playback_ = std::make_unique<pipeline::Playback>(*watch_);
        start_ = Clock::now();
        prepared.queue(*playback_);
        // Kept for wait(): Drain needs its options, and Outcome its name and row count.
        prepared_ = std::move(prepared);
        // Returning *this with the reference policy lets Python chain start(...).wait() on the
        // same object.
        return *this;
    }
    board::StreamPosition position() const {
        // Before any start, a default-constructed position is returned.
        return playback_ ? playback_->player().position() : board::StreamPosition{};
    }
    bool running() const {
        // False before any start; true until the watch holds a result.
        return playback_ && !watch_->waitFinished(std::chrono::milliseconds(0));
    }
    // Until the Play ends by itself (Ctrl-C stops it).
    py::object wait() {
        if (!playback_) return py::none();
        // After the Play has ended, the watch returns its stored result at once, so wait() can be
        // called again.
        const board::PlayResult result = Stream(*playback_, *watch_);
        Drain(result, prepared_.options);
        return py::cast(Outcome(result, prepared_, start_));
    }
    py::object stop() {
        if (!playback_) return py::none();
        // The player is asked to end after its current block; wait() then collects the result,
        // drains, and raises as play() would.
        playback_->player().stop();
        return wait();
    }
    // Stops without collecting a result or raising board errors; used by start and by __exit__.
    void finish() {
        if (!playback_) return;
        playback_->player().stop();
        // The lock stays released until the function returns, covering the destruction of both
        // playback and watch.
        const py::gil_scoped_release unlocked;
        playback_.reset(); // joins after the current block and the idle block
        // Reset after the playback, which refers to it.
        watch_.reset();
    }

private:
    std::unique_ptr<PlayWatch> watch_;
    std::unique_ptr<pipeline::Playback> playback_;
    Prepared prepared_;
    Clock::time_point start_;
};

// The pipeline's default board range as its name, found by indexing kRangeNames with the range's
// value.
std::string DefaultRangeName() {
    return std::string(
        waveform::kRangeNames[static_cast<std::size_t>(waveform::ConversionSettings{}.boardRange)]);
}

} // namespace

// play() and Player.start take the same arguments with the same defaults.
void BindPlay(py::module_& m) {
    // The pipeline's defaults (8 channels, 0-10V), as pellorin-play's.
    const waveform::ConversionSettings defaults;
    py::class_<PlayOutcome>(m, "PlayResult", "What a Play did.")
        .def_readonly("scans", &PlayOutcome::scans, "Scans the board accepted.")
        .def_readonly("blocks", &PlayOutcome::blocks, "Blocks of up to 20 scans sent.")
        .def_readonly("passes", &PlayOutcome::passes, "Whole passes of the table played.")
        .def_readonly("status", &PlayOutcome::status, "The board's last status (0: fine).")
        .def_readonly("meaning", &PlayOutcome::meaning, "What the status means, or None.")
        .def_readonly("seconds", &PlayOutcome::seconds,
                      "Seconds from the start until the board had played its buffer.")
        .def("__repr__", [](const PlayOutcome& o) {
            // The repr leaves out meaning and seconds.
            return "<pellorin.PlayResult scans=" + std::to_string(o.scans) +
                   " blocks=" + std::to_string(o.blocks) + " passes=" + std::to_string(o.passes) +
                   " status=" + std::to_string(o.status) + ">";
        });
    // The pass field is exposed as pass_ because pass is a Python keyword.
    py::class_<board::StreamPosition>(m, "Position", "Where a background Play is.")
        .def_readonly("streaming", &board::StreamPosition::streaming, "A stream runs.")
        .def_readonly("rows", &board::StreamPosition::rows, "Rows of the table playing.")
        .def_readonly("row", &board::StreamPosition::startRow,
                      "Row (from 0) of the block being sent.")
        .def_readonly("pass_", &board::StreamPosition::pass,
                      "The pass over the table, 1 during the first.")
        .def_readonly("blocks", &board::StreamPosition::blocks, "Blocks sent before this one.");
    py::class_<BackgroundPlayer>(m, "Player",
                                 "Plays in the background while the script goes on; use as a "
                                 "context manager to stop the Play on leaving the block.")
        .def(py::init<>())
        .def("start", &BackgroundPlayer::start, py::arg("source"),
             py::arg("channels") = defaults.channels, py::arg("range") = DefaultRangeName(),
             py::arg("rate") = py::none(), py::arg("loops") = 1, py::arg("seconds") = py::none(),
             py::arg("forever") = false, py::arg("idle") = "hold", py::arg("once") = false,
             py::arg("column_ranges") = py::none(), py::return_value_policy::reference,
             "Starts a Play with play()'s arguments and returns at once.")
        .def_property_readonly("position", &BackgroundPlayer::position,
                               "Where the stream is (a Position).")
        .def_property_readonly("running", &BackgroundPlayer::running, "A Play has not ended.")
        .def("wait", &BackgroundPlayer::wait,
             "Waits until the Play ends by itself; its PlayResult (None when none started). "
             "Raises BoardError as play() does.")
        .def("stop", &BackgroundPlayer::stop,
             "Ends the Play after its current block (the idle block sent) and returns its "
             "PlayResult.")
        .def(
            "__enter__", [](BackgroundPlayer& p) -> BackgroundPlayer& { return p; },
            py::return_value_policy::reference)
        .def("__exit__", [](BackgroundPlayer& p, const py::args&) {
            // finish() stops without raising board errors, and returning False lets an exception
            // from the with block propagate.
            p.finish();
            return false;
        });
    m.def("play", &Play, py::arg("source"), py::arg("channels") = defaults.channels,
          py::arg("range") = DefaultRangeName(), py::arg("rate") = py::none(), py::arg("loops") = 1,
          py::arg("seconds") = py::none(), py::arg("forever") = false, py::arg("idle") = "hold",
          py::arg("once") = false, py::arg("column_ranges") = py::none(),
          "Plays source (a Table or a 2-D array of volts) to the board as pellorin-play does with "
          "the same options: the whole table `loops` times (default once), or for `seconds`, or "
          "`forever`, or once=True for a single block of 20 scans. rate in Hz (256-8192; default "
          "the table's time column rate when read with time='rate', else 1000). idle: 'hold' "
          "keeps the last scan, a level in volts is sent as one more block after the stream "
          "however it ends. The interpreter is free while the board plays; Ctrl-C "
          "(KeyboardInterrupt) ends the stream after its current block, the idle block sent. "
          "Returns a PlayResult; raises BoardError (status, meaning, call) when the board "
          "refuses a call.");
}

} // namespace pellorin
