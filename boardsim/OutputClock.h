#pragma once
// The board's output buffer and its play clock: a FIFO of scans, each block
// played at the rate it was queued with. Times are seconds on a monotonic
// clock that the caller reads and passes in, so no thread runs the clock.
#include <cstdint>
#include <deque>

namespace boardsim {

class OutputClock {
public:
    // factor 1: real time; 2: twice as fast; 0: a scan plays the moment it is queued.
    void SetSpeed(double factor) { speed_ = factor; }
    double Speed() const { return speed_; }

    // The next block begins a new stream: the output standing dry before it is no underrun.
    void StartStream() { inStream_ = false; }

    // Queues scans played at rateHz behind those waiting. Returns the time from
    // which at most depth scans wait in the buffer: the board has then taken
    // the whole block. A block arriving after the buffer ran dry during a
    // stream counts as an underrun.
    double Queue(double now, std::uint64_t scans, double rateHz, std::uint64_t depth);

    // Scans whose clock period has ended by now.
    std::uint64_t Played(double now);
    std::uint64_t Waiting(double now) { return queued_ - Played(now); }
    std::uint64_t Underruns() const { return underruns_; }
    // The longest time the output stood dry during a stream, in seconds of the board's clock.
    double LongestGap() const { return longestGap_; }

    // Forgets every scan and counter; the speed stays.
    void Clear();

private:
    struct Segment {
        std::uint64_t first = 0; // index of its first scan since Clear
        std::uint64_t count = 0;
        double start = 0;  // when its first scan starts playing
        double period = 0; // seconds per scan, speed applied
        double End() const { return start + static_cast<double>(count) * period; }
    };

    std::uint64_t PlayedIn(const Segment& segment, double now) const;
    void Advance(double now);

    std::deque<Segment> waiting_;
    std::uint64_t queued_ = 0;
    std::uint64_t played_ = 0; // scans of the segments already dropped
    std::uint64_t underruns_ = 0;
    double longestGap_ = 0;
    double speed_ = 1;
    double dryAt_ = 0; // when the last queued scan ends
    bool inStream_ = false;
};

} // namespace boardsim
