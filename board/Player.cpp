#include "board/Player.h"

#include "board/RealTime.h"
#include "board/TALVEX.h"
#include "waveform/ScanBuffer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace board {
namespace {

constexpr std::uint32_t kDevice = 0;
// The first 19 scans repeated after the last, so a block starting at any row
// lies inside the buffer.
constexpr std::size_t kPadScans = kBlockScans - 1;

} // namespace

struct Player::Pending {
    std::uint64_t id = 0;
    PlayRequest request;
    // Written by the converter before `converted` is set, read after.
    std::shared_ptr<const waveform::ScanBuffer> buffer;
    std::exception_ptr failure;
    std::atomic<bool> converted{false};
};

Player::Player(PlayerEvents& events, Options options) : events_(events), options_(options) {
    converter_ = std::jthread([this](std::stop_token stop) { convertLoop(stop); });
    streamer_ = std::jthread([this](std::stop_token stop) { streamLoop(stop); });
}

Player::~Player() {
    stopping_.store(true);
    repeat_.store(false);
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
}

std::uint64_t Player::play(PlayRequest request) {
    auto pending = std::make_shared<Pending>();
    pending->request = std::move(request);
    {
        const std::lock_guard lock(convertMutex_);
        toConvert_.push_back(pending);
        convertWake_.notify_one();
    }
    const std::lock_guard lock(mutex_);
    pending->id = nextPlay_++;
    plays_.push_back(pending);
    work_.store(true);
    wake_.notify_all();
    return pending->id;
}

std::future<std::uint32_t> Player::vendorWrite(std::uint16_t value, std::uint16_t index) {
    Command command{value, index, {}};
    std::future<std::uint32_t> status = command.status.get_future();
    const std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
    work_.store(true);
    wake_.notify_all();
    return status;
}

StreamPosition Player::position() const {
    StreamPosition p;
    p.streaming = streaming_.load(std::memory_order_relaxed);
    p.rows = rows_.load(std::memory_order_relaxed);
    p.startRow = startRow_.load(std::memory_order_relaxed);
    p.pass = pass_.load(std::memory_order_relaxed);
    p.blocks = blocks_.load(std::memory_order_relaxed);
    return p;
}

bool Player::idle() const {
    const std::lock_guard lock(mutex_);
    return !busy_ && plays_.empty() && commands_.empty();
}

void Player::setPosition(bool streaming, std::size_t rows, std::size_t startRow,
                         std::uint64_t pass, std::uint64_t blocks) {
    rows_.store(rows, std::memory_order_relaxed);
    startRow_.store(startRow, std::memory_order_relaxed);
    pass_.store(pass, std::memory_order_relaxed);
    blocks_.store(blocks, std::memory_order_relaxed);
    streaming_.store(streaming, std::memory_order_relaxed);
}

void Player::convertLoop(std::stop_token stop) {
    for (;;) {
        std::shared_ptr<Pending> next;
        {
            std::unique_lock lock(convertMutex_);
            if (!convertWake_.wait(lock, stop, [this] { return !toConvert_.empty(); })) return;
            next = std::move(toConvert_.front());
            toConvert_.pop_front();
        }
        const PlayRequest& r = next->request;
        if (r.table && r.table->rowCount() != 0) {
            try {
                next->buffer = std::make_shared<const waveform::ScanBuffer>(waveform::BuildScanBuffer(
                    *r.table, r.channels, r.columnRanges, r.boardRange, kPadScans));
            } catch (...) {
                next->failure = std::current_exception();
            }
        }
        next->converted.store(true, std::memory_order_release);
        const std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
}

void Player::streamLoop(std::stop_token stop) {
    if (options_.realTime && RealTimeWanted()) RequestRealTime();
    for (;;) {
        std::shared_ptr<Pending> next;
        std::vector<Command> commands;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !plays_.empty() || !commands_.empty(); }))
                break;
            commands.swap(commands_);
            if (!plays_.empty()) {
                next = std::move(plays_.front());
                plays_.pop_front();
                busy_ = true;
            }
            work_.store(!plays_.empty());
        }
        runCommands(commands);
        if (next) runPlay(*next);
        const std::lock_guard lock(mutex_);
        busy_ = false;
    }
    // Requests nobody will serve answer with "not done" rather than hang a caller.
    const std::lock_guard lock(mutex_);
    for (Command& c : commands_)
        c.status.set_exception(std::make_exception_ptr(std::runtime_error("player stopped")));
    commands_.clear();
}

void Player::runCommands(std::vector<Command>& commands) {
    for (Command& c : commands)
        c.status.set_value(GenericVendorWrite(kDevice, kVendorRequest, c.value, c.index, 0, nullptr));
    commands.clear();
}

bool Player::waitConverted(Pending& play) {
    while (!play.converted.load(std::memory_order_acquire)) {
        std::vector<Command> commands;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] {
                return play.converted.load(std::memory_order_acquire) || !commands_.empty() ||
                       stopping_.load();
            });
            if (stopping_.load()) return false;
            commands.swap(commands_);
            work_.store(!plays_.empty());
        }
        runCommands(commands);
    }
    return true;
}

void Player::runPlay(Pending& play) {
    PlayResult result;
    const PlayRequest& r = play.request;
    if (!r.table || r.table->rowCount() == 0) {
        events_.finished(play.id, result);
        return;
    }

    TALVEX_ReloadDeviceLinks();
    const std::uint32_t rangeStatus =
        DACSetBoardRange(kDevice, static_cast<std::uint32_t>(r.boardRange));
    if (rangeStatus != 0) {
        result.outcome = PlayOutcome::RangeFailed;
        result.status = rangeStatus;
        events_.finished(play.id, result);
        return;
    }
    GenericVendorWrite(kDevice, kVendorRequest, static_cast<std::uint16_t>(r.channels * 256 + 1), 0,
                       0, nullptr);
    DACOutputSetCount(kDevice, static_cast<std::uint32_t>(r.channels));

    events_.converting(play.id);
    if (!waitConverted(play)) return;
    if (play.failure) {
        result.outcome = PlayOutcome::ConversionFailed;
        result.conversionFailure = play.failure;
        events_.finished(play.id, result);
        return;
    }
    events_.started(play.id, PlayStarted{r.table, play.buffer, r.table->rowCount(), rate()});
    result.outcome = PlayOutcome::Played;
    stream(play, result);
    result.endBlockStatus = sendEndBlock(play);
    if (result.status != 0) result.outcome = PlayOutcome::BlockFailed;
    events_.finished(play.id, result);
}

void Player::stream(Pending& play, PlayResult& result) {
    const waveform::ScanBuffer& buffer = *play.buffer;
    const std::size_t channels = buffer.channels;
    const std::size_t rows = buffer.rows;
    const std::uint16_t* const codes = buffer.codes.data();
    const std::uint64_t limit = play.request.scanLimit;

    std::size_t start = 0;
    std::uint32_t status = 0;
    do {
        const std::size_t scans =
            limit ? static_cast<std::size_t>(std::min<std::uint64_t>(kBlockScans, limit - result.scans))
                  : kBlockScans;
        setPosition(true, rows, start, result.scans / rows + 1, result.blocks);
        blockHz_ = rate_.load(std::memory_order_relaxed);
        status = DACOutputProcess(kDevice, &blockHz_, static_cast<std::uint32_t>(scans * channels),
                                  codes + start * channels);
        if (status != 0) repeat_.store(false);
        events_.blockPlayed(play.id, BlockReport{result.blocks, start, scans, status});
        ++result.blocks;
        result.scans += scans;
        if (status == 0) result.acceptedScans += scans;
        start = (start + scans) % rows;
        if (work_.load(std::memory_order_acquire)) serviceBetweenBlocks();
        if (stopping_.load(std::memory_order_relaxed)) break;
    } while (repeat_.load() && (limit == 0 || result.scans < limit));
    result.status = status;
    setPosition(false, rows, start, result.scans / rows + 1, result.blocks);
}

std::uint32_t Player::sendEndBlock(const Pending& play) {
    const std::vector<std::uint16_t>& codes = play.request.endBlock;
    if (codes.empty()) return 0;
    blockHz_ = rate_.load(std::memory_order_relaxed);
    return DACOutputProcess(kDevice, &blockHz_, static_cast<std::uint32_t>(codes.size()), codes.data());
}

void Player::serviceBetweenBlocks() {
    std::vector<Command> commands;
    std::shared_ptr<Pending> next;
    {
        // Never wait for the owner: if it holds the lock now, look again after the next block.
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return;
        commands.swap(commands_);
        if (!plays_.empty() && plays_.front()->converted.load(std::memory_order_acquire)) {
            next = std::move(plays_.front());
            plays_.pop_front();
        }
        work_.store(!plays_.empty());
    }
    runCommands(commands);
    if (next) runPlay(*next);
}

} // namespace board
