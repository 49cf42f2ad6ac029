#pragma once
// Advice to the kernel for the few buffers of hundreds of megabytes.
#include <cstddef>

namespace waveform::detail {

// Asks for huge pages in the whole 2 MB pages inside [data, data + size), so
// that filling a fresh buffer takes hundreds of page faults, not a hundred
// thousand. Call before the memory is first touched; does nothing for small
// buffers or where the system has no such advice.
void AdviseHugePages(void* data, std::size_t size);

// Gives the memory of the whole pages inside [begin, end) back to the
// system; they read as zeros afterwards. Only for memory of this process's
// own (never a file mapping) that nothing will read again.
void GiveBackPages(const char* begin, const char* end);

} // namespace waveform::detail
