// The sound output (soundout/) on a JACK server of its own (dummy backend,
// 48 kHz, period 256): pacing of a 1000 Hz table against the server's clock,
// the time DACOutputProcess takes to queue a block, the process callback's
// work per period, and the process's CPU while it streams 16 channels at
// 8192 Hz. Every figure is given against a baseline of the same run.
#include "../tests/soundout/JackServer.h"
#include "ProcessReadings.h"
#include "soundout/FrameSource.h"
#include "talvex/TALVEX.h"
#include "waveform/BoardRange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
// Recorder frame counts are turned into seconds by dividing by this rate.
constexpr double kServerHz = 48000;
// Scans per DACOutputProcess call; Cpu also rounds its scan count down to a multiple of it.
constexpr std::size_t kBlockScans = 20;

// Takes the vector by value, so the caller's order is kept. The index p*n is clamped to the last
// element, so p = 1.0 gives the maximum; with 50 values, p = 0.99 picks index 49.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// The first frame from `from` on where input 1 shows value; SIZE_MAX if none.
std::size_t FindValue(const soundtest::Recorder& recorder, std::size_t from, float value) {
    // Each frame is waited for with WaitForFrames; once a wait fails, the loop stops and SIZE_MAX
    // is returned.
    for (std::size_t frame = from; recorder.WaitForFrames(frame + 1, 20000); ++frame)
        if (recorder.Sample(0, frame) == value) return frame;
    return SIZE_MAX;
}

// Plays a one-channel sequence at 1000 Hz in 20-scan blocks. It measures its length on the
// recorder from the first value to the unique last value, and compares that with the wall time of
// the calls.
void Pacing(const soundtest::Recorder& recorder, double seconds) {
    constexpr int kRate = 1000;
    const auto scans = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::uint16_t> codes(scans);
    for (std::size_t k = 0; k < scans; ++k)
        codes[k] = static_cast<std::uint16_t>(40000 + (k * 7) % 20000);
    codes.back() = 39000; // a value no other scan has: the end is found by it
    DACSetBoardRange(0, 0);
    DACOutputSetCount(0, 1);
    double rate = kRate;
    std::vector<double> latency;
    // The recorder's frame count before the first call, so the searches skip any earlier output.
    const std::size_t mark = recorder.Frames();
    const auto start = bench::Clock::now();
    for (std::size_t first = 0; first < scans; first += kBlockScans) {
        const auto before = bench::Clock::now();
        DACOutputProcess(0, &rate, static_cast<std::uint32_t>(kBlockScans), codes.data() + first);
        // Each entry is how long one call took to return, used below as block-to-queue latency.
        latency.push_back(bench::Seconds(before, bench::Clock::now()));
    }
    const double wall = bench::Seconds(start, bench::Clock::now());
    // Maps a code to what the recorder sees: volts divided by 10, the same 10 given as
    // TALVEX_JACK_FULL_SCALE in main.
    const auto sample = [](std::uint16_t code) {
        return static_cast<float>(waveform::CodeToVolts(code, 0) / 10.0);
    };
    const std::size_t begin = FindValue(recorder, mark, sample(codes.front()));
    const std::size_t last = FindValue(recorder, begin, sample(codes.back()));
    // The last value marks the start of the final scan, so one scan's length (48000 / 1000 = 48
    // frames) is added. For example, 479952 frames apart give 480000 / 48000 = 10.0 s.
    const double played = static_cast<double>(last - begin + kServerHz / kRate) / kServerHz;
    // One block lasts 20 / 1000 = 0.02 s, the 20 ms printed below.
    const double block = kBlockScans / static_cast<double>(kRate);
    std::printf("pacing: %zu scans at %d Hz played in %.4f s of the server's clock = %.4f x "
                "their duration (target 1 +- 0.01)\n",
                scans, kRate, played, played / seconds);
    std::printf("pacing: the calls took %.4f s of wall clock = %.4f x the played time (the "
                "queue's depth ahead)\n",
                wall, wall / played);
    std::printf("block-to-queue: median %.3f ms, p99 %.3f ms, max %.3f ms = %.3f / %.3f / %.3f "
                "x a block's duration (%.0f ms)\n",
                Percentile(latency, 0.5) * 1e3, Percentile(latency, 0.99) * 1e3,
                Percentile(latency, 1.0) * 1e3, Percentile(latency, 0.5) / block,
                Percentile(latency, 0.99) / block, Percentile(latency, 1.0) / block, block * 1e3);
}

// Times FrameSource::Render directly, without the server, in both clock modes over 20000 periods
// of 256 frames. A plain fill of the same buffers serves as the floor.
void CallbackWork() {
    constexpr std::uint32_t kFrames = 256;
    constexpr int kPeriods = 20000;
    // One 256-frame period at 48 kHz covers about 256 * 8192 / 48000 ≈ 43.7 scans, so the refill
    // to 100 before each Render holds more than a period needs.
    soundout::ScanRing<soundout::Scan> ring(4096);
    std::array<std::vector<float>, soundout::kOutputs> buffers;
    std::array<float*, soundout::kOutputs> outputs{};
    // outputs holds raw pointers into buffers, so buffers must not be resized after this loop.
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        buffers[i].assign(kFrames, 0);
        outputs[i] = buffers[i].data();
    }
    std::vector<double> hold, linear, floor;
    for (auto mode : {soundout::ClockMode::Hold, soundout::ClockMode::Linear}) {
        soundout::FrameSource source(mode, kServerHz);
        auto& times = mode == soundout::ClockMode::Hold ? hold : linear;
        std::size_t k = 0;
        for (int period = 0; period < kPeriods; ++period) {
            while (ring.Size() < 100) {
                soundout::Scan scan;
                for (auto& s : scan.samples)
                    s = static_cast<float>(k % 97) / 97.0f;
                scan.rateHz = 8192;
                // k restarts at 0 for each mode, so each FrameSource's stream has one scan flagged
                // as first.
                scan.firstOfStream = k++ == 0;
                ring.Push(scan);
            }
            const auto before = bench::Clock::now();
            source.Render(ring, outputs, kFrames, 1);
            times.push_back(bench::Seconds(before, bench::Clock::now()));
        }
    }
    // The floor: writing the same 16 x 256 samples from a constant.
    for (int period = 0; period < kPeriods; ++period) {
        const auto before = bench::Clock::now();
        for (auto* out : outputs)
            std::fill(out, out + kFrames, static_cast<float>(period));
        floor.push_back(bench::Seconds(before, bench::Clock::now()));
    }
    // One period is 256 / 48000 ≈ 5.33 ms; callback times are printed as fractions of it.
    const double periodSeconds = kFrames / kServerHz;
    for (const auto& [name, times] : {std::pair{"hold", &hold}, std::pair{"linear", &linear}})
        std::printf(
            "callback (%s, 16 ch, 8192 Hz into 48 kHz, 256 frames): median %.2f us, p99 "
            "%.2f us = %.4f / %.4f of a period, %.1f / %.1f x the floor (filling the "
            "buffers: median %.2f us)\n",
            name, Percentile(*times, 0.5) * 1e6, Percentile(*times, 0.99) * 1e6,
            Percentile(*times, 0.5) / periodSeconds, Percentile(*times, 0.99) / periodSeconds,
            Percentile(*times, 0.5) / Percentile(floor, 0.5),
            Percentile(*times, 0.99) / Percentile(floor, 0.5), Percentile(floor, 0.5) * 1e6);
}

// Compares the process's CPU share while connected and idle with its share while streaming 16
// channels at 8192 Hz.
void Cpu(double seconds) {
    constexpr int kChannels = 16;
    constexpr int kRate = 8192;
    // Rounds the scan count down to a whole number of blocks; 5 s gives 40960 scans, which is 2048
    // blocks.
    const auto scans = static_cast<std::size_t>(seconds * kRate) / kBlockScans * kBlockScans;
    std::vector<std::uint16_t> codes(scans * kChannels);
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<std::uint16_t>(i * 2654435761u >> 16);
    DACSetBoardRange(0, 3);
    DACOutputSetCount(0, kChannels);
    // Idle but connected: the callback runs every period with nothing queued.
    double cpu = bench::CpuSeconds();
    auto start = bench::Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Idle share is CPU seconds per wall second over the sleep.
    const double idle = (bench::CpuSeconds() - cpu) / bench::Seconds(start, bench::Clock::now());
    double rate = kRate;
    cpu = bench::CpuSeconds();
    start = bench::Clock::now();
    // Each call passes 20 scans of 16 codes, 320 values, and the loop advances by the same amount.
    for (std::size_t first = 0; first < codes.size(); first += kBlockScans * kChannels)
        DACOutputProcess(0, &rate, static_cast<std::uint32_t>(kBlockScans * kChannels),
                         codes.data() + first);
    const double busy = (bench::CpuSeconds() - cpu) / bench::Seconds(start, bench::Clock::now());
    std::printf("cpu (16 ch, 8192 Hz into 48 kHz, %.0f s): %.2f %% of a core streaming, %.2f %% "
                "connected and idle, %.2f x idle\n",
                seconds, busy * 100, idle * 100, idle > 0 ? busy / idle : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    // The first argument is read with atof, and the default is 10; Cpu uses at most 5 s of it.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    soundtest::JackServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "sound-output-bench: %s\n", server.Why().c_str());
        return 1;
    }
    // The capacity is (seconds + 10) * 48000 frames, for example 960000 for 10 s.
    soundtest::Recorder recorder(server.Name(),
                                 static_cast<std::size_t>((seconds + 10) * kServerHz));
    if (!recorder.Open()) {
        std::fprintf(stderr, "sound-output-bench: the recorder could not join the server\n");
        return 1;
    }
    // These variables are set before TALVEX_ReloadDeviceLinks is called below.
    setenv("TALVEX_JACK_SERVER", server.Name().c_str(), 1);
    setenv("TALVEX_JACK_PORTS", recorder.PortList().c_str(), 1);
    setenv("TALVEX_JACK_FULL_SCALE", "10", 1);
    // Fails if the reload returns nonzero status or if setting board range 0 reports nonzero.
    if (const auto status = TALVEX_ReloadDeviceLinks(); status != 0 || DACSetBoardRange(0, 0)) {
        std::fprintf(stderr, "sound-output-bench: the library did not join the server\n");
        return 1;
    }
    Pacing(recorder, seconds);
    CallbackWork();
    Cpu(std::min(seconds, 5.0));
    return 0;
}
