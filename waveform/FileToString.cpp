#include "waveform/ByteScan.h"
#include "waveform/FileText.h"
#include "waveform/LargeMemory.h"
#include "waveform/LoadError.h"
#include "waveform/MemoryBudget.h"
#include "waveform/OpenFile.h"
#include "waveform/TextRoutines.h"
#include "waveform/TwoHalves.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace waveform {

namespace {

[[noreturn]] void Fail(const char* what, int error) {
    throw LoadError(std::string(what) + ": " + std::strerror(error));
}

// What a load holds besides the text: a line span per line.
struct Budget {
    std::uint64_t available = 0;
    double linesPerByte = 0;
    std::uint64_t needs(std::uint64_t bytes) const {
        return bytes + static_cast<std::uint64_t>(static_cast<double>(bytes) * linesPerByte * 1.02 *
                                                  sizeof(LineSpan));
    }
    void check(std::uint64_t bytes) const {
        if (needs(bytes) > available) throw LoadError(TooLargeText(needs(bytes), available));
    }
};

// Line breaks per byte in sample, as the line cutter will count them.
double LinesPerByte(std::string_view sample) {
    if (sample.empty()) return 0;
    std::size_t breaks = detail::CountByte(sample, '\n');
    if (breaks == 0) breaks = detail::CountByte(sample, '\r');
    return static_cast<double>(breaks + 1) / static_cast<double>(sample.size());
}

void Resize(std::string& text, std::size_t size, const Budget& budget) {
    if (size > text.max_size()) throw LoadError(TooLargeText(size, budget.available));
    budget.check(size);
    try {
        text.reserve(size);
        detail::AdviseHugePages(text.data(), size);
        text.resize(size);
    } catch (const std::bad_alloc&) {
        throw LoadError(TooLargeText(budget.needs(size), budget.available));
    }
}

// One read call asks for at most this much, so a stop is seen between two.
constexpr std::size_t kReadPiece = std::size_t{4} << 20;

// Calls readSome(at, n) until size bytes are in data or the file ends; returns
// the bytes read. A short read is not the end, an interrupted one is retried
// unless a stop was asked for.
template <class ReadSome>
std::size_t FillFrom(char* data, std::size_t size, const StopToken& stop, ReadSome readSome) {
    std::size_t filled = 0;
    while (filled < size) {
        ThrowIfStopped(stop);
        const ssize_t got = readSome(data + filled, std::min(size - filled, kReadPiece), filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read", errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
        stop.read(static_cast<std::uint64_t>(got));
    }
    return filled;
}

// Reads up to size bytes into data; returns the bytes read, fewer at end of file.
std::size_t ReadUpTo(int fd, char* data, std::size_t size, const StopToken& stop) {
    return FillFrom(data, size, stop,
                    [fd](char* at, std::size_t n, std::size_t) { return ::read(fd, at, n); });
}

// Reads up to size bytes at offset into data; returns the bytes read, fewer at end of file.
std::size_t ReadAtUpTo(int fd, char* data, std::size_t size, std::size_t offset,
                       const StopToken& stop) {
    return FillFrom(data, size, stop, [fd, offset](char* at, std::size_t n, std::size_t filled) {
        return ::pread(fd, at, n, static_cast<off_t>(offset + filled));
    });
}

// Reads the file's first size bytes into data and leaves the file offset
// after them; returns the bytes read, fewer at end of file. A large file is
// read in two halves on two threads: the kernel's copy is much of a load.
std::size_t ReadStart(int fd, char* data, std::size_t size, const StopToken& stop,
                      const WorkSplit& split) {
    if (size < split.textBytes) return ReadUpTo(fd, data, size, stop);
    const std::size_t half = size / 2;
    std::size_t first = 0;
    std::size_t second = 0;
    detail::RunInTwoHalves([&] { first = ReadAtUpTo(fd, data, half, 0, stop); },
                           [&] { second = ReadAtUpTo(fd, data + half, size - half, half, stop); });
    const std::size_t filled = first < half ? first : half + second;
    if (::lseek(fd, static_cast<off_t>(filled), SEEK_SET) < 0) Fail("cannot read", errno);
    return filled;
}

// Appends everything fd gives until its end, counted against the budget as it
// arrives (a pipe may never end); the lines per byte follow what has come.
void ReadRest(int fd, std::string& text, Budget budget, const StopToken& stop) {
    char more[64 * 1024];
    std::size_t breaks = 0;
    while (const std::size_t got = ReadUpTo(fd, more, sizeof more, stop)) {
        breaks += detail::CountByte(std::string_view(more, got), '\n');
        const std::size_t bytes = text.size() + got;
        budget.linesPerByte = std::max(budget.linesPerByte, static_cast<double>(breaks + 1) /
                                                                static_cast<double>(bytes));
        // The string grows by doubling: what it will hold after this append counts.
        budget.check(std::max<std::size_t>(bytes, text.capacity() < bytes ? 2 * text.capacity()
                                                                          : text.capacity()));
        try {
            text.append(more, got);
        } catch (const std::bad_alloc&) {
            throw LoadError(TooLargeText(budget.needs(bytes), budget.available));
        }
    }
}

} // namespace

FileBytes SettleFileBytes(std::string read, std::uint64_t sizeAtOpen, bool more) {
    FileBytes bytes;
    bytes.bytesRead = read.size();
    if (read.size() < sizeAtOpen) {
        bytes.change = SizeChange::Shrank;
        const std::size_t lastBreak = read.find_last_of("\r\n");
        read.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    } else if (more && sizeAtOpen > 0) {
        bytes.change = SizeChange::Grew;
    }
    bytes.text = std::move(read);
    return bytes;
}

FileBytes ReadFileBytes(const std::string& path, const StopToken& stop, const WorkSplit& split) {
    std::uint64_t size = 0;
    const detail::FileHandle file = detail::OpenRegularFile(path, size);
    stop.opened(size);

    // Refused before it is read when the machine cannot hold it.
    Budget budget{AvailableMemory(), 0};
    char sample[64 * 1024];
    const ssize_t sampled = ::pread(file.get(), sample, sizeof sample, 0);
    if (sampled > 0)
        budget.linesPerByte = LinesPerByte({sample, static_cast<std::size_t>(sampled)});
    std::string text;
    Resize(text, static_cast<std::size_t>(size), budget);
    const std::size_t filled = ReadStart(file.get(), text.data(), text.size(), stop, split);
    text.resize(filled);
    // Files that report size 0 (like /proc files) are read on to their end;
    // any other is read to the size it had, as one that is still being written
    // might never end.
    if (size == 0) {
        ReadRest(file.get(), text, budget, stop);
        return SettleFileBytes(std::move(text), 0, false);
    }
    char next = 0;
    const bool more = filled == size && ::pread(file.get(), &next, 1, static_cast<off_t>(size)) > 0;
    return SettleFileBytes(std::move(text), size, more);
}

std::string FileToString(const std::string& path, const StopToken& stop) {
    return ReadFileBytes(path, stop).text;
}

std::string StreamToString(int fd, const StopToken& stop) {
    std::string text;
    ReadRest(fd, text, Budget{AvailableMemory(), 0}, stop);
    return text;
}

} // namespace waveform
