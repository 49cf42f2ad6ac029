/*
 * Builds Preview values. MakePreview converts the table into a scan buffer and hands it to
 * PreviewOfCodes, which folds the buffer into an envelope on this thread while a second thread
 * gathers the warnings. A ConversionError from the build does not escape: it becomes a preview
 * that has warnings but no buffer or envelope.
 */
#include "waveform/Preview.h"

#include "waveform/LoadError.h"
#include "waveform/TableWarnings.h"

#include <exception>
#include <thread>

namespace waveform {

Preview PreviewOfCodes(std::shared_ptr<const Table> table, ConversionSettings settings,
                       std::shared_ptr<const ScanBuffer> codes, Advice advice) {
    Preview p;
    p.table = std::move(table);
    p.settings = std::move(settings);
    // Without a table or codes, the preview has no buffer, envelope or warnings.
    if (!p.table || !codes) return p;
    // Both only read the codes: the warnings are gathered while the envelope folds.
    std::vector<std::string> warnings;
    std::exception_ptr failed;
    std::thread gather([&] {
        try {
            warnings = TableWarnings(*p.table, p.settings, codes.get(), nullptr, advice);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    // Both paths join before leaving. Destroying a joinable std::thread calls std::terminate, and
    // the lambda refers to locals of this frame.
    try {
        p.envelope = std::make_shared<const Envelope>(*codes);
    } catch (...) {
        gather.join();
        throw;
    }
    gather.join();
    // The warnings thread's exception is raised only after the envelope is built; if the envelope
    // throws, that exception wins.
    if (failed) std::rethrow_exception(failed);
    p.buffer = std::move(codes);
    p.warnings = std::move(warnings);
    return p;
}

Preview MakePreview(std::shared_ptr<const Table> table, ConversionSettings settings,
                    std::size_t padScans, const StopToken& stop, Advice advice) {
    if (!table) return PreviewOfCodes(nullptr, std::move(settings), nullptr);
    std::shared_ptr<const ScanBuffer> codes;
    try {
        codes = std::make_shared<const ScanBuffer>(BuildScanBuffer(
            *table, settings.channels, settings.columnRanges, settings.boardRange, padScans, stop));
    } catch (const ConversionError& e) {
        Preview p;
        p.warnings = TableWarnings(*table, settings, nullptr, &e, advice);
        p.table = std::move(table);
        p.settings = std::move(settings);
        return p;
    }
    return PreviewOfCodes(std::move(table), std::move(settings), std::move(codes), advice);
}

} // namespace waveform
