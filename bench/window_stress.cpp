// The window's glitch scenario (WindowStress.h) on the simulator in real time.
// Prints the board's underruns and longest gap.
//   window-stress PLAYED_TABLE LARGE_TABLE [--seconds S] [--depth 256|20]
#include "WindowStress.h"
#include "boardsim/SimControl.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    boardsim::SetLogCalls(false);
    return RunStressProgram("window-stress", argc, argv, [] {
        const boardsim::Counters c = boardsim::GetCounters();
        std::printf("  board: %llu scans played, %llu blocks, %llu underruns, longest gap %.6f s\n",
                    static_cast<unsigned long long>(c.scansPlayed),
                    static_cast<unsigned long long>(c.blocks),
                    static_cast<unsigned long long>(c.underruns), c.longestGapSeconds);
    });
}
