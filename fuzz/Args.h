#pragma once
// A command line from fuzz bytes: the arguments are the pieces between NUL
// bytes, as the kernel hands argv over.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

class Args {
public:
    explicit Args(std::span<const std::uint8_t> bytes);

    // Views into this object's own strings, for the parsers.
    std::span<const std::string_view> views() const { return views_; }

private:
    std::vector<std::string> args_;
    std::vector<std::string_view> views_;
};

} // namespace fuzz
