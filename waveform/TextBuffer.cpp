#include "waveform/TextBuffer.h"

#include "waveform/LargeMemory.h"
#include "waveform/TwoHalves.h"

#include <algorithm>

namespace waveform {

void TextBuffer::own() {
    if (!map_) return;
    // The pages the cell rule's look at the text brought in go first, so the
    // text is not held twice while it is copied.
    map_->release(0, size_);
    std::string copy;
    copy.reserve(size_);
    detail::AdviseHugePages(copy.data(), size_);
    copy.resize(size_);
    const auto copyRange = [&](std::size_t from, std::size_t to) {
        constexpr std::size_t kPiece = std::size_t{8} << 20;
        for (std::size_t at = from; at < to; at += kPiece) {
            const std::size_t n = std::min(kPiece, to - at);
            std::copy_n(map_->data() + at, n, copy.data() + at);
            map_->release(at, at + n);
        }
    };
    // A large text is copied in two halves on two threads, as a file is read.
    const std::size_t half = size_ / 2;
    if (size_ < (std::size_t{16} << 20))
        copyRange(0, size_);
    else
        detail::RunInTwoHalves([&] { copyRange(0, half); }, [&] { copyRange(half, size_); });
    string_ = std::move(copy);
    map_.reset();
}

} // namespace waveform
