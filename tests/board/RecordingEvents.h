/*
 * RecordingEvents implements board::PlayerEvents by appending every callback to vectors guarded by
 * one mutex. events_ is an ordered trail of converting, started and finished entries, each stamped
 * with the simulated board's call-log size at that moment. starts_, blocks_ and results_ keep the
 * full reports. Each accessor returns a copy taken under the lock, so a test can read while the
 * player thread may still be calling in.
 */
#pragma once
// Records what the player reports, with the number of board calls made before
// each event. The player calls it on its own thread; the test reads it after.
#include "board/PlayerEvents.h"
#include "boardsim/SimControl.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace boardtest {

// One line of the trail; the defaulted == lets a test compare a whole trail with a single
// EXPECT_EQ.
struct Event {
    std::string kind; // "converting", "started", "finished"
    std::string text; // started: the rows; finished: outcome and status
    // Size of boardsim::CallLog() when the event was recorded, so a test can tell which board
    // calls came before it.
    std::size_t boardCalls = 0;
    bool operator==(const Event&) const = default;
};

// Indexes names by the outcome's integer value, so the array order must follow the enum's values.
// For example, outcome value 3 with status 0 gives "played 0".
inline std::string OutcomeText(const board::PlayResult& r) {
    const char* const names[] = {"no table", "range failed", "conversion failed",
                                 "played",   "block failed", "setup failed"};
    return std::string(names[static_cast<int>(r.outcome)]) + " " + std::to_string(r.status);
}

class RecordingEvents : public board::PlayerEvents {
public:
    // The play id is dropped and the text is empty; only the kind and the call count are kept.
    void converting(std::uint64_t) override { record("converting", ""); }
    void started(std::uint64_t, const board::PlayStarted& start) override {
        const std::lock_guard lock(mutex_);
        starts_.push_back(start);
        events_.push_back({"started", std::to_string(start.rows), boardsim::CallLog().size()});
    }
    // Block reports go only to blocks_ and never into the trail, so events() shows only
    // converting, started and finished.
    void blockPlayed(std::uint64_t play, const board::BlockReport& block) override {
        const std::lock_guard lock(mutex_);
        blocks_.push_back({play, block});
    }
    void finished(std::uint64_t play, const board::PlayResult& result) override {
        const std::lock_guard lock(mutex_);
        results_.push_back({play, result});
        events_.push_back({"finished", OutcomeText(result), boardsim::CallLog().size()});
    }

    // Empties all four lists together, so one recorder can be reused for another play without
    // mixing results.
    void clear() {
        const std::lock_guard lock(mutex_);
        events_.clear();
        blocks_.clear();
        results_.clear();
        starts_.clear();
    }
    // Lets a test wait by polling until the expected number of plays have finished.
    std::size_t finishedCount() {
        const std::lock_guard lock(mutex_);
        return results_.size();
    }
    std::vector<Event> events() {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::pair<std::uint64_t, board::BlockReport>> blocks() {
        const std::lock_guard lock(mutex_);
        return blocks_;
    }
    std::vector<std::pair<std::uint64_t, board::PlayResult>> results() {
        const std::lock_guard lock(mutex_);
        return results_;
    }
    std::vector<board::PlayStarted> starts() {
        const std::lock_guard lock(mutex_);
        return starts_;
    }

private:
    // The call-log size is read before this object's lock is taken.
    void record(std::string kind, std::string text) {
        const std::size_t calls = boardsim::CallLog().size();
        const std::lock_guard lock(mutex_);
        events_.push_back({std::move(kind), std::move(text), calls});
    }

    std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<std::pair<std::uint64_t, board::BlockReport>> blocks_;
    std::vector<std::pair<std::uint64_t, board::PlayResult>> results_;
    std::vector<board::PlayStarted> starts_;
};

} // namespace boardtest
