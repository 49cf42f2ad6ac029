/*
 * Runs one Play on the caller's thread. It copies the settings, prepares the board, converts the
 * table into padded scan codes, and then sends one 20-scan block per loop for as long as the
 * view's repeat box stays checked. The view processes events between blocks, so other commands can
 * run and change the settings during the Play; that is why the settings are copied at the start. A
 * refused block clears the repeat box, and the status of the last block decides whether a warning
 * is shown at the end.
 */
#include "board/Playback.h"

#include "board/TALVEX.h"
#include "waveform/ScanBuffer.h"

#include <cstdint>
#include <span>
#include <utility>

namespace board {
namespace {

constexpr std::uint32_t kDevice = 0;
// The first 19 scans repeated after the last, so a block starting at any row
// lies inside the buffer.
constexpr std::size_t kPadScans = kBlockScans - 1;

std::string StatusText(std::uint32_t status) {
    return std::to_string(status);
}

std::shared_ptr<const waveform::ScanBuffer>
Convert(PlaybackView& view, const waveform::Table& table, std::size_t channels,
        std::span<const int> columnRanges, int boardRange) {
    try {
        return std::make_shared<const waveform::ScanBuffer>(
            waveform::BuildScanBuffer(table, channels, columnRanges, boardRange, kPadScans));
    } catch (...) {
        // Nothing is being parsed any more, so "Parsing file…" must not stay.
        view.setStatus("");
        throw;
    }
}

} // namespace

PlayResult Play(PlaybackView& view, const PlaySettings& settings) {
    // Everything is read now: a nested command may change the settings later.
    const std::shared_ptr<const waveform::Table> table = settings.table;
    const std::size_t channels = settings.channels;
    const int boardRange = settings.boardRange;
    const std::vector<int> columnRanges = settings.columnRanges;

    // The rate is written into the view's own variable, and the address of that variable is what
    // each DACOutputProcess call receives.
    double& sampleHz = view.sampleHz();
    sampleHz = settings.trackBarPosition;
    // A missing or empty table returns before any board call is made.
    if (!table || table->rowCount() == 0) return {PlayOutcome::NoTable, 0, 0};
    const std::size_t rows = table->rowCount();

    TALVEX_ReloadDeviceLinks();
    const std::uint32_t rangeStatus =
        DACSetBoardRange(kDevice, static_cast<std::uint32_t>(boardRange));
    if (rangeStatus != 0) {
        view.showWarning("DACSetBoardRange Error " + StatusText(rangeStatus),
                         "Error " + StatusText(rangeStatus) + " setting board range.");
        return {PlayOutcome::RangeFailed, rangeStatus, 0};
    }
    GenericVendorWrite(kDevice, kVendorRequest, static_cast<std::uint16_t>(channels * 256 + 1), 0,
                       0, nullptr);
    DACOutputSetCount(kDevice, static_cast<std::uint32_t>(channels));

    view.clearRawData();
    view.setStatus("Parsing file\u2026");
    const std::shared_ptr<const waveform::ScanBuffer> buffer =
        Convert(view, *table, channels, columnRanges, boardRange);
    if (view.showRawDataChecked()) view.showRawData(waveform::HexLines(buffer));
    view.setStatus(PlayingText(rows, sampleHz, view.decimalSeparator()));

    const std::uint16_t* const codes = buffer->codes.data();
    // For example, 16 channels give 320 samples per block; each block starts start*channels codes
    // into the buffer, and the padding keeps a block that starts near the last row within bounds.
    const auto blockSamples = static_cast<std::uint32_t>(kBlockScans * channels);
    PlayResult result{PlayOutcome::Played, 0, 0};
    std::uint32_t status = 0;
    std::size_t start = 0;
    do {
        status = DACOutputProcess(kDevice, &sampleHz, blockSamples, codes + start * channels);
        if (status != 0) {
            view.setCaption(StatusText(status) + " error on DACOutputProcess");
            view.clearRepeat();
        }
        view.blockPlayed(BlockReport{result.blocks, start, status});
        ++result.blocks;
        // Rows wrap around: with 50 rows, the starts go 0, 20, 40, 10, 30, 0, and so on.
        start = NextBlockStart(start, rows);
        view.processEvents();
    } while (view.repeatChecked());

    view.setStatus("");
    // Only the last block's status is checked here, so a warning appears only if the block that
    // ended the loop was refused.
    if (status != 0) {
        view.showWarning("DACOutputProcess Error " + StatusText(status),
                         "Error " + StatusText(status) + " launching DAC output process.");
        result.outcome = PlayOutcome::BlockFailed;
        result.status = status;
    }
    return result;
}

} // namespace board
