#pragma once
// A text held at 4 bits a byte where it can be: a table of numbers uses few
// distinct bytes (digits, '.', '-', tab, the line break), so most of a large
// table's text fits in half its size. The text is cut into blocks; each block
// keeps its own table of up to 16 distinct bytes and is packed against it, or
// is held as it is where it has more (a header of words). Offsets are those
// of the plain text: a reader asks for a range and gets its bytes unpacked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace waveform {

class PackedText {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

    PackedText() = default;

    std::size_t size() const { return size_; }
    // Puts the bytes [begin, end) at out.
    void copy(std::size_t begin, std::size_t end, char* out) const;
    // The memory the blocks hold.
    std::size_t heldBytes() const;
    // Blocks held at 4 bits a byte, of all.
    std::size_t packedBlocks() const;
    std::size_t blockCount() const { return blocks_.size(); }
    std::size_t blockBytes() const { return blockBytes_; }

private:
    friend class PackedTextBuilder;

    struct Block {
        const std::uint8_t* bytes = nullptr;  // two bytes a byte when packed
        std::unique_ptr<std::uint8_t[]> held; // a block held as it is
        std::array<char, 16> symbols{};       // a nibble's byte
        bool packed = false;
    };

    // Packs n bytes into `slot` ((n + 1) / 2 bytes), or holds them as they are.
    static Block Pack(const char* bytes, std::size_t n, std::uint8_t* slot);
    static void Unpack(const Block& block, std::size_t from, std::size_t n, char* out);

    // Every block's packed bytes, block k at k * ((blockBytes + 1) / 2): one
    // buffer in huge pages, its pages touched only as blocks are packed.
    std::unique_ptr<std::uint8_t[]> slots_;
    std::vector<Block> blocks_;
    std::size_t size_ = 0;
    std::size_t blockBytes_ = kBlockBytes;
};

// Fills a PackedText of up to `capacity` bytes from writes of its ranges, made
// from any threads, each byte written once. A block inside one write is packed
// by that write; a block cut between writes is gathered in a staging buffer
// and packed by the write that completes it, so no buffer of the whole text
// is ever held. Tests make the blocks small, to cut them anywhere.
class PackedTextBuilder {
public:
    explicit PackedTextBuilder(std::size_t capacity,
                               std::size_t blockBytes = PackedText::kBlockBytes);

    std::size_t capacity() const { return capacity_; }
    // Writes bytes at [offset, offset + bytes.size()). Throws std::out_of_range
    // past the capacity.
    void write(std::size_t offset, std::string_view bytes);
    // The text of its first `size` bytes (at most the capacity), every one of
    // them written; packs the blocks no write completed. Throws
    // std::out_of_range for a larger size.
    PackedText finish(std::size_t size);

private:
    struct Staging {
        std::unique_ptr<char[]> bytes;
        std::size_t filled = 0;
    };

    std::size_t blockEnd(std::size_t k) const;
    void pack(std::size_t k, const char* bytes, std::size_t n);
    void stage(std::size_t k, std::size_t offset, std::string_view bytes);

    std::size_t capacity_;
    std::size_t blockBytes_;
    std::unique_ptr<std::uint8_t[]> slots_;
    std::vector<PackedText::Block> blocks_;
    std::mutex stagingMutex_;
    std::vector<Staging> staging_; // per block, under stagingMutex_
};

} // namespace waveform
