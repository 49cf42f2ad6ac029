// The window's glitch scenario (WindowStress.h) on the simulator in real time.
// Prints the board's underruns and longest gap.
//   window-stress PLAYED_TABLE LARGE_TABLE [--seconds S] [--depth 256|20]
#include "WindowStress.h"
#include "boardsim/SimControl.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto options = ParseStressOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: window-stress PLAYED_TABLE LARGE_TABLE [--seconds S] "
                             "[--depth 256|20]\n");
        return 2;
    }
    boardsim::SetLogCalls(false);
    const auto run = RunWindowStress(*options);
    if (!run) {
        std::fprintf(stderr, "window-stress: cannot load %s\n", argv[1]);
        return 1;
    }
    const boardsim::Counters c = boardsim::GetCounters();
    PrintStressRun("window-stress", *options, *run);
    std::printf("  board: %llu scans played, %llu blocks, %llu underruns, longest gap %.6f s\n",
                static_cast<unsigned long long>(c.scansPlayed),
                static_cast<unsigned long long>(c.blocks),
                static_cast<unsigned long long>(c.underruns), c.longestGapSeconds);
    return 0;
}
