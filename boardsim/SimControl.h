#pragma once
// In-process control of the simulated board, for tests only: the call log,
// the counters and injected faults. The program never includes this.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace boardsim {

struct CallRecord {
    std::string function;            // "DACOutputProcess", ...
    std::vector<std::uint64_t> args; // integer arguments in order (pointers as addresses)
    double clockHz = 0;              // DACOutputProcess: *clockHz at the call
    const void* clockAddress = nullptr;
    const void* samplesAddress = nullptr;
    std::vector<std::uint16_t> samples; // DACOutputProcess: copy of the block (if logging samples)
    std::uint32_t status = 0;
};

struct Counters {
    std::uint64_t scansPlayed = 0;
    std::uint64_t blocks = 0;
    std::uint64_t underruns = 0;
    double longestGapSeconds = 0;
};

// The output buffer's depth until request 199 index 1 sets another.
inline constexpr std::uint32_t kDefaultBufferScans = 256;

struct BoardState {
    int range = -1;                  // -1 until set
    std::uint16_t channelConfig = 0; // request 199 index 0 value
    std::uint16_t bufferDepth = 0;   // request 199 index 1 value
    int outputCount = 0;
    bool plugged = true;
    std::uint32_t bufferScans =
        kDefaultBufferScans; // buffer depth in scans that bufferDepth selects
};

// Empties the log, zeroes counters, clears faults and state; settings from the
// environment are read again.
void Reset();

std::vector<CallRecord> CallLog();
void ClearCallLog();
void SetLogSamples(bool on); // copy each block's codes into the log (default on)
// Keep calls in the log at all (default off, and off again after Reset); off, a
// call allocates nothing and the board's memory stays flat however long it streams.
void SetLogCalls(bool on);
// Calls left out of the log once it held its limit of records.
std::uint64_t CallsNotLogged();

Counters GetCounters();
BoardState GetState();

void SetSpeed(double factor); // 0: no waiting
void SetUnplugged(bool unplugged);
// The named call answers status; nth = 0: every call, else only its nth call (1-based),
// counted from this SetFault.
void SetFault(std::string_view function, std::uint32_t status, std::uint64_t nth = 0);
void ClearFaults();

// Writes what the capture file has buffered, so that a test can read it.
void FlushCapture();

// Lockstep with a caller on another thread: while the gate is on, every
// DACOutputProcess call, once logged and counted, waits before it returns
// until ReleaseBlock(), so a test can act between two blocks.
void SetBlockGate(bool on);
// True once a call waits at the gate, or false after `timeoutMs` without one.
bool WaitForHeldBlock(int timeoutMs);
void ReleaseBlock();

} // namespace boardsim
