/*
 * Turns a conversion, a table or an idle level into a board::PlayRequest and queues it on the
 * owned player. Every entry point goes through queue(), which returns the player's Play number.
 * apply() forwards the rate and repeat on each call. It forwards the buffer depth only when it
 * differs from the last one sent.
 */
#include "pipeline/Playback.h"

#include "waveform/ScanBuffer.h"

#include <utility>

namespace pipeline {

void Playback::apply(const Settings& settings) {
    player_.setRate(settings.rateHz);
    player_.setRepeat(settings.repeat);
    // Only a depth that changes goes to the board: a Play alone sends none.
    if (settings.bufferDepth && settings.bufferDepth != depth_) {
        player_.setBufferDepth(*settings.bufferDepth);
        depth_ = settings.bufferDepth;
    }
}

std::uint64_t Playback::queue(waveform::ConversionSettings conversion,
                              std::shared_ptr<const waveform::Table> table,
                              std::shared_ptr<const waveform::ScanBuffer> codes,
                              const PlayEnd& end) {
    board::PlayRequest request;
    // One block of `kBlockScans` scans per channel, every entry the same code. With 2 channels
    // that is `2 * kBlockScans` entries. It is built before `conversion` is moved out below.
    if (end.idleVolts)
        request.endBlock.assign(board::kBlockScans * conversion.channels,
                                waveform::VoltsToCode(*end.idleVolts, conversion.boardRange));
    request.settings = std::move(conversion);
    request.table = std::move(table);
    request.codes = std::move(codes);
    request.scanLimit = end.scanLimit;
    request.stop = end.stop;
    return player_.play(std::move(request));
}

std::uint64_t Playback::play(const Conversion& conversion, const PlayEnd& end,
                             std::shared_ptr<const waveform::Table> table) {
    // `conversion.codes` may be null, and then the player converts `table` itself.
    return queue(conversion.settings, std::move(table), conversion.codes, end);
}

std::uint64_t Playback::play(std::shared_ptr<const waveform::Table> table,
                             const waveform::ConversionSettings& settings, const PlayEnd& end) {
    return queue(settings, std::move(table), nullptr, end);
}

std::uint64_t Playback::idle(const waveform::ConversionSettings& settings, double volts) {
    PlayEnd end;
    end.idleVolts = volts;
    // With neither table nor codes, the request carries only the end block.
    return queue(settings, nullptr, nullptr, end);
}

} // namespace pipeline
