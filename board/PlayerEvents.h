#pragma once
// What a Play reports, in the order it happens. The player calls these on its
// own thread; an implementation hands them on (the window by queued calls)
// and returns at once.
#include "waveform/ConversionSettings.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace board {

inline constexpr std::size_t kBlockScans = 20;
// A Play's codes carry the first 19 scans once more after the last row, so a
// block starting at any row lies inside them.
inline constexpr std::size_t kPadScans = kBlockScans - 1;

// The start row of the block after one of `scans` scans at `start`: the table
// plays as a seamless loop, every row in turn.
inline std::size_t NextBlockStart(std::size_t start, std::size_t rows,
                                  std::size_t scans = kBlockScans) {
    return (start + scans) % rows;
}

struct BlockReport {
    std::uint64_t number = 0; // 0 for the first block of this Play
    std::size_t startRow = 0; // row of the block's first scan
    std::size_t scans = kBlockScans;
    std::uint32_t status = 0; // of DACOutputProcess
};

struct PlayStarted {
    std::shared_ptr<const waveform::Table> table; // as the request gave it: null for codes alone
    std::shared_ptr<const waveform::ScanBuffer> buffer; // rows + kPadScans
    std::size_t rows = 0;
    double rateHz = 0;                     // the rate as the stream starts
    waveform::ConversionSettings settings; // what the codes were converted with
};

// SetupFailed: a call preparing the board other than DACSetBoardRange failed
// (PlayResult::call names it); nothing was sent.
enum class PlayOutcome { NoTable, RangeFailed, ConversionFailed, Played, BlockFailed, SetupFailed };

struct PlayResult {
    PlayOutcome outcome = PlayOutcome::NoTable;
    std::uint32_t status = 0; // of the failed call (the last block for BlockFailed), else 0
    const char* call = "";    // the board call that failed, "" when none did
    std::uint64_t blocks = 0; // blocks sent, refused ones included
    std::uint64_t scans = 0;  // scans in those blocks
    std::uint64_t acceptedScans = 0;
    std::exception_ptr conversionFailure; // ConversionFailed: what the conversion threw
    std::uint32_t endBlockStatus = 0;     // of the block sent after the stream, if any
    double streamSeconds = 0;             // from its first block's call to its last block's return
};

class PlayerEvents {
public:
    virtual ~PlayerEvents() = default;
    // The board is prepared; the table is being converted ("Parsing file…").
    virtual void converting(std::uint64_t play) = 0;
    // The codes are ready; the first block goes out next.
    virtual void started(std::uint64_t play, const PlayStarted& start) = 0;
    // Runs between two blocks: no allocation, no lock, no file work here.
    virtual void blockPlayed(std::uint64_t play, const BlockReport& block) = 0;
    // Exactly once for every Play that was queued and not dropped at shutdown.
    virtual void finished(std::uint64_t play, const PlayResult& result) = 0;
};

} // namespace board
