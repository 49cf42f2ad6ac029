#pragma once
// What the programs' tests on the sound output share: the tables they play,
// the simulator's capture of a Play, and the comparison of a recording with
// it, scan for scan in volts.
#include "JackServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

// "LD_LIBRARY_PATH=<the sound output's folder>" for a child's environment.
std::string SoundLibraryPath();

// A table of rows of volts whose first row is nowhere near 0 V.
std::string Table(std::size_t rows, std::size_t columns, double amplitude);

// The codes of every scan the simulator played, from its capture file.
std::vector<std::vector<std::uint16_t>> SimulatorScans(const std::string& path);

// A Play as the simulator captured it: its scans and how they were played.
struct CapturedPlay {
    const std::vector<std::vector<std::uint16_t>>& scans;
    int channels;
    int rate;
    int rangeIndex;
    double fullScale;
};

// A captured scan as the recorder hears it on each input: its volts over full
// scale, 0 on the inputs above the channel count.
std::vector<float> ScanVolts(const CapturedPlay& play, std::size_t scan);

// Every frame of the Play's first `count` scans, its first scan heard at
// frame `start`, against the captured scans held for their duration.
testing::AssertionResult RecordingMatches(const Recorder& recorder, std::size_t start,
                                          const CapturedPlay& play, std::size_t count);

// The number in the sound output's report "talvex-jack: N scans played";
// 0 when there is no report.
std::size_t ScansPlayed(const std::string& err);

} // namespace soundtest
