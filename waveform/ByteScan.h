#pragma once
// Whole-buffer byte passes the loader runs over tables of hundreds of
// megabytes; 16 bytes at a time.
#include <cstddef>
#include <string_view>

namespace waveform::detail {

// How many times c occurs in text.
std::size_t CountByte(std::string_view text, char c);

// Replaces every `from` by `to` in place.
void ReplaceByteInPlace(char* data, std::size_t size, char from, char to);

} // namespace waveform::detail
