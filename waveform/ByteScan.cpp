#include "waveform/ByteScan.h"

#include <algorithm>
#include <cstring>

namespace waveform::detail {

namespace {

using Bytes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kWidth = sizeof(Bytes);

Bytes Load(const char* p) {
    Bytes v;
    std::memcpy(&v, p, kWidth);
    return v;
}

Bytes Broadcast(char c) {
    return Bytes{} + static_cast<unsigned char>(c);
}

} // namespace

std::size_t CountByte(std::string_view text, char c) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::size_t count = 0;
    const Bytes needle = Broadcast(c);
    while (n >= kWidth) {
        // Each lane counts at most 255 hits before it is summed.
        const std::size_t blocks = std::min<std::size_t>(n / kWidth, 255);
        Bytes hits{};
        for (std::size_t b = 0; b < blocks; ++b, p += kWidth)
            hits -= reinterpret_cast<Bytes>(Load(p) == needle);
        for (std::size_t i = 0; i < kWidth; ++i)
            count += hits[i];
        n -= blocks * kWidth;
    }
    for (; n > 0; --n, ++p)
        count += *p == c;
    return count;
}

void ReplaceByteInPlace(char* data, std::size_t size, char from, char to) {
    const Bytes needle = Broadcast(from);
    const Bytes flip = Broadcast(static_cast<char>(from ^ to));
    std::size_t i = 0;
    for (; i + kWidth <= size; i += kWidth) {
        Bytes v = Load(data + i);
        v ^= reinterpret_cast<Bytes>(v == needle) & flip;
        std::memcpy(data + i, &v, kWidth);
    }
    for (; i < size; ++i)
        if (data[i] == from) data[i] = to;
}

} // namespace waveform::detail
