/*
 * Models the board's buffer as a queue of segments, each a block of scans with its start time and
 * per-scan period, each starting where the one before it ends. Every public call first advances
 * the queue, moving fully played segments into played_, so a query looks only at the front
 * segment. Queue also counts underruns, where the output went dry between two blocks of a stream,
 * and works out when the caller's block counts as taken.
 */
#include "boardsim/OutputClock.h"

#include <algorithm>
#include <cmath>

namespace boardsim {
namespace {
// Absorbs rounding: a scan ends, and a block is on time, exactly at the computed time.
constexpr double kTickSlack = 1e-9;
} // namespace

std::uint64_t OutputClock::PlayedIn(const Segment& segment, double now) const {
    if (now <= segment.start) return 0;
    if (segment.period <= 0 || now >= segment.End()) return segment.count;
    // The slack turns a quotient such as 2.9999999 into 3 scans, for example with start 0, period
    // 0.001 and now 0.003.
    const double periods = std::floor((now - segment.start) / segment.period + kTickSlack);
    return std::min(segment.count, static_cast<std::uint64_t>(periods));
}

void OutputClock::Advance(double now) {
    while (!waiting_.empty() && PlayedIn(waiting_.front(), now) == waiting_.front().count) {
        played_ += waiting_.front().count;
        waiting_.pop_front();
    }
}

std::uint64_t OutputClock::Played(double now) {
    Advance(now);
    return waiting_.empty() ? played_ : played_ + PlayedIn(waiting_.front(), now);
}

double OutputClock::Queue(double now, std::uint64_t scans, double rateHz, std::uint64_t depth) {
    Advance(now);
    // At speed 0 every scan counts as played at once, so the buffer never fills, nothing waits and
    // no underrun is counted.
    if (speed_ <= 0) {
        queued_ += scans;
        played_ += scans;
        dryAt_ = now;
        inStream_ = true;
        return now;
    }
    if (inStream_ && waiting_.empty() && now - dryAt_ > kTickSlack) {
        ++underruns_;
        // The gap is scaled by speed into board seconds: 0.5 s dry at speed 2 is 1 s of the
        // board's clock.
        longestGap_ = std::max(longestGap_, (now - dryAt_) * speed_);
    }
    Segment segment;
    segment.first = queued_;
    segment.count = scans;
    segment.start = waiting_.empty() ? now : waiting_.back().End();
    segment.period = 1.0 / (rateHz * speed_);
    waiting_.push_back(segment);
    queued_ += scans;
    dryAt_ = segment.End();
    inStream_ = true;

    if (queued_ <= depth) return now;
    // Example: depth 256 and 1000 queued mean 744 scans must have played; the segment holding scan
    // 744 gives start + (744 - first) * period, the moment its 744th overall scan ends.
    const std::uint64_t mustHavePlayed = queued_ - depth;
    if (Played(now) >= mustHavePlayed) return now;
    const auto holder = std::find_if(waiting_.begin(), waiting_.end(), [&](const Segment& s) {
        return mustHavePlayed <= s.first + s.count;
    });
    return holder->start + static_cast<double>(mustHavePlayed - holder->first) * holder->period;
}

void OutputClock::Clear() {
    waiting_.clear();
    queued_ = played_ = underruns_ = 0;
    longestGap_ = 0;
    dryAt_ = 0;
    inStream_ = false;
}

} // namespace boardsim
