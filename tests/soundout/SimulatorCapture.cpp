/*
 * Shared pieces of the program tests on the sound output. They build tab-separated tables of sine
 * rows, read the simulator's capture file into per-scan codes, turn a captured scan into the
 * fractions of full scale the recorder should hear, and check a recording against the capture
 * frame by frame. RecordingMatches places each frame with PlaceOf and relies on ScanVolts, so a
 * recording is compared only after FindStart has located its first scan. ScansPlayed reads the
 * count from the sound output's report.
 */
#include "SimulatorCapture.h"

#include "../cli/ChildProcess.h"
#include "SoundFixture.h"
#include "waveform/BoardRange.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace soundtest {

std::string SoundLibraryPath() {
    const char* dir = std::getenv("PELLORIN_SOUNDOUT");
    // When PELLORIN_SOUNDOUT is unset the result is "LD_LIBRARY_PATH=" with nothing after it.
    return std::string("LD_LIBRARY_PATH=") + (dir ? dir : "");
}

std::string Table(std::size_t rows, std::size_t columns, double amplitude) {
    std::string text;
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t c = 0; c < columns; ++c) {
            // Row steps of 0.31 rad and column offsets of 1.1 rad; the first row's first column is
            // amplitude × sin(0.7), about 2.90 for an amplitude of 4.5.
            const double value = amplitude * std::sin(0.7 + 0.31 * static_cast<double>(row) +
                                                      1.1 * static_cast<double>(c));
            text += (c ? "\t" : "") + std::to_string(value);
        }
        text += "\n";
    }
    return text;
}

std::vector<std::vector<std::uint16_t>> SimulatorScans(const std::string& path) {
    std::vector<std::vector<std::uint16_t>> scans;
    std::istringstream lines(clitest::ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        // Blank and '#' lines are skipped; the first field, the time, is read and dropped, and the
        // rest are codes cut to 16 bits.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double time = 0;
        fields >> time;
        std::vector<std::uint16_t> codes;
        for (unsigned code = 0; fields >> code;)
            codes.push_back(static_cast<std::uint16_t>(code));
        scans.push_back(std::move(codes));
    }
    return scans;
}

std::vector<float> ScanVolts(const CapturedPlay& play, std::size_t scan) {
    std::vector<float> volts(kInputs, 0.0f);
    for (int input = 0; input < play.channels; ++input)
        volts[static_cast<std::size_t>(input)] = static_cast<float>(
            waveform::CodeToVolts(play.scans[scan][static_cast<std::size_t>(input)],
                                  play.rangeIndex) /
            play.fullScale);
    return volts;
}

testing::AssertionResult RecordingMatches(const Recorder& recorder, std::size_t start,
                                          const CapturedPlay& play, std::size_t count) {
    // A count of 0, or more scans than were captured, fails before any waiting.
    if (count == 0 || count > play.scans.size())
        return testing::AssertionFailure()
               << count << " scans asked of a capture of " << play.scans.size();
    // Frames rounded up: 111 scans at 1000 Hz need 5328 frames, and at 8192 Hz 5328000 / 8192 =
    // 650.4, so 651; every frame below that lies in a scan below count.
    const std::size_t frames =
        (count * static_cast<std::size_t>(kServerRate) + static_cast<std::size_t>(play.rate) - 1) /
        static_cast<std::size_t>(play.rate);
    if (!recorder.WaitForFrames(start + frames, 20000))
        return testing::AssertionFailure() << "the recording stopped before " << count << " scans";
    std::vector<float> volts;
    // Starts at a scan number that never occurs, so the first frame computes its volts; they are
    // recomputed only when the scan changes.
    std::size_t voltsOf = play.scans.size();
    for (std::size_t n = 0; n < frames; ++n) {
        const std::size_t scan = PlaceOf(n, play.rate).scan;
        if (scan != voltsOf) volts = ScanVolts(play, voltsOf = scan);
        for (int input = 0; input < kInputs; ++input) {
            const float heard = recorder.Sample(input, start + n);
            const float captured = volts[static_cast<std::size_t>(input)];
            if (std::abs(heard - captured) > 1e-5f)
                return testing::AssertionFailure()
                       << "frame " << n << " (scan " << scan << ") input " << input + 1 << ": "
                       << heard << " of full scale, captured " << captured;
        }
    }
    return testing::AssertionSuccess();
}

std::size_t ScansPlayed(const std::string& err) {
    const std::string key = "talvex-jack: ";
    const auto at = err.find(key);
    if (at == std::string::npos) return 0;
    // Reads the digits right after the first "talvex-jack: "; strtoull gives 0 when no digits
    // follow.
    return std::strtoull(err.c_str() + at + key.size(), nullptr, 10);
}

} // namespace soundtest
