#pragma once
// The board's one user while it plays. A Play prepares the board, converts the
// table (or takes codes already converted for its settings) and streams it in
// blocks of 20 scans from the player's own thread, so nothing its owner does
// (a window busy with a load, a modal box) can starve the board. Tables are
// converted on a second thread, so a running stream goes on while the next
// Play's table is converted; a third thread frees what the stream is done
// with, so that between a Play's first and last block the streaming thread
// neither allocates nor frees. What happens travels back as events; the owner
// writes only the rate and the repeat state.
#include "board/PlayerEvents.h"
#include "board/StreamPosition.h"
#include "waveform/ConversionSettings.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace board {

// The board's buffer until a buffer-depth request changes it.
inline constexpr std::size_t kDefaultBufferScans = 256;

struct PlayRequest {
    // Channels (N, 1..16), board range (0..3), one range per table column.
    waveform::ConversionSettings settings;
    // What the player converts when no codes fit these settings; with codes,
    // only handed on in the start event (the window's plot names it). Null or
    // empty and no codes: nothing is sent.
    std::shared_ptr<const waveform::Table> table;
    // The codes for exactly these settings with kPadScans after the rows,
    // already converted (the pipeline's conversion); their rows are the
    // Play's. Null: the player converts the table.
    std::shared_ptr<const waveform::ScanBuffer> codes;
    // 0: blocks of 20 for as long as the repeat state holds. Otherwise exactly
    // this many scans (the last block shorter when needed), or fewer if the
    // repeat state is cleared first.
    std::uint64_t scanLimit = 0;
    // Codes sent as one more block once the stream has ended, however it ended
    // (N codes per scan); empty: nothing more.
    std::vector<std::uint16_t> endBlock;
    // Looked at as stop() is, by the streaming thread itself: set before the
    // first block, nothing of the table goes out; later, the stream ends after
    // its current block (pellorin-play's stop signal, seen without waiting for
    // the main thread).
    waveform::StopToken stop;
};

// The board's buffer depths the window offers.
enum class BufferDepth { Scans20, Scans256, RingOfOne };

class Player {
public:
    struct Options {
        bool realTime = true; // ask for real-time scheduling for the streaming thread
    };

    explicit Player(PlayerEvents& events) : Player(events, Options{}) {}
    Player(PlayerEvents& events, Options options);
    // Ends a stream after its current block, starts none of the Plays queued
    // (they send nothing and report nothing), joins.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Queues a Play and returns its number. Plays run in order; one that comes
    // while another streams takes the board after that one's current block,
    // once its codes are ready, and replaces it: the replaced Play's codes and
    // table are let go once the new Play's first block is accepted, and it
    // reports its end after the new one's. Throws std::invalid_argument for
    // codes that do not fit the request's settings when no table comes to
    // convert instead.
    std::uint64_t play(PlayRequest request);

    // Read after every block: clear ends the stream after the current block.
    void setRepeat(bool on) { repeat_.store(on); }
    // Ends every Play now: a conversion under way gives up within a fraction
    // of a second and its Play ends as Played with no block sent; a stream
    // ends after its current block. The end block is sent either way.
    void stop() {
        stopNow_.store(true);
        repeat_.store(false);
    }
    bool repeat() const { return repeat_.load(); }
    // Read before every block; the board receives the address of the player's own copy.
    void setRate(double hz) { rate_.store(hz); }
    double rate() const { return rate_.load(); }

    // Sets the board's buffer depth: between two blocks while a stream runs,
    // at once otherwise. The future holds the board's status.
    std::future<std::uint32_t> setBufferDepth(BufferDepth depth);
    // The board's vendor request 199 without data, as setBufferDepth sends it.
    std::future<std::uint32_t> vendorWrite(std::uint16_t value, std::uint16_t index);

    // One consistent reading, never a row of one Play with the count of another.
    StreamPosition position() const;

private:
    struct Pending;
    struct Command {
        std::uint16_t value;
        std::uint16_t index;
        std::promise<std::uint32_t> status;
    };
    enum class Start { Streaming, Ended, Stopped };

    void streamLoop(std::stop_token stop);
    void convertLoop(std::stop_token stop);
    void keepLoop(std::stop_token stop);
    // Prepares the board for the newest Play in running_ and reports its start,
    // or its end when it cannot stream.
    Start startPlay(Pending& play, bool waitForCodes);
    // Streams the newest Play in running_, switching to each Play that replaces
    // it, and reports the end of every one of them.
    void stream();
    void endPlays(std::uint32_t lastStatus);
    std::uint32_t sendEndBlock(const Pending& play);
    // Between two blocks: vendor requests, and a Play whose codes are ready.
    // True when a new Play now streams.
    bool serviceBetweenBlocks();
    // Runs them and keeps them in ran_ for the keeper.
    void runCommands(std::list<Command>& commands);
    bool waitConverted(Pending& play);
    void announceConverting(Pending& play);
    // Hands what the stream is done with to the keeper thread; without `wait`
    // only if its lock is free at once.
    void handOver(bool wait);
    void setPosition(bool streaming, std::size_t rows, std::size_t startRow, std::uint64_t pass,
                     std::uint64_t blocks);

    PlayerEvents& events_;
    const Options options_;
    std::atomic<bool> repeat_{false};
    std::atomic<bool> stopNow_{false}; // the conversions' stop token
    std::atomic<double> rate_{1000};
    double blockHz_ = 1000; // written by the streaming thread only; the board reads it

    // Lists, so that the streaming thread moves their nodes (splice) and never
    // allocates or frees one.
    mutable std::mutex mutex_; // guards queue_, commands_, stopping_ checks with wake_
    std::condition_variable_any wake_;
    std::list<std::shared_ptr<Pending>> queue_;
    std::list<Command> commands_;
    std::atomic<bool> work_{false}; // queue_ or commands_ hold something
    std::uint64_t nextPlay_ = 1;
    std::atomic<bool> stopping_{false};

    // The streaming thread's own: the Plays it streams (the newest last, those
    // it replaced before it), and what it is done with until the keeper takes it.
    std::list<std::shared_ptr<Pending>> running_;
    std::list<std::shared_ptr<Pending>> ended_;
    std::list<Command> ran_;
    std::vector<std::shared_ptr<const void>> letGo_; // capacity reserved: no allocation

    std::mutex convertMutex_; // guards toConvert_
    std::condition_variable_any convertWake_;
    std::deque<std::shared_ptr<Pending>> toConvert_;

    std::mutex keepMutex_; // guards the keeper's lists
    std::condition_variable_any keepWake_;
    std::list<std::shared_ptr<Pending>> keepPlays_;
    std::list<Command> keepCommands_;
    std::vector<std::shared_ptr<const void>> keepLetGo_; // capacity reserved

    std::atomic<bool> streaming_{false}; // a Play streams: a new one announces itself early
    // The position, written by the streaming thread as a sequence lock: odd while it writes.
    std::atomic<std::uint64_t> positionSequence_{0};
    std::atomic<bool> positionStreaming_{false};
    std::atomic<std::size_t> rows_{0};
    std::atomic<std::size_t> startRow_{0};
    std::atomic<std::uint64_t> pass_{0};
    std::atomic<std::uint64_t> blocks_{0};

    // Last, so the threads stop before anything they use goes.
    std::jthread keeper_;
    std::jthread converter_;
    std::jthread streamer_;
};

} // namespace board
