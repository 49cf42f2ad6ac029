/*
 * Buffers output bound for one file descriptor and sends it with write(2) when the caller or the
 * destructor flushes; after one failed write, later flushes drop their text, and WriteAll retries
 * EINTR and partial writes.
 */
#include "cli/FdWriter.h"

#include <cerrno>
#include <unistd.h>

namespace cli {

FdWriter::FdWriter(int fd, std::size_t chunk) : fd_(fd), chunk_(chunk) {
    buffer_.reserve(chunk + 4096);
}

FdWriter::~FdWriter() {
    flush();
}

void FdWriter::flush() {
    if (!failed_ && !WriteAll(fd_, buffer_)) failed_ = true;
    buffer_.clear();
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace cli
