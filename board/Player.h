#pragma once
// The board's one user while it plays. A Play prepares the board, converts the
// table and streams it in blocks of 20 scans from the player's own thread, so
// nothing its owner does (a window busy with a load, a modal box) can starve
// the board. Tables are converted on a second thread, so a running stream goes
// on while the next Play's table is converted. What happens travels back as
// events; the owner writes only the rate and the repeat state.
#include "board/PlayerEvents.h"
#include "board/StreamPosition.h"
#include "waveform/Table.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace board {

inline constexpr std::uint8_t kVendorRequest = 199;
// The board's buffer until a buffer-depth request changes it.
inline constexpr std::size_t kDefaultBufferScans = 256;

struct PlayRequest {
    int boardRange = 2;            // 0..3
    std::size_t channels = 8;      // N, 1..16
    std::vector<int> columnRanges; // one range index per table column
    std::shared_ptr<const waveform::Table> table; // null or empty: nothing is sent
    // 0: blocks of 20 for as long as the repeat state holds. Otherwise exactly
    // this many scans (the last block shorter when needed), or fewer if the
    // repeat state is cleared first.
    std::uint64_t scanLimit = 0;
    // Codes sent as one more block once the stream has ended, however it ended
    // (N codes per scan); empty: nothing more.
    std::vector<std::uint16_t> endBlock;
};

class Player {
public:
    struct Options {
        bool realTime = true; // ask for real-time scheduling for the streaming thread
    };

    explicit Player(PlayerEvents& events) : Player(events, Options{}) {}
    Player(PlayerEvents& events, Options options);
    // Ends a stream after its current block, drops the Plays not started, joins.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Queues a Play and returns its number. Plays run in order; one that comes
    // while another streams starts after that one's current block and the
    // other then ends as soon as the repeat state is clear.
    std::uint64_t play(PlayRequest request);

    // Read after every block: clear ends the stream after the current block.
    void setRepeat(bool on) { repeat_.store(on); }
    bool repeat() const { return repeat_.load(); }
    // Read before every block; the board receives the address of the player's own copy.
    void setRate(double hz) { rate_.store(hz); }
    double rate() const { return rate_.load(); }

    // Vendor request 199 without data: between two blocks while a stream runs,
    // at once otherwise. The future holds the board's status.
    std::future<std::uint32_t> vendorWrite(std::uint16_t value, std::uint16_t index);

    StreamPosition position() const;
    // Nothing queued, converting or streaming, and no vendor request waiting.
    bool idle() const;

private:
    struct Pending;
    struct Command {
        std::uint16_t value;
        std::uint16_t index;
        std::promise<std::uint32_t> status;
    };

    void streamLoop(std::stop_token stop);
    void convertLoop(std::stop_token stop);
    void runPlay(Pending& play);
    void stream(Pending& play, PlayResult& result);
    std::uint32_t sendEndBlock(const Pending& play);
    // Between two blocks: vendor requests, and a Play whose table is ready.
    void serviceBetweenBlocks();
    void runCommands(std::vector<Command>& commands);
    bool waitConverted(Pending& play);
    void setPosition(bool streaming, std::size_t rows, std::size_t startRow, std::uint64_t pass,
                     std::uint64_t blocks);

    PlayerEvents& events_;
    const Options options_;
    std::atomic<bool> repeat_{false};
    std::atomic<double> rate_{1000};
    double blockHz_ = 1000; // written by the streaming thread only; the board reads it

    mutable std::mutex mutex_; // guards plays_, commands_, busy_, stopping_
    std::condition_variable_any wake_;
    std::deque<std::shared_ptr<Pending>> plays_;
    std::vector<Command> commands_; // a vector: swapping an empty one allocates nothing
    std::atomic<bool> work_{false}; // plays_ or commands_ hold something
    bool busy_ = false;              // a Play runs
    std::uint64_t nextPlay_ = 1;
    std::atomic<bool> stopping_{false};

    std::mutex convertMutex_; // guards toConvert_
    std::condition_variable_any convertWake_;
    std::deque<std::shared_ptr<Pending>> toConvert_;

    std::atomic<bool> streaming_{false};
    std::atomic<std::size_t> rows_{0};
    std::atomic<std::size_t> startRow_{0};
    std::atomic<std::uint64_t> pass_{0};
    std::atomic<std::uint64_t> blocks_{0};

    // Last, so both threads stop before anything they use goes.
    std::jthread converter_;
    std::jthread streamer_;
};

} // namespace board
