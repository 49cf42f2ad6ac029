#include "waveform/Preview.h"

#include "waveform/LoadError.h"
#include "waveform/TableWarnings.h"

#include <exception>
#include <thread>

namespace waveform {

double RangeBottom(int g) {
    return (g & 1) ? -RangeTop(g) : 0.0;
}

double RangeTop(int g) {
    return (g & 2) ? 10.0 : 5.0;
}

double CodeToVolts(std::uint16_t code, int g) {
    return RangeBottom(g) + (RangeTop(g) - RangeBottom(g)) * (code / 65536.0);
}

Preview MakePreview(std::shared_ptr<const Table> table, ConversionSettings settings) {
    Preview p;
    p.table = std::move(table);
    p.settings = std::move(settings);
    if (!p.table) return p;
    try {
        auto buffer = std::make_shared<ScanBuffer>(BuildScanBuffer(
            *p.table, p.settings.channels, p.settings.columnRanges, p.settings.boardRange));
        // Both only read the codes: the warnings are gathered while the envelope folds.
        std::vector<std::string> warnings;
        std::exception_ptr failed;
        std::thread gather([&] {
            try {
                warnings = TableWarnings(*p.table, p.settings, buffer.get(), nullptr);
            } catch (...) {
                failed = std::current_exception();
            }
        });
        try {
            p.envelope = Envelope(*buffer);
        } catch (...) {
            gather.join();
            throw;
        }
        gather.join();
        if (failed) std::rethrow_exception(failed);
        p.buffer = std::move(buffer);
        p.warnings = std::move(warnings);
    } catch (const ConversionError& e) {
        p.warnings = TableWarnings(*p.table, p.settings, nullptr, &e);
    }
    return p;
}

} // namespace waveform
