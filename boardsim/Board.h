#pragma once
// The simulated board: one 16-channel, 16-bit board at device index 0. Every
// call is checked, logged and answered with a status; output is clocked
// through OutputClock and written to the capture file.
#include "board/BoardLimits.h"
#include "boardsim/Capture.h"
#include "boardsim/OutputClock.h"
#include "boardsim/PiMutex.h"
#include "boardsim/Settings.h"
#include "boardsim/SimControl.h"
#include "talvex/BoardLibrary.h"
#include "waveform/BoardRange.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace boardsim {

class Board : public talvex::BoardCalls {
public:
    static constexpr auto kChannels = static_cast<std::uint32_t>(board::kChannels);
    static constexpr auto kRanges = static_cast<std::uint32_t>(waveform::kRangeCount);
    static constexpr std::size_t kMaxLogRecords = 200'000;
    static constexpr std::size_t kMaxLoggedCodes = 50u * 1024 * 1024 / sizeof(std::uint16_t);

    Board();           // reads the environment
    ~Board() override; // flushes the capture, prints the report if asked
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    std::uint32_t ReloadDeviceLinks() override;
    std::uint32_t SetBoardRange(std::uint32_t device, std::uint32_t range) override;
    std::uint32_t VendorWrite(std::uint32_t device, std::uint8_t request, std::uint16_t value,
                              std::uint16_t index, std::uint32_t dataSize,
                              const void* data) override;
    std::uint32_t OutputSetCount(std::uint32_t device, std::uint32_t count) override;
    std::uint32_t OutputProcess(std::uint32_t device, const double* clockHz,
                                std::uint32_t numSamples, const std::uint16_t* samples) override;

    void Reset();
    std::vector<CallRecord> Log() const;
    void ClearLog();
    std::uint64_t CallsNotLogged() const;
    void SetLogSamples(bool on);
    void SetLogCalls(bool on);
    Counters GetCounters();
    BoardState GetState() const;
    void SetSpeed(double factor);
    void SetUnplugged(bool unplugged);
    void AddFault(FaultRule rule);
    void ClearFaults();
    void FlushCapture();
    void SetBlockGate(bool on);
    bool WaitForHeldBlock(int timeoutMs);
    void ReleaseBlock();

private:
    struct ActiveFault {
        FaultRule rule;
        std::uint64_t callsBefore = 0; // the function's calls when the rule was set
    };

    double Now() const;
    void ApplyEnvironment();
    void StartStream();
    // Counts the call and answers what comes before the arguments: unplugged,
    // an injected fault, a device other than 0. 0 when the call may go on.
    std::uint32_t Precheck(std::string_view function, std::uint32_t device, bool needsBoard);
    CallRecord Record(std::string_view function, std::initializer_list<std::uint64_t> args) const;
    std::uint32_t Finish(CallRecord record, std::uint32_t status);
    std::uint32_t QueueBlock(std::uint32_t device, const double* clockHz, std::uint32_t numSamples,
                             const std::uint16_t* samples);
    void PassGate();

    mutable PiMutex mutex_;
    const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    BoardState state_;
    OutputClock clock_;
    Capture capture_;
    bool report_ = false;
    bool logSamples_ = true;
    bool logCalls_ = false; // a log only when a test asks for one: memory stays flat
    std::vector<CallRecord> log_;
    std::uint64_t notLogged_ = 0;
    std::size_t loggedCodes_ = 0;
    std::uint64_t blocks_ = 0;
    std::vector<ActiveFault> faults_;
    std::map<std::string, std::uint64_t, std::less<>> calls_;

    // The lockstep gate has its own lock: a call waits there without holding the board's.
    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool gateOn_ = false;
    bool held_ = false;
};

// The one board of this library, built when the library loads.
Board& TheBoard();

} // namespace boardsim
