/*
 * Plays tables on the board using three threads. Callers queue Plays and vendor commands; a
 * converter thread builds each Play's padded scan codes; a streaming thread prepares the board and
 * sends blocks. While a Play is streaming, a newer converted Play replaces it between blocks, and
 * queued commands also run there, using only try_lock so the stream never waits on the mutex.
 * Ended Plays, commands that have run, and replaced codes and tables all go to a keeper thread
 * that frees them away from the stream. The stream position is published through a sequence
 * counter that readers retry on.
 */
#include "board/Player.h"

#include "board/RealTime.h"
#include "talvex/TALVEX.h"
#include "waveform/ScanBuffer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace board {
namespace {

constexpr std::uint32_t kDevice = 0;
constexpr std::uint8_t kVendorRequest = 199;
// Request 199 index 1 sets the buffer depth: value v gives v + 1 scans, 0 or 1 a ring of one.
constexpr std::uint16_t kDepthIndex = 1;
// Releases the stream hands over before the keeper has taken the last ones.
constexpr std::size_t kLetGoSlots = 64;

// The conversion gave up because the player was stopped.
bool IsStop(const std::exception_ptr& failure) {
    // Rethrowing is how the exception's type is tested; any other exception, such as a conversion
    // error, does not count as a stop.
    try {
        std::rethrow_exception(failure);
    } catch (const waveform::Stopped&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Codes given with a Play are sent as they are when they were made for its
// settings, padded, and (with a table) of the table's rows.
bool CodesFit(const waveform::ScanBuffer& codes, const PlayRequest& r) {
    // The codes need exactly the Play's channel count and at least its rows plus kPadScans scans;
    // without a table, any row count is accepted.
    return codes.channels == r.settings.channels && codes.scanCount() >= codes.rows + kPadScans &&
           (!r.table || codes.rows == r.table->rowCount());
}

// Following the depth comment above, 19 gives 20 scans and 255 gives 256; RingOfOne sends 1, which
// that comment says also yields a ring of one. An enum value outside the cases falls back to 255.
std::uint16_t DepthValue(BufferDepth depth) {
    switch (depth) {
    case BufferDepth::Scans20:
        return 19;
    case BufferDepth::Scans256:
        return 255;
    case BufferDepth::RingOfOne:
        return 1;
    }
    return 255;
}

} // namespace

// One queued Play, shared by the queue and the converter. The converter fills `buffer` or
// `failure` and then release-stores `converted`, which the streaming thread acquire-loads before
// it reads either field.
struct Player::Pending {
    std::uint64_t id = 0;
    PlayRequest request;
    // The rows it sends: its codes' when they fit, else its table's; 0: no table.
    std::size_t rows = 0;
    // Written by the converter before `converted` is set, read after.
    std::shared_ptr<const waveform::ScanBuffer> buffer;
    std::exception_ptr failure;
    std::atomic<bool> converted{false};
    std::atomic<bool> announced{false}; // "converting" reported
    // The streaming thread's from here on.
    PlayResult result;
    std::size_t start = 0; // row of the next block
    bool letGo = false;    // its codes and table are handed to the keeper
    std::chrono::steady_clock::time_point firstBlockAt; // set with its first block
};

// The let-go vectors are reserved here so that pushes made on the streaming thread stay within
// capacity (see stream and handOver).
Player::Player(PlayerEvents& events, Options options) : events_(events), options_(options) {
    letGo_.reserve(kLetGoSlots);
    keepLetGo_.reserve(kLetGoSlots);
    keeper_ = std::jthread([this](std::stop_token stop) { keepLoop(stop); });
    converter_ = std::jthread([this](std::stop_token stop) { convertLoop(stop); });
    streamer_ = std::jthread([this](std::stop_token stop) { streamLoop(stop); });
}

// stopping_ is set first so that nothing new starts. The waits are notified while their mutex is
// held, so a waiter cannot miss the wake between checking its predicate and sleeping.
Player::~Player() {
    stopping_.store(true);
    stop();
    streamer_.request_stop();
    converter_.request_stop();
    {
        const std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
    {
        const std::lock_guard lock(convertMutex_);
        convertWake_.notify_all();
    }
    streamer_.join();
    converter_.join();
    // The keeper is stopped only after the streamer and converter have joined; keepLoop takes
    // whatever was handed to it once more before it returns.
    keeper_.request_stop();
    {
        const std::lock_guard lock(keepMutex_);
        keepWake_.notify_all();
    }
    keeper_.join();
}

// A Play uses its codes' row count when the codes fit, otherwise its table's. Codes that do not
// fit, with no table to convert, are refused with an exception; with neither codes nor table the
// Play has 0 rows and only its end block goes out.
std::uint64_t Player::play(PlayRequest request) {
    auto pending = std::make_shared<Pending>();
    if (request.codes && CodesFit(*request.codes, request))
        pending->rows = request.codes->rows;
    else if (request.table)
        pending->rows = request.table->rowCount();
    else if (request.codes)
        throw std::invalid_argument("a Play's codes do not fit its settings and no table came "
                                    "with them to convert");
    pending->request = std::move(request);
    {
        const std::lock_guard lock(mutex_);
        pending->id = nextPlay_++;
    }
    {
        // The Play is queued for the converter before it reaches the stream's queue; the streaming
        // thread does not use it until `converted` is set.
        const std::lock_guard lock(convertMutex_);
        toConvert_.push_back(pending);
        convertWake_.notify_one();
    }
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(pending));
    work_.store(true);
    wake_.notify_all();
    // The id is read under the same lock as the push, so it belongs to this Play.
    return queue_.back()->id;
}

std::future<std::uint32_t> Player::setBufferDepth(BufferDepth depth) {
    return vendorWrite(DepthValue(depth), kDepthIndex);
}

// The command is built in a local list and spliced in under the lock. Its future gets the call's
// status once the streaming thread runs it, or a "player stopped" exception if it never runs.
std::future<std::uint32_t> Player::vendorWrite(std::uint16_t value, std::uint16_t index) {
    std::list<Command> command;
    command.push_back(Command{value, index, {}});
    std::future<std::uint32_t> status = command.back().status.get_future();
    const std::lock_guard lock(mutex_);
    commands_.splice(commands_.end(), command);
    work_.store(true);
    wake_.notify_all();
    return status;
}

// Seqlock read: an odd sequence means a write is in progress, and a sequence that changed after
// the reads means a write overlapped them. In either case the copy is retried, yielding in
// between, until it is consistent.
StreamPosition Player::position() const {
    StreamPosition p;
    for (;;) {
        const std::uint64_t before = positionSequence_.load(std::memory_order_acquire);
        if (before % 2 == 0) {
            p.streaming = positionStreaming_.load(std::memory_order_relaxed);
            p.rows = rows_.load(std::memory_order_relaxed);
            p.startRow = startRow_.load(std::memory_order_relaxed);
            p.pass = pass_.load(std::memory_order_relaxed);
            p.blocks = blocks_.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (positionSequence_.load(std::memory_order_relaxed) == before) return p;
        }
        std::this_thread::yield();
    }
}

// Called only by the streaming thread. The sequence goes odd before the fields are stored and even
// afterwards, for example 4, then 5 during the write, then 6.
void Player::setPosition(bool streaming, std::size_t rows, std::size_t startRow, std::uint64_t pass,
                         std::uint64_t blocks) {
    const std::uint64_t sequence = positionSequence_.load(std::memory_order_relaxed);
    positionSequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    rows_.store(rows, std::memory_order_relaxed);
    startRow_.store(startRow, std::memory_order_relaxed);
    pass_.store(pass, std::memory_order_relaxed);
    blocks_.store(blocks, std::memory_order_relaxed);
    positionStreaming_.store(streaming, std::memory_order_relaxed);
    positionSequence_.store(sequence + 2, std::memory_order_release);
}

// The exchange reports converting at most once per Play, whichever thread gets there first.
void Player::announceConverting(Pending& play) {
    if (!play.announced.exchange(true)) events_.converting(play.id);
}

void Player::convertLoop(std::stop_token stop) {
    for (;;) {
        std::shared_ptr<Pending> next;
        {
            std::unique_lock lock(convertMutex_);
            // This returns on stop even if Plays are still queued; their `converted` is then never
            // set, and waitConverted ends through stopping_ instead.
            if (!convertWake_.wait(lock, stop, [this] { return !toConvert_.empty(); }) ||
                stop.stop_requested())
                return;
            next = std::move(toConvert_.front());
            toConvert_.pop_front();
        }
        const PlayRequest& r = next->request;
        // A 0-row Play needs no codes and is marked converted at once.
        if (next->rows != 0) {
            // While another Play streams, the window says at once that this one is being made.
            if (streaming_.load()) announceConverting(*next);
            // Taken here, so that codes that do not fit are let go on this thread.
            std::shared_ptr<const waveform::ScanBuffer> given = std::move(next->request.codes);
            if (given && CodesFit(*given, r)) {
                next->buffer = std::move(given);
            } else {
                try {
                    // The stop flag lets a stop abandon a long conversion; IsStop later tells the
                    // resulting exception apart from a real failure.
                    next->buffer =
                        std::make_shared<const waveform::ScanBuffer>(waveform::BuildScanBuffer(
                            *r.table, r.settings.channels, r.settings.columnRanges,
                            r.settings.boardRange, kPadScans, waveform::StopToken(stopNow_)));
                } catch (...) {
                    next->failure = std::current_exception();
                }
            }
        }
        // The release store publishes `buffer` and `failure`; notifying under mutex_ wakes a
        // streaming thread that is waiting in waitConverted.
        next->converted.store(true, std::memory_order_release);
        const std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
}

// Everything is moved out under keepMutex_ and destroyed after the lock is released, including on
// the return path, so freeing never holds up the stream's try_lock.
void Player::keepLoop(std::stop_token stop) {
    for (;;) {
        std::list<std::shared_ptr<Pending>> plays;
        std::list<Command> commands;
        std::vector<std::shared_ptr<const void>> letGo;
        {
            std::unique_lock lock(keepMutex_);
            const bool more = keepWake_.wait(lock, stop, [this] {
                return !keepPlays_.empty() || !keepCommands_.empty() || !keepLetGo_.empty();
            });
            plays.splice(plays.end(), keepPlays_);
            commands.splice(commands.end(), keepCommands_);
            letGo.reserve(keepLetGo_.size());
            for (auto& held : keepLetGo_)
                letGo.push_back(std::move(held));
            keepLetGo_.clear();
            if (!more) return;
        }
        // Freed here, on this thread, as the lists go out of scope.
    }
}

// With wait false, as called from inside the stream, this never blocks and never grows a vector: a
// busy lock, or too little room in keepLetGo_ (for example 60 held plus 8 new against 64 slots),
// leaves everything for a later call.
void Player::handOver(bool wait) {
    if (ended_.empty() && ran_.empty() && letGo_.empty()) return;
    std::unique_lock lock(keepMutex_, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return;
    if (keepLetGo_.size() + letGo_.size() > keepLetGo_.capacity()) {
        if (!wait) return;
        keepLetGo_.reserve(keepLetGo_.size() + letGo_.size());
    }
    keepPlays_.splice(keepPlays_.end(), ended_);
    keepCommands_.splice(keepCommands_.end(), ran_);
    for (auto& held : letGo_)
        keepLetGo_.push_back(std::move(held));
    letGo_.clear();
    keepWake_.notify_one();
}

// Each round takes every pending command and at most one queued Play under the lock, runs the
// commands, and starts the Play; a Play that streams returns here only after it, and every Play
// that replaced it, has ended.
void Player::streamLoop(std::stop_token stop) {
    if (options_.realTime && RealTimeWanted()) RequestRealTime();
    for (;;) {
        std::list<Command> commands;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty() || !commands_.empty(); }))
                break;
            // A Player being destroyed starts nothing more.
            if (stopping_.load()) break;
            commands.splice(commands.end(), commands_);
            if (!queue_.empty()) running_.splice(running_.end(), queue_, queue_.begin());
            work_.store(!queue_.empty());
        }
        runCommands(commands);
        if (!running_.empty()) {
            switch (startPlay(*running_.back(), true)) {
            case Start::Streaming:
                stream();
                break;
            case Start::Ended:
            case Start::Stopped:
                ended_.splice(ended_.end(), running_);
                break;
            }
        }
        handOver(true);
    }
    // Requests nobody will serve answer with "not done" rather than hang a caller.
    const std::lock_guard lock(mutex_);
    for (Command& c : commands_)
        c.status.set_exception(std::make_exception_ptr(std::runtime_error("player stopped")));
    commands_.clear();
}

// Runs the vendor writes in order and gives each promise its status.
void Player::runCommands(std::list<Command>& commands) {
    for (Command& c : commands)
        c.status.set_value(
            GenericVendorWrite(kDevice, kVendorRequest, c.value, c.index, 0, nullptr));
    // The promises are freed by the keeper: a caller may have let its future go.
    ran_.splice(ran_.end(), commands);
}

// Commands keep being served while the Play converts, so they are not held up by a long
// conversion; returns false once the Player is being destroyed.
bool Player::waitConverted(Pending& play) {
    while (!play.converted.load(std::memory_order_acquire)) {
        std::list<Command> commands;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] {
                return play.converted.load(std::memory_order_acquire) || !commands_.empty() ||
                       stopping_.load();
            });
            if (stopping_.load()) return false;
            commands.splice(commands.end(), commands_);
            work_.store(!queue_.empty());
        }
        runCommands(commands);
    }
    return !stopping_.load();
}

// Prepares the board and decides whether the Play streams; every path that does not stream has
// already reported finished. waitForCodes is false only between blocks, where only Plays that are
// already converted are taken.
Player::Start Player::startPlay(Pending& play, bool waitForCodes) {
    const PlayRequest& r = play.request;
    PlayResult& result = play.result;
    if (stopping_.load()) return Start::Stopped;
    // Without rows only the end block, if any, goes out: pellorin-play's
    // idle level after a stop that came before any table was ready.
    const bool tableless = play.rows == 0;
    if (tableless && r.endBlock.empty()) {
        events_.finished(play.id, result);
        return Start::Ended;
    }

    // Each preparing call is checked, so a failure names the call that failed
    // rather than surfacing later as a refused block.
    const auto failed = [&](PlayOutcome outcome, const char* call, std::uint32_t status) {
        if (status == 0) return false;
        result.outcome = outcome;
        result.status = status;
        result.call = call;
        events_.finished(play.id, result);
        return true;
    };
    // The four preparing calls run in order and stop at the first non-zero status; for example, a
    // range failure reports RangeFailed with "DACSetBoardRange" as the call, and the channel calls
    // are skipped. The channel value is channels*256+1, so 16 channels send 4097.
    if (failed(PlayOutcome::SetupFailed, "TALVEX_ReloadDeviceLinks", TALVEX_ReloadDeviceLinks()))
        return Start::Ended;
    if (failed(PlayOutcome::RangeFailed, "DACSetBoardRange",
               DACSetBoardRange(kDevice, static_cast<std::uint32_t>(r.settings.boardRange))))
        return Start::Ended;
    if (failed(PlayOutcome::SetupFailed, "GenericVendorWrite",
               GenericVendorWrite(kDevice, kVendorRequest,
                                  static_cast<std::uint16_t>(r.settings.channels * 256 + 1), 0, 0,
                                  nullptr)))
        return Start::Ended;
    if (failed(PlayOutcome::SetupFailed, "DACOutputSetCount",
               DACOutputSetCount(kDevice, static_cast<std::uint32_t>(r.settings.channels))))
        return Start::Ended;

    if (tableless) {
        result.endBlockStatus = sendEndBlock(play);
        events_.finished(play.id, result);
        return Start::Ended;
    }

    announceConverting(play);
    if (waitForCodes && !waitConverted(play)) return Start::Stopped;
    // Stopped before its first block: nothing of the table goes out.
    if (play.converted.load(std::memory_order_acquire) &&
        (play.failure ? IsStop(play.failure) : stopNow_.load() || r.stop.stopRequested())) {
        // A stop that arrives before the first block still sends the end block and counts as
        // Played; a Stopped conversion failure is treated the same way rather than as
        // ConversionFailed.
        result.outcome = PlayOutcome::Played;
        result.endBlockStatus = sendEndBlock(play);
        events_.finished(play.id, result);
        return Start::Ended;
    }
    if (play.failure) {
        result.outcome = PlayOutcome::ConversionFailed;
        result.conversionFailure = play.failure;
        events_.finished(play.id, result);
        return Start::Ended;
    }
    const PlayStarted started{.table = r.table,
                              .buffer = play.buffer,
                              .rows = play.rows,
                              .rateHz = rate(),
                              .settings = r.settings};
    events_.started(play.id, started);
    result.outcome = PlayOutcome::Played;
    // streaming_ makes the converter announce later Plays at once.
    streaming_.store(true);
    return Start::Streaming;
}

// Sends blocks of the newest running Play until repeat_ is cleared, the Play's stop token fires,
// its scan limit is reached, or the Player stops. Between blocks it may switch to a newer Play,
// and it never waits on mutex_ or keepMutex_.
void Player::stream() {
    Pending* play = running_.back().get();
    std::uint32_t status = 0;
    for (;;) {
        PlayResult& result = play->result;
        const waveform::ScanBuffer& buffer = *play->buffer;
        const std::size_t rows = buffer.rows;
        const std::uint64_t limit = play->request.scanLimit;
        // With a limit the last block is shortened: a limit of 50 gives blocks of 20, 20 and then
        // 10 scans.
        const std::size_t scans = limit ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                              kBlockScans, limit - result.scans))
                                        : kBlockScans;
        // The pass counts from 1: with 100 rows and 250 scans sent, the pass is 3.
        setPosition(true, rows, play->start, result.scans / rows + 1, result.blocks);
        blockHz_ = rate_.load(std::memory_order_relaxed);
        if (result.blocks == 0) play->firstBlockAt = std::chrono::steady_clock::now();
        status = DACOutputProcess(kDevice, &blockHz_,
                                  static_cast<std::uint32_t>(scans * buffer.channels),
                                  buffer.codes.data() + play->start * buffer.channels);
        // A refused block clears repeat_, which ends the loop when the repeat check is reached.
        if (status != 0) repeat_.store(false);
        events_.blockPlayed(play->id, BlockReport{result.blocks, play->start, scans, status});
        ++result.blocks;
        result.scans += scans;
        if (status == 0) result.acceptedScans += scans;
        play->start = NextBlockStart(play->start, rows, scans);
        // Once the newest Play's first block is accepted, each replaced Play hands its buffer and
        // table to letGo_, two slots each. When there is no room, the remaining Plays keep theirs
        // until a later Play replaces this one.
        if (status == 0 && result.blocks == 1 && running_.size() > 1) {
            // The new Play streams: the ones it replaced need their codes and table no more.
            for (auto& older : running_) {
                if (older.get() == play || older->letGo) continue;
                if (letGo_.size() + 2 > letGo_.capacity()) break;
                letGo_.push_back(std::move(older->buffer));
                letGo_.push_back(std::move(older->request.table));
                older->letGo = true;
            }
        }
        if (stopping_.load(std::memory_order_relaxed)) break;
        // work_ is a lock-free hint that commands or Plays are waiting. On a switch, the replaced
        // Play keeps its last status, and the new Play's first block goes out without passing the
        // repeat check.
        if (work_.load(std::memory_order_acquire) && serviceBetweenBlocks()) {
            // The one that replaced it keeps the stream; its first block goes next.
            play->result.status = status;
            play = running_.back().get();
            status = 0;
            continue;
        }
        if (!letGo_.empty() || !ran_.empty()) handOver(false);
        if (stopping_.load(std::memory_order_relaxed)) break;
        if (!repeat_.load() || play->request.stop.stopRequested() ||
            (limit != 0 && result.scans >= limit))
            break;
    }
    setPosition(false, play->buffer->rows, play->start, play->result.scans / play->buffer->rows + 1,
                play->result.blocks);
    streaming_.store(false);
    endPlays(status);
}

// streamSeconds runs from each Play's own first block to one shared end time. Plays are moved to
// the front of ended_ newest first, which leaves ended_ ordered oldest first.
void Player::endPlays(std::uint32_t lastStatus) {
    const auto streamEnd = std::chrono::steady_clock::now();
    // The newest first: each one replaced ends after the one that replaced it.
    running_.back()->result.status = lastStatus;
    while (!running_.empty()) {
        Pending& play = *running_.back();
        if (play.result.blocks != 0)
            play.result.streamSeconds =
                std::chrono::duration<double>(streamEnd - play.firstBlockAt).count();
        play.result.endBlockStatus = sendEndBlock(play);
        // Only a non-zero status turns Played into BlockFailed; a replaced Play's status is the
        // one it had when it was replaced.
        if (play.result.status != 0) {
            play.result.outcome = PlayOutcome::BlockFailed;
            play.result.call = "DACOutputProcess";
        }
        events_.finished(play.id, play.result);
        ended_.splice(ended_.begin(), running_, std::prev(running_.end()));
    }
}

std::uint32_t Player::sendEndBlock(const Pending& play) {
    const std::vector<std::uint16_t>& codes = play.request.endBlock;
    // An empty end block sends nothing and reports 0.
    if (codes.empty()) return 0;
    blockHz_ = rate_.load(std::memory_order_relaxed);
    return DACOutputProcess(kDevice, &blockHz_, static_cast<std::uint32_t>(codes.size()),
                            codes.data());
}

// Takes the front queued Play only once it has been converted, so the stream never waits on a
// conversion; an unconverted Play stays queued with work_ set and is tried again after the next
// block. Returns true only when the taken Play streams.
bool Player::serviceBetweenBlocks() {
    std::list<Command> commands;
    bool taken = false;
    {
        // Never wait for the owner: if it holds the lock now, look again after the next block.
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return false;
        commands.splice(commands.end(), commands_);
        if (!stopping_.load() && !queue_.empty() &&
            queue_.front()->converted.load(std::memory_order_acquire)) {
            running_.splice(running_.end(), queue_, queue_.begin());
            taken = true;
        }
        work_.store(!queue_.empty());
    }
    runCommands(commands);
    if (!taken) return false;
    if (startPlay(*running_.back(), false) == Start::Streaming) return true;
    // It could not stream: the one before it goes on.
    ended_.splice(ended_.end(), running_, std::prev(running_.end()));
    return false;
}

} // namespace board
