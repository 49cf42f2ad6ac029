/*
 * Splits fuzz bytes at NUL into owned argument strings, then builds views over them once all are
 * stored. 'a\0\0b' gives 'a', '' and 'b'; a trailing NUL adds no empty argument.
 */
#include "fuzz/Args.h"

namespace fuzz {

Args::Args(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nul = text.find('\0', at);
        const std::size_t end = nul == std::string_view::npos ? text.size() : nul;
        args_.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    views_.assign(args_.begin(), args_.end());
}

} // namespace fuzz
