#pragma once
// The bytes of a table's text: a string, or a file mapped into memory (a large
// file is read that way without a copy). Only the first size() bytes count.
#include "waveform/MappedFile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace waveform {

class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(std::string text) : string_(std::move(text)), size_(string_.size()) {}
    TextBuffer(const char* text) : TextBuffer(std::string(text)) {}
    explicit TextBuffer(std::unique_ptr<detail::MappedFile> map)
        : map_(std::move(map)), size_(map_->size()) {}

    const char* data() const { return map_ ? map_->data() : string_.data(); }
    char* data() { return map_ ? map_->data() : string_.data(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }

    // Holds the bytes in memory of its own from now on: a text about to be
    // rewritten throughout, which a mapping would copy a page at a time. The
    // mapping's pages are given back as they are copied.
    void own();

    // Gives back the memory of text[begin, end) where it can be read again
    // from the file (a mapping, which nothing writes to: a text to be
    // rewritten is owned first); else does nothing.
    void release(std::size_t begin, std::size_t end) const {
        if (map_) map_->release(begin, end < size_ ? end : size_);
    }

    // Only the first size (<= size()) bytes count from now on.
    void shorten(std::size_t size) {
        size_ = size < size_ ? size : size_;
        if (!map_) string_.resize(size_);
    }

private:
    std::string string_;
    std::unique_ptr<detail::MappedFile> map_;
    std::size_t size_ = 0;
};

} // namespace waveform
