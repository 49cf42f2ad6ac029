#pragma once
// Collects output in one large buffer and hands it to write(2) a megabyte at
// a time: millions of hex lines without a flush per line.
#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

class FdWriter {
public:
    explicit FdWriter(int fd, std::size_t chunk = 1 << 20);
    ~FdWriter();
    FdWriter(const FdWriter&) = delete;
    FdWriter& operator=(const FdWriter&) = delete;

    // The buffer to append to; call maybeFlush() after appending.
    std::string& buffer() { return buffer_; }
    void maybeFlush() {
        if (buffer_.size() >= chunk_) flush();
    }
    void flush();
    bool failed() const { return failed_; } // a write failed (closed pipe, full disk)

private:
    int fd_;
    std::size_t chunk_;
    std::string buffer_;
    bool failed_ = false;
};

// Writes all of text, retrying partial writes; false when it cannot.
bool WriteAll(int fd, std::string_view text);

} // namespace cli
