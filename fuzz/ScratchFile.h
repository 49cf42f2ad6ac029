#pragma once
// A file in memory (memfd) that a target rewrites for every input and hands
// to the loader by its /proc/self/fd name: a real regular file to open, stat
// and read, without a disk write and truncate on every run.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

class ScratchFile {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the content with `bytes`, repeated until the file holds
    // `size` bytes (at least once; an empty `bytes` gives an empty file).
    void write(std::span<const std::uint8_t> bytes, std::size_t size = 0) const;
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace fuzz
