/*
 * Converts one loaded table into scan codes under one set of settings and times that build. It can
 * also fold an envelope from the codes on a second thread while the calling thread gathers
 * warnings. A ConversionError from the build does not propagate. It is stored in `failure`,
 * `codes` stays null, and a copy goes to the warnings only when `nameFailure` asks for one. Other
 * exceptions from the build, the warnings or the fold reach the caller.
 */
#include "pipeline/Conversion.h"

#include "board/PlayerEvents.h"
#include "waveform/TableWarnings.h"

#include <chrono>
#include <optional>
#include <thread>

namespace pipeline {

Conversion Convert(std::shared_ptr<const waveform::Table>& table,
                   const waveform::ConversionSettings& settings, const ConversionNeeds& needs,
                   const waveform::StopToken& stop) {
    Conversion conversion;
    conversion.settings = settings;
    // Releasing hands the caller's table pointer to the builder, which is why `table` is a
    // non-const reference. It is allowed only when no warnings follow, because TableWarnings
    // dereferences `table` after the build.
    const bool release = needs.releaseTable && !needs.warnings;
    const auto start = std::chrono::steady_clock::now();
    std::optional<waveform::ConversionError> failed;
    try {
        conversion.codes = std::make_shared<const waveform::ScanBuffer>(
            release ? waveform::BuildScanBufferReleasing(std::move(table), settings.channels,
                                                         settings.columnRanges, settings.boardRange,
                                                         board::kPadScans, stop)
                    : waveform::BuildScanBuffer(*table, settings.channels, settings.columnRanges,
                                                settings.boardRange, board::kPadScans, stop));
    } catch (const waveform::ConversionError& e) {
        conversion.failure = std::current_exception();
        // Without `nameFailure`, `failed` stays empty and the warnings get a null error.
        if (needs.nameFailure) failed = e;
    }
    // Covers only the build: the envelope fold and the warnings are not counted.
    conversion.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both only read the codes: the envelope folds while the warnings are gathered.
    waveform::Envelope envelope;
    std::exception_ptr foldFailed;
    std::jthread fold;
    // The lambda captures locals by reference, so the join must come before they leave scope. If
    // TableWarnings throws, the jthread's destructor joins.
    if (needs.envelope && conversion.codes)
        fold = std::jthread([&] {
            try {
                envelope = waveform::Envelope(*conversion.codes);
            } catch (...) {
                foldFailed = std::current_exception();
            }
        });
    if (needs.warnings)
        conversion.warnings =
            waveform::TableWarnings(*table, settings, conversion.codes.get(),
                                    failed ? &*failed : nullptr, needs.advice, stop);
    if (fold.joinable()) fold.join();
    // A fold error is rethrown only after the join, so the thread never outlives `envelope`.
    if (foldFailed) std::rethrow_exception(foldFailed);
    if (needs.envelope && conversion.codes)
        conversion.envelope = std::make_shared<const waveform::Envelope>(std::move(envelope));
    return conversion;
}

} // namespace pipeline
