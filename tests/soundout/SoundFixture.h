#pragma once
// One JACK server and one recorder for a test program, started before its
// first test and stopped after its last; every test checks that they run.
#include "JackServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace soundtest {

class SoundFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<JackServer>();
        if (server_->Running()) recorder_ = std::make_unique<Recorder>(server_->Name());
    }
    static void TearDownTestSuite() {
        recorder_.reset();
        server_.reset();
    }
    // A recorder that starts now, for a test whose programs take long to start
    // (the window, under a sanitizer): the recorder holds 20 s of frames.
    static bool FreshRecorder() {
        recorder_.reset();
        recorder_ = std::make_unique<Recorder>(server_->Name());
        return recorder_->Open();
    }
    void SetUp() override {
        ASSERT_TRUE(server_->Running()) << server_->Why();
        ASSERT_TRUE(recorder_ && recorder_->Open()) << "the recorder could not join the server";
    }

    // The first frame from `from` on where every input shows `first`, the
    // first scan of a stream; nothing when it does not come within 20 s.
    static std::optional<std::size_t> FindStart(std::size_t from, std::span<const float> first) {
        for (std::size_t frame = from;; ++frame) {
            if (!recorder_->WaitForFrames(frame + 1, 20000)) return std::nullopt;
            bool all = true;
            for (std::size_t input = 0; input < first.size() && all; ++input)
                all = std::abs(recorder_->Sample(static_cast<int>(input), frame) - first[input]) <
                      1e-6f;
            if (all) return frame;
        }
    }

    static inline std::unique_ptr<JackServer> server_;
    static inline std::unique_ptr<Recorder> recorder_;
};

// The scan a frame shows when scans play at rateHz on the server's clock:
// the scan whose period holds the frame's time, and how far into it.
struct FramePlace {
    std::size_t scan;
    double fraction;
};
inline FramePlace PlaceOf(std::size_t frame, int rateHz) {
    const auto units = static_cast<std::uint64_t>(frame) * static_cast<std::uint64_t>(rateHz);
    const auto rate = static_cast<std::uint64_t>(kServerRate);
    return {static_cast<std::size_t>(units / rate),
            static_cast<double>(units % rate) / kServerRate};
}

} // namespace soundtest
