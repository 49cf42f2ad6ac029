// Per-block cost of the player's own work, outside DACOutputProcess. A timing
// shim in front of the board library's DACOutputProcess stamps each call; the
// player's own work for block k is the time from the end of its
// DACOutputProcess to the start of the next (the block event included). The
// board runs at speed 0 (no waiting).
#include "playback_common.h"

#include "talvex/TALVEX.h"
#include "boardsim/SimControl.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// dacStart[k] and dacEnd[k] bracket the k-th DACOutputProcess call; one global is shared by the
// shim and main and refilled each run.
struct Stamps {
    std::vector<Clock::time_point> dacStart, dacEnd;
    // Clearing and reserving up front keeps push_back in the shim from reallocating inside a timed
    // gap, which would count as player work.
    void reserve(std::size_t n) {
        for (auto* v : {&dacStart, &dacEnd}) {
            v->clear();
            v->reserve(n);
        }
    }
};

Stamps g_stamps;

using ProcessFn = std::uint32_t (*)(std::uint32_t, double*, std::uint32_t, const std::uint16_t*);

// RTLD_NEXT finds the DACOutputProcess after this program's own, the board library's; the static
// holds it after the first lookup, and main calls this first so the lookup falls outside any timed
// block.
ProcessFn BoardProcess() {
    static const auto fn = reinterpret_cast<ProcessFn>(dlsym(RTLD_NEXT, "DACOutputProcess"));
    if (!fn) {
        std::fprintf(stderr,
                     "playback_overhead: DACOutputProcess not found in the board library\n");
        std::exit(1);
    }
    return fn;
}

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> v) {
    // nth_element only puts the middle element in place, cheaper than a full sort.
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // The index is p times the count, clamped to the last: 1000 samples at 0.99 give sorted index
    // 990.
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

} // namespace

// Play's calls to the board come here first.
extern "C" std::uint32_t DACOutputProcess(std::uint32_t device, double* clockHz,
                                          std::uint32_t numSamples, const std::uint16_t* samples) {
    const ProcessFn process = BoardProcess();
    // Stamps on both sides of the forwarded call make dacEnd minus dacStart the board's time and
    // the gap to the next dacStart the player's.
    g_stamps.dacStart.push_back(Clock::now());
    const std::uint32_t status = process(device, clockHz, numSamples, samples);
    g_stamps.dacEnd.push_back(Clock::now());
    return status;
}

int main(int argc, char** argv) {
    const std::size_t blocksPerRun = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    constexpr int kRuns = 5;
    BoardProcess();
    // Speed 0 and no sample log make the simulated board return without waiting.
    boardsim::Reset();
    boardsim::SetSpeed(0);
    boardsim::SetLogSamples(false);

    // 8192 rows at 8192 Hz.
    const auto settings = playbench::SineRequest(8192);
    std::vector<double> own, dac;
    double playLoopUs = 0, rawLoopUs = 0;
    for (int run = 0; run < kRuns; ++run) {
        boardsim::ClearCallLog();
        g_stamps.reserve(blocksPerRun + 1);
        playbench::QuietEvents events;
        {
            // The player lives in its own scope and is gone before its stamps are read.
            board::Player player(events);
            player.setRate(8192);
            player.setRepeat(true);
            std::size_t blocks = 0;
            // Clearing repeat at the blocksPerRun-th block lets the Play end, and events.wait()
            // returns after finished.
            events.onBlock = [&](const board::BlockReport&) {
                if (++blocks == blocksPerRun) player.setRepeat(false);
            };
            player.play(settings);
            events.wait();
        }
        const auto& s = g_stamps;
        playLoopUs += Micros(s.dacEnd.back() - s.dacStart.front());
        // own[k] is the gap from the end of call k to the start of call k+1, dac[k] the length of
        // call k; the last call has no following gap.
        for (std::size_t k = 0; k + 1 < s.dacStart.size(); ++k) {
            own.push_back(Micros(s.dacStart[k + 1] - s.dacEnd[k]));
            dac.push_back(Micros(s.dacEnd[k] - s.dacStart[k]));
        }

        // The baseline: the same blocks sent by a bare loop, through the same shim.
        boardsim::ClearCallLog();
        // The baseline converts the same table with the same column ranges, then sends 20 scans of
        // 16 channels a call, advancing with NextBlockStart.
        const auto buffer = waveform::BuildScanBuffer(
            *settings.table, 16, settings.settings.columnRanges, 3, board::kBlockScans - 1);
        double hz = 8192;
        const auto rawStart = Clock::now();
        std::size_t start = 0;
        for (std::size_t k = 0; k < blocksPerRun; ++k) {
            DACOutputProcess(0, &hz, 20 * 16, buffer.codes.data() + start * 16);
            start = board::NextBlockStart(start, buffer.rows);
        }
        rawLoopUs += Micros(Clock::now() - rawStart);
    }

    // Totals are averaged over every block of every run, e.g. 5 x 20000 = 100000 blocks.
    const double totalBlocks = double(kRuns) * blocksPerRun;
    const double perBlockPlay = playLoopUs / totalBlocks;
    const double perBlockRaw = rawLoopUs / totalBlocks;
    std::printf(
        "playback_overhead: %d runs x %zu blocks of 20 scans x 16 channels, board speed 0\n", kRuns,
        blocksPerRun);
    std::printf("  player's own work per block: median %.3f us, p99 %.3f us (target <= 20 us)\n",
                Median(own), Percentile(own, 0.99));
    std::printf("  DACOutputProcess per block:  median %.3f us\n", Median(dac));
    // A ratio above 1 is the player's cost per block beyond a bare loop.
    std::printf("  whole loop per block:        player %.3f us, bare loop %.3f us, ratio %.3f\n",
                perBlockPlay, perBlockRaw, perBlockPlay / perBlockRaw);
    std::printf("  own work / DACOutputProcess: %.3f\n", Median(own) / Median(dac));
    return 0;
}
