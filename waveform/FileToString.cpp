#include "waveform/LargeMemory.h"
#include "waveform/LoadError.h"
#include "waveform/TextRoutines.h"
#include "waveform/TwoHalves.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace waveform {

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void Fail(const char* what, int error) {
    throw LoadError(std::string(what) + ": " + std::strerror(error));
}

// More than the machine's memory cannot be held, whatever the allocator promises.
std::size_t MemoryLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::string().max_size();
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

[[noreturn]] void TooLarge() {
    throw LoadError("is too large for memory");
}

void Resize(std::string& text, std::size_t size) {
    if (size > MemoryLimit() || size > text.max_size()) TooLarge();
    try {
        text.reserve(size);
        detail::AdviseHugePages(text.data(), size);
        text.resize(size);
    } catch (const std::bad_alloc&) {
        TooLarge();
    }
}

// Calls readSome(at, n) until size bytes are in data or the file ends; returns
// the bytes read. A short read is not the end, an interrupted one is retried.
template <class ReadSome> std::size_t FillFrom(char* data, std::size_t size, ReadSome readSome) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = readSome(data + filled, size - filled, filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read", errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

// Reads up to size bytes into data; returns the bytes read, fewer at end of file.
std::size_t ReadUpTo(int fd, char* data, std::size_t size) {
    return FillFrom(data, size,
                    [fd](char* at, std::size_t n, std::size_t) { return ::read(fd, at, n); });
}

// Reads up to size bytes at offset into data; returns the bytes read, fewer at end of file.
std::size_t ReadAtUpTo(int fd, char* data, std::size_t size, std::size_t offset) {
    return FillFrom(data, size, [fd, offset](char* at, std::size_t n, std::size_t filled) {
        return ::pread(fd, at, n, static_cast<off_t>(offset + filled));
    });
}

// Below this size a second thread costs more than it saves.
constexpr std::size_t kBytesPerThread = std::size_t{8} << 20;

// Reads the file's first size bytes into data and leaves the file offset
// after them; returns the bytes read, fewer at end of file. A large file is
// read in two halves on two threads: the kernel's copy is much of a load.
std::size_t ReadStart(int fd, char* data, std::size_t size) {
    if (size < 2 * kBytesPerThread) return ReadUpTo(fd, data, size);
    const std::size_t half = size / 2;
    std::size_t first = 0;
    std::size_t second = 0;
    detail::RunInTwoHalves([&] { first = ReadAtUpTo(fd, data, half, 0); },
                           [&] { second = ReadAtUpTo(fd, data + half, size - half, half); });
    const std::size_t filled = first < half ? first : half + second;
    if (::lseek(fd, static_cast<off_t>(filled), SEEK_SET) < 0) Fail("cannot read", errno);
    return filled;
}

// Appends everything fd gives until its end.
void ReadRest(int fd, std::string& text) {
    char more[64 * 1024];
    while (const std::size_t got = ReadUpTo(fd, more, sizeof more)) {
        if (text.size() + got > MemoryLimit()) TooLarge();
        try {
            text.append(more, got);
        } catch (const std::bad_alloc&) {
            TooLarge();
        }
    }
}

} // namespace

std::string FileToString(const std::string& path) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) Fail("cannot open", errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) Fail("cannot read", errno);
    if (S_ISDIR(info.st_mode)) throw LoadError("is a directory");
    if (!S_ISREG(info.st_mode)) throw LoadError("is not a regular file (a device or a pipe)");
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    std::string text;
    Resize(text, static_cast<std::size_t>(info.st_size));
    const std::size_t filled = ReadStart(file.get(), text.data(), text.size());
    if (filled < text.size()) {
        text.resize(filled); // the file shrank since fstat
        return text;
    }
    // A file that grew since fstat (or reports size 0, like /proc files) is read on to its end.
    ReadRest(file.get(), text);
    return text;
}

std::string StreamToString(int fd) {
    std::string text;
    ReadRest(fd, text);
    return text;
}

} // namespace waveform
