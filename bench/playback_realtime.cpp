// 8192 Hz x 16 channels against the simulated board in real time, with the
// 256-scan buffer: does the player keep the board fed? Prints the board's underruns
// and longest gap, and the CPU time the process used.
#include "playback_common.h"

#include "talvex/TALVEX.h"
#include "boardsim/SimControl.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns a timeval into fractional seconds, for example 2 s and 500000 us give 2.5; the rusage user
// and system times are subtracted in this form.
double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // The first argument is read with strtod, and the default is 60. Text that is not a number
    // reads as 0, so the first block already clears the repeat.
    const double runSeconds = argc > 1 ? std::strtod(argv[1], nullptr) : 60;
    constexpr int kHz = 8192;
    boardsim::Reset();
    boardsim::SetSpeed(1);
    boardsim::SetLogCalls(false);
    const auto settings = playbench::SineRequest(kHz);

    playbench::QuietEvents events;
    rusage before{}, after{};
    std::chrono::duration<double> wall{};
    std::uint32_t depthStatus = 0;
    board::PlayResult result;
    {
        board::Player player(events);
        // The status of this write is only printed in the first output line; the run goes on
        // whatever it is.
        depthStatus = player.vendorWrite(255, 1).get();
        player.setRate(kHz);
        // With repeat on, play keeps streaming until the onBlock handler below clears it.
        player.setRepeat(true);
        std::uint64_t blocks = 0;
        std::chrono::steady_clock::time_point started;
        events.onStarted = [&] { started = std::chrono::steady_clock::now(); };
        events.onBlock = [&](const board::BlockReport&) {
            // Keeps the call log from filling up over a long run.
            if (++blocks % 10000 == 0) boardsim::ClearCallLog();
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
            // Clearing repeat once runSeconds have passed since onStarted is what ends the run and
            // lets events.wait() return.
            if (elapsed.count() >= runSeconds) player.setRepeat(false);
        };
        // CPU and wall time are taken around play() and wait() only, so building the Player is not
        // counted.
        getrusage(RUSAGE_SELF, &before);
        const auto wallStart = std::chrono::steady_clock::now();
        player.play(settings);
        result = events.wait();
        wall = std::chrono::steady_clock::now() - wallStart;
        getrusage(RUSAGE_SELF, &after);
    }

    // The simulator's counters are read after the block scope closes, so the player has already
    // been destroyed.
    const auto counters = boardsim::GetCounters();
    const auto state = boardsim::GetState();
    const double user = Seconds(after.ru_utime) - Seconds(before.ru_utime);
    const double sys = Seconds(after.ru_stime) - Seconds(before.ru_stime);
    std::printf("playback_realtime: %d Hz x 16 channels, %.0f s requested, board buffer %u scans"
                " (request 199 index 1 value 255: status %u)\n",
                kHz, runSeconds, state.bufferScans, depthStatus);
    std::printf("  player: %llu blocks, outcome %s, wall %.3f s\n",
                static_cast<unsigned long long>(result.blocks),
                result.outcome == board::PlayOutcome::Played ? "played" : "FAILED", wall.count());
    std::printf("  board: %llu scans played (%.1f s of output), %llu blocks, %llu underruns,"
                " longest gap %.6f s\n",
                static_cast<unsigned long long>(counters.scansPlayed),
                double(counters.scansPlayed) / kHz,
                static_cast<unsigned long long>(counters.blocks),
                static_cast<unsigned long long>(counters.underruns), counters.longestGapSeconds);
    std::printf("  CPU: user %.3f s + system %.3f s = %.3f s, %.2f %% of wall time\n", user, sys,
                user + sys, 100 * (user + sys) / wall.count());
    // The exit status is 2 on any underrun and 0 otherwise; the player's outcome does not affect
    // it.
    return counters.underruns == 0 ? 0 : 2;
}
