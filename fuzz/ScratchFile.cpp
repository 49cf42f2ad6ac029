/*
 * Keeps one in-memory file open for the object's life and rewrites its content in place for each
 * input. The caller hands the loader path(), the descriptor's /proc/self/fd name, which names the
 * file only while the object lives. write empties the file, builds a chunk of repeated input of
 * about a megabyte at most, and writes it out with positioned writes until the requested size is
 * reached.
 */
#include "fuzz/ScratchFile.h"

#include "fuzz/Check.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace {

// pwrite may take fewer bytes than asked, so the loop moves both the source and the file offset by
// what it took. A zero or negative result fails the check instead of looping forever.
void WriteAt(int fd, std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        Check(n > 0, "the scratch file written");
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

ScratchFile::ScratchFile() : fd_(::memfd_create("pellorin-fuzz", MFD_CLOEXEC)) {
    Check(fd_ >= 0, "a scratch file in memory");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

ScratchFile::~ScratchFile() {
    ::close(fd_);
}

void ScratchFile::write(std::span<const std::uint8_t> bytes, std::size_t size) const {
    Check(::ftruncate(fd_, 0) == 0, "the scratch file emptied");
    if (bytes.empty()) return;
    // A size of 0, the default, becomes bytes.size(), so the input is written once. Example: 3
    // bytes and size 10 give a 12-byte chunk (3, 6, 9, 12), of which the first 10 bytes are
    // written.
    size = std::max(size, bytes.size());
    // Repeats go out a chunk of about a megabyte at a time.
    std::vector<std::uint8_t> chunk;
    while (chunk.size() < (std::size_t{1} << 20) && chunk.size() < size)
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
    // Each write takes the whole chunk or what remains, so the last repeat may stop partway
    // through the input.
    for (std::size_t at = 0; at < size; at += chunk.size())
        WriteAt(fd_, std::span(chunk).first(std::min(chunk.size(), size - at)), at);
}

} // namespace fuzz
