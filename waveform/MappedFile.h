#pragma once
// A file mapped privately into memory: its pages come straight from the page
// cache, without a copy or fresh memory, and a write changes only this
// process's copy of a page. A file that another process shortens while it is
// mapped would make a read of its lost end fault (SIGBUS); a guard puts a page
// of zeros in place of each such page instead, so the text then reads as
// ending there (a NUL ends a table's text).
#include <cstddef>
#include <memory>

namespace waveform::detail {

class MappedFile {
public:
    // Maps the first size (> 0) bytes of the open file fd, readable and
    // writable. Null when it cannot be mapped or guarded.
    static std::unique_ptr<MappedFile> Map(int fd, std::size_t size);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Gives back the memory of the whole pages within [begin, end) of a
    // mapping never written to; a later read finds the same bytes in the file.
    void release(std::size_t begin, std::size_t end) const;

private:
    MappedFile(char* data, std::size_t size, int slot) : data_(data), size_(size), slot_(slot) {}

    char* data_;
    std::size_t size_;
    int slot_; // the guard's entry
};

} // namespace waveform::detail
