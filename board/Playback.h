#pragma once
// One Play: prepare the board, convert the table, stream it in blocks of 20
// scans for as long as the repeat box stays checked, and report on the view.
// Runs on the caller's thread; the view lets other commands run between blocks.
#include "waveform/HexLines.h"
#include "waveform/Table.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace board {

inline constexpr std::size_t kBlockScans = 20;
inline constexpr std::uint8_t kVendorRequest = 199;

struct BlockReport {
    std::uint64_t number = 0;   // 0 for the first block of this Play
    std::size_t startRow = 0;   // row of the block's first scan
    std::uint32_t status = 0;   // of DACOutputProcess
};

// What Play needs from the window (or from a terminal).
class PlaybackView {
public:
    virtual ~PlaybackView() = default;
    virtual bool repeatChecked() = 0;     // "Repeat While Checked", read after every block
    virtual void clearRepeat() = 0;
    virtual bool showRawDataChecked() = 0; // "Show &Raw Data"
    virtual void processEvents() = 0;      // other commands may run in here
    virtual void setStatus(const std::string& text) = 0; // status line, painted at once
    virtual void clearRawData() = 0;
    virtual void showRawData(const waveform::HexLines& lines) = 0;
    virtual void setCaption(const std::string& text) = 0;
    virtual void showWarning(const std::string& title, const std::string& text) = 0;
    virtual char decimalSeparator() = 0;   // the locale's, for the status line
    virtual double& sampleHz() = 0;        // the rate whose address the board receives
    virtual void blockPlayed(const BlockReport&) {}
};

struct PlaySettings {
    int trackBarPosition = 1000;  // Hz
    int boardRange = 2;           // 0..3
    std::size_t channels = 8;     // N, 1..16
    std::vector<int> columnRanges; // one range index per table column
    std::shared_ptr<const waveform::Table> table; // null: nothing is sent
};

enum class PlayOutcome { NoTable, RangeFailed, Played, BlockFailed };

struct PlayResult {
    PlayOutcome outcome = PlayOutcome::NoTable;
    std::uint32_t status = 0;     // of the failed call, else 0
    std::uint64_t blocks = 0;     // blocks sent
};

// The start row of the block after the one at `start`: the table plays as a
// seamless loop, every row in turn.
inline std::size_t NextBlockStart(std::size_t start, std::size_t rows) {
    return (start + kBlockScans) % rows;
}

// "Playing 1.46484375-sec file…": seconds in general format, 15 digits.
std::string PlayingText(std::size_t rows, double sampleHz, char decimalSeparator);

// Throws waveform::ConversionError (after clearing the status line) when a
// cell is not a number; no block has been sent then.
PlayResult Play(PlaybackView& view, const PlaySettings& settings);

} // namespace board
