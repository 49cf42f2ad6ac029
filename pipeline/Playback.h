#pragma once
// The board's Plays for the pipeline: owns the player, and makes each Play's
// request from a conversion (or a table the player converts) and the
// settings, so no front end assembles one. What a Play does reaches the
// front end through board::PlayerEvents, on the player's thread.
#include "board/Player.h"
#include "board/PlayerEvents.h"
#include "pipeline/Conversion.h"
#include "pipeline/Settings.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace pipeline {

// How a Play ends besides a cleared repeat, and what follows it.
struct PlayEnd {
    // 0: blocks of 20 for as long as the repeat state holds; otherwise
    // exactly this many scans (or fewer when the repeat state clears first).
    std::uint64_t scanLimit = 0;
    // A level sent as one more block once the stream ends, however it ends;
    // none: the board holds the last scan.
    std::optional<double> idleVolts;
    // Seen by the streaming thread before each block: set before the first,
    // nothing of the table goes out.
    waveform::StopToken stop;
};

class Playback {
public:
    explicit Playback(board::PlayerEvents& events, board::Player::Options options = {})
        : player_(events, options) {}

    // Takes the settings' rate, repeat state and buffer depth now; a buffer
    // depth goes to the board only when it changes. A Play runs at the rate
    // and repeat state as they stand (the window moves them as its controls
    // do, also while a Play streams).
    void apply(const Settings& settings);

    // Queues a Play of the conversion's codes. A conversion without codes (a
    // cell stopped it) plays `table` instead, which the player converts again
    // and fails on as the conversion did; `table` also comes back in the
    // start event. Returns the Play's number.
    std::uint64_t play(const Conversion& conversion, const PlayEnd& end = {},
                       std::shared_ptr<const waveform::Table> table = nullptr);
    // A Play the player converts: the table under these conversion settings.
    std::uint64_t play(std::shared_ptr<const waveform::Table> table,
                       const waveform::ConversionSettings& settings, const PlayEnd& end = {});
    // The idle level alone, as one block on a board prepared as for a Play
    // under these settings.
    std::uint64_t idle(const waveform::ConversionSettings& settings, double volts);

    // The rate, repeat state and buffer depth changed one at a time; a stop;
    // where the stream is.
    board::Player& player() { return player_; }
    const board::Player& player() const { return player_; }

private:
    std::uint64_t queue(waveform::ConversionSettings conversion,
                        std::shared_ptr<const waveform::Table> table,
                        std::shared_ptr<const waveform::ScanBuffer> codes, const PlayEnd& end);

    std::optional<board::BufferDepth> depth_; // the depth last asked of the board
    board::Player player_;
};

} // namespace pipeline
