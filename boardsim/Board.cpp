/*
 * Simulates the board behind talvex::BoardCalls. Each board call takes mutex_ and passes Precheck,
 * which handles call counting, plug state, injected faults and the device index. The talvex checks
 * then validate it, it updates state_, and Record and Finish log it up to kMaxLogRecords. An
 * accepted output block goes to the capture file and the simulated clock, and the call then sleeps
 * outside the lock until the clock says the board would return. A separate gate under gateMutex_
 * lets a test hold the streaming thread after a block is queued. Settings come from the
 * environment at construction and again on Reset.
 */
#include "boardsim/Board.h"

#include "boardsim/Status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace boardsim {
namespace {

constexpr double kLongestWaitSeconds = 1e7; // keeps an absurdly slow clock from overflowing

std::uint64_t Address(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

} // namespace

Board::Board() {
    ApplyEnvironment();
}

// The capture is closed under the lock, so no block is written after it. The summary goes to
// stderr only when the settings asked for a report.
Board::~Board() {
    const std::lock_guard lock(mutex_);
    capture_.Close();
    if (report_)
        std::fprintf(
            stderr,
            "talvex-sim: %llu scans played, %llu blocks, %llu underruns, longest gap %g s\n",
            static_cast<unsigned long long>(clock_.Played(Now())),
            static_cast<unsigned long long>(blocks_),
            static_cast<unsigned long long>(clock_.Underruns()), clock_.LongestGap());
}

// Seconds since epoch_ on the steady clock; the clock's queueing and played counts use this time
// base.
double Board::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

// Messages from reading the settings and from a capture file that will not open are gathered and
// printed together. A capture path that cannot be opened leaves the capture closed and the
// simulation running. Faults from the environment start with no calls before them, so their nth
// counts from the first call.
void Board::ApplyEnvironment() {
    std::vector<std::string> messages;
    Settings settings = ReadSettings([](const char* name) { return std::getenv(name); }, messages);
    clock_.SetSpeed(settings.speed);
    state_.plugged = !settings.unplugged;
    report_ = settings.report;
    for (auto& rule : settings.faults)
        faults_.push_back({std::move(rule), 0});
    if (!settings.capturePath.empty()) {
        std::string error;
        if (!capture_.Open(settings.capturePath, error))
            messages.push_back("talvex-sim: TALVEX_SIM_CAPTURE='" + settings.capturePath +
                               "' ignored: cannot open it for writing (" + error + ")");
    }
    for (const auto& message : messages)
        std::fprintf(stderr, "%s\n", message.c_str());
}

// Restarts the stream on both the clock and the capture; the range and output-count calls do this
// on success, so a new setup begins a fresh stream.
void Board::StartStream() {
    clock_.StartStream();
    capture_.StartStream();
}

// The call is counted before any check, so calls refused as unplugged or faulted still advance the
// count. A rule with nth fires once, counted from its callsBefore: added after 2 calls with nth 3,
// it answers the fifth call. A matching nth rule wins over any every-call rule (nth 0), and of
// those the first listed is used. Faults are checked before the device index, so a fault applies
// whatever device is named.
std::uint32_t Board::Precheck(std::string_view function, std::uint32_t device, bool needsBoard) {
    const auto count = calls_.find(function);
    const std::uint64_t call =
        count == calls_.end() ? (calls_.emplace(std::string(function), 1), 1) : ++count->second;
    if (needsBoard && !state_.plugged) return status::kDeviceNotConnected;
    const ActiveFault* every = nullptr;
    for (const auto& fault : faults_) {
        if (fault.rule.function != function) continue;
        if (fault.rule.nth == 0) {
            if (!every) every = &fault;
        } else if (call == fault.callsBefore + fault.rule.nth) {
            return fault.rule.status;
        }
    }
    if (every) return every->rule.status;
    if (device != 0) return status::kBadDevice;
    return status::kSuccess;
}

CallRecord Board::Record(std::string_view function,
                         std::initializer_list<std::uint64_t> args) const {
    CallRecord record;
    // Nothing is allocated for a call that is not kept: the streaming thread calls here.
    if (!logCalls_ || log_.size() >= kMaxLogRecords) return record;
    record.function = std::string(function);
    record.args.assign(args);
    return record;
}

// Returns the status it is given, so each call can end with return Finish(...). A record that was
// not kept is counted in notLogged_ instead.
std::uint32_t Board::Finish(CallRecord record, std::uint32_t status) {
    record.status = status;
    if (logCalls_ && log_.size() < kMaxLogRecords)
        log_.push_back(std::move(record));
    else
        ++notLogged_;
    return status;
}

std::uint32_t Board::ReloadDeviceLinks() {
    const std::lock_guard lock(mutex_);
    // With no board attached the links are reloaded all the same, to nothing.
    return Finish(Record("TALVEX_ReloadDeviceLinks", {}),
                  Precheck("TALVEX_ReloadDeviceLinks", 0, false));
}

std::uint32_t Board::SetBoardRange(std::uint32_t device, std::uint32_t range) {
    const std::lock_guard lock(mutex_);
    std::uint32_t status = Precheck("DACSetBoardRange", device, true);
    // Only ranges below kRanges are accepted; any other range gives kInvalidParameter and leaves
    // state_ and the stream as they were.
    if (status == 0 && range >= kRanges) status = status::kInvalidParameter;
    if (status == 0) {
        state_.range = static_cast<int>(range);
        StartStream();
    }
    return Finish(Record("DACSetBoardRange", {device, range}), status);
}

std::uint32_t Board::VendorWrite(std::uint32_t device, std::uint8_t request, std::uint16_t value,
                                 std::uint16_t index, std::uint32_t dataSize, const void* data) {
    const std::lock_guard lock(mutex_);
    std::uint32_t status = Precheck("GenericVendorWrite", device, true);
    if (status == 0) status = talvex::CheckVendorWrite(request, index, dataSize, data);
    // Index 0 stores the channel configuration and index 1 the buffer depth, from which
    // bufferScans is derived for the clock's queueing. Other indexes that pass the checks change
    // no state.
    if (status == 0 && index == 0) state_.channelConfig = value;
    if (status == 0 && index == 1) {
        state_.bufferDepth = value;
        state_.bufferScans = talvex::ScansForDepthValue(value);
    }
    return Finish(
        Record("GenericVendorWrite", {device, request, value, index, dataSize, Address(data)}),
        status);
}

std::uint32_t Board::OutputSetCount(std::uint32_t device, std::uint32_t count) {
    const std::lock_guard lock(mutex_);
    std::uint32_t status = Precheck("DACOutputSetCount", device, true);
    // Counts from 1 to kChannels are accepted; outputCount is the number of channels per scan that
    // QueueBlock divides blocks by.
    if (status == 0 && (count < 1 || count > kChannels)) status = status::kInvalidParameter;
    if (status == 0) {
        state_.outputCount = static_cast<int>(count);
        StartStream();
    }
    return Finish(Record("DACOutputSetCount", {device, count}), status);
}

std::uint32_t Board::OutputProcess(std::uint32_t device, const double* clockHz,
                                   std::uint32_t numSamples, const std::uint16_t* samples) {
    // The gate is passed after QueueBlock returns, so a held block is already logged, captured and
    // waited out, and the held thread holds neither lock.
    const std::uint32_t status = QueueBlock(device, clockHz, numSamples, samples);
    PassGate();
    return status;
}

std::uint32_t Board::QueueBlock(std::uint32_t device, const double* clockHz,
                                std::uint32_t numSamples, const std::uint16_t* samples) {
    double returnAt = 0;
    {
        const std::lock_guard lock(mutex_);
        CallRecord record =
            Record("DACOutputProcess", {device, Address(clockHz), numSamples, Address(samples)});
        record.clockAddress = clockHz;
        record.samplesAddress = samples;
        if (clockHz) record.clockHz = *clockHz;
        // Channels are read before the checks, so CheckBlock validates numSamples against the
        // current output count.
        const auto channels = static_cast<std::uint32_t>(state_.outputCount);
        std::uint32_t status = Precheck("DACOutputProcess", device, true);
        if (status == 0) status = talvex::CheckBlock(clockHz, samples, numSamples, channels);
        if (status != 0) return Finish(std::move(record), status);

        const std::span<const std::uint16_t> codes(samples, numSamples);
        // Sample codes are kept only while their total stays within kMaxLoggedCodes, so a long
        // stream keeps the codes of its early blocks and later records carry none.
        if (logCalls_ && logSamples_ && log_.size() < kMaxLogRecords &&
            loggedCodes_ + numSamples <= kMaxLoggedCodes) {
            record.samples.assign(codes.begin(), codes.end());
            loggedCodes_ += numSamples;
        }
        capture_.Write(codes, channels, record.clockHz);
        // Written through, so the file holds every accepted scan as soon as the call returns;
        // a block the capture cannot hold is refused, so the play knows its record is short.
        if (!capture_.Flush()) return Finish(std::move(record), status::kWriteFault);
        ++blocks_;
        // The clock takes scans rather than codes: 40 codes over 2 channels queue 20 scans at the
        // block's rate into a buffer of bufferScans, and the clock answers the time at which the
        // call may return.
        returnAt = clock_.Queue(Now(), numSamples / channels, record.clockHz, state_.bufferScans);
        Finish(std::move(record), status);
    }
    // The sleep happens outside mutex_, so state, log and counter calls from other threads go on
    // while the streaming thread waits. A return time already passed gives no sleep.
    const double wait = std::min(returnAt - Now(), kLongestWaitSeconds);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    return status::kSuccess;
}

// Marks the block held and wakes WaitForHeldBlock, then waits until ReleaseBlock clears held_ or
// SetBlockGate(false) turns the gate off.
void Board::PassGate() {
    std::unique_lock lock(gateMutex_);
    if (!gateOn_) return;
    held_ = true;
    gateChanged_.notify_all();
    gateChanged_.wait(lock, [this] { return !held_ || !gateOn_; });
    held_ = false;
}

void Board::SetBlockGate(bool on) {
    const std::lock_guard lock(gateMutex_);
    gateOn_ = on;
    if (!on) held_ = false;
    gateChanged_.notify_all();
}

// True once a block is held within the timeout; held_ stays set until released, so a block held
// before this call is found at once.
bool Board::WaitForHeldBlock(int timeoutMs) {
    std::unique_lock lock(gateMutex_);
    return gateChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return held_; });
}

void Board::ReleaseBlock() {
    const std::lock_guard lock(gateMutex_);
    held_ = false;
    gateChanged_.notify_all();
}

// The gate opens first, under its own mutex, so a streaming thread held in PassGate is let go
// before mutex_ is taken. The environment is then applied again, so its faults and capture file
// come back with every call count at zero.
void Board::Reset() {
    SetBlockGate(false);
    const std::lock_guard lock(mutex_);
    capture_.Close();
    state_ = BoardState{};
    clock_.Clear();
    log_.clear();
    notLogged_ = 0;
    loggedCodes_ = 0;
    logSamples_ = true;
    logCalls_ = false;
    blocks_ = 0;
    faults_.clear();
    calls_.clear();
    ApplyEnvironment();
}

// Returns a copy, so the caller reads it without holding the lock.
std::vector<CallRecord> Board::Log() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

void Board::ClearLog() {
    const std::lock_guard lock(mutex_);
    log_.clear();
    notLogged_ = 0;
    loggedCodes_ = 0;
}

std::uint64_t Board::CallsNotLogged() const {
    const std::lock_guard lock(mutex_);
    return notLogged_;
}

void Board::SetLogCalls(bool on) {
    const std::lock_guard lock(mutex_);
    logCalls_ = on;
}

void Board::SetLogSamples(bool on) {
    const std::lock_guard lock(mutex_);
    logSamples_ = on;
}

Counters Board::GetCounters() {
    const std::lock_guard lock(mutex_);
    Counters counters;
    counters.scansPlayed = clock_.Played(Now());
    counters.blocks = blocks_;
    counters.underruns = clock_.Underruns();
    counters.longestGapSeconds = clock_.LongestGap();
    return counters;
}

BoardState Board::GetState() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

// Negative, infinite or NaN factors are ignored, and the speed stays as it was.
void Board::SetSpeed(double factor) {
    const std::lock_guard lock(mutex_);
    if (std::isfinite(factor) && factor >= 0) clock_.SetSpeed(factor);
}

void Board::SetUnplugged(bool unplugged) {
    const std::lock_guard lock(mutex_);
    state_.plugged = !unplugged;
}

// The rule's nth counts from the calls already made to that function, so nth 1 fails the next
// call.
void Board::AddFault(FaultRule rule) {
    const std::lock_guard lock(mutex_);
    const auto count = calls_.find(rule.function);
    const std::uint64_t before = count == calls_.end() ? 0 : count->second;
    faults_.push_back({std::move(rule), before});
}

void Board::ClearFaults() {
    const std::lock_guard lock(mutex_);
    faults_.clear();
}

void Board::FlushCapture() {
    const std::lock_guard lock(mutex_);
    capture_.Flush();
}

// One board per process; kLoaded below constructs it as the library loads rather than at the first
// call.
Board& TheBoard() {
    static Board board;
    return board;
}

namespace {
// Reads the environment when the library loads, so that its messages come at start-up.
[[maybe_unused]] const bool kLoaded = (TheBoard(), true);
} // namespace

} // namespace boardsim

// Every talvex board call reaches this simulated board.
talvex::BoardCalls& talvex::TheBoard() {
    return boardsim::TheBoard();
}
