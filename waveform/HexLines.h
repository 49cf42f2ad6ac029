#pragma once
// The raw-data text: one line per row, each code as four uppercase hex digits
// and a space ("8000 FFFF "). Made on demand from the codes, never stored.
#include "ScanBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace waveform {

void AppendHexScan(std::string& out, std::span<const std::uint16_t> scan);

class HexLines {
public:
    HexLines() = default;
    explicit HexLines(std::shared_ptr<const ScanBuffer> buffer) : buffer_(std::move(buffer)) {}

    std::size_t size() const { return buffer_ ? buffer_->rows : 0; } // R lines
    std::string line(std::size_t row) const;
    std::size_t lineLength() const { return buffer_ ? buffer_->channels * 5 : 0; }

private:
    std::shared_ptr<const ScanBuffer> buffer_;
};

} // namespace waveform
