// The window's glitch scenario (WindowStress.h) on any board library: no call
// of its own reaches the board, so started with build/soundout first on
// LD_LIBRARY_PATH it runs on the sound output, whose report
// (TALVEX_JACK_REPORT=1) gives the underruns when the library unloads.
//   sound-window-stress PLAYED_TABLE LARGE_TABLE [--seconds S] [--depth 256|20]
#include "WindowStress.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return RunStressProgram("sound-window-stress", argc, argv, [] {});
}
