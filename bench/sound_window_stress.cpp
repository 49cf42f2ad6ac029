// The window's glitch scenario (WindowStress.h) on any board library: no call
// of its own reaches the board, so started with build/soundout first on
// LD_LIBRARY_PATH it runs on the sound output, whose report
// (TALVEX_JACK_REPORT=1) gives the underruns when the library unloads.
//   sound-window-stress PLAYED_TABLE LARGE_TABLE [--seconds S] [--depth 256|20]
#include "WindowStress.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto options = ParseStressOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: sound-window-stress PLAYED_TABLE LARGE_TABLE [--seconds S] "
                             "[--depth 256|20]\n");
        return 2;
    }
    const auto run = RunWindowStress(*options);
    if (!run) {
        std::fprintf(stderr, "sound-window-stress: cannot load %s\n", argv[1]);
        return 1;
    }
    PrintStressRun("sound-window-stress", *options, *run);
    std::fflush(stdout);
    return 0;
}
