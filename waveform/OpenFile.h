#pragma once
// A table file open for reading: the one way the loader and the streamed
// conversion open it.
#include <cstdint>
#include <string>

namespace waveform::detail {

// Owns a file descriptor; closes it when it goes.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileHandle& operator=(FileHandle&&) = delete;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens a regular file for reading (a FIFO is refused, not waited on) and
// gives its size. Throws LoadError: "cannot open: REASON", "cannot read:
// REASON", "is a directory", "is not a regular file (a device or a pipe)".
FileHandle OpenRegularFile(const std::string& path, std::uint64_t& size);

} // namespace waveform::detail
