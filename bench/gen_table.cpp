// gen-table ROWS COLS FILE: writes a large tab-separated table for the load
// benchmarks: a header line, then ROWS rows of COLS sine waves between 0.1 and
// 9.9 V with 4 to 6 decimals. 1,400,000 x 16 gives about 165 MB.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>

namespace {

bool ParseCount(const char* text, unsigned long long max, unsigned long long& value) {
    const std::string_view s(text);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && ptr == s.data() + s.size() && value >= 1 && value <= max;
}

int Decimals(unsigned long long column) {
    if (column % 8 == 6) return 5;
    if (column % 8 == 7) return 6;
    return 4;
}

} // namespace

int main(int argc, char** argv) {
    unsigned long long rows = 0, columns = 0;
    if (argc != 4 || !ParseCount(argv[1], 1ULL << 40, rows) ||
        !ParseCount(argv[2], 1024, columns)) {
        std::fprintf(stderr, "usage: gen-table ROWS COLS FILE (ROWS >= 1, COLS 1 to 1024)\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    std::string text;
    text.reserve(1 << 22);
    for (unsigned long long c = 0; c < columns; ++c) {
        text += (c ? "\tch" : "ch") + std::to_string(c + 1);
    }
    text += '\n';
    bool ok = true;
    char number[64];
    for (unsigned long long r = 0; r < rows && ok; ++r) {
        for (unsigned long long c = 0; c < columns; ++c) {
            // Each column its own period and phase, so no two columns are alike.
            const double period = 200.0 + 37.0 * double(c);
            const double v =
                5.0 + 4.9 * std::sin(2 * std::numbers::pi * double(r) / period + 0.3 * double(c));
            if (c) text += '\t';
            const auto result = std::to_chars(number, number + sizeof number, v,
                                              std::chars_format::fixed, Decimals(c));
            text.append(number, result.ptr);
        }
        text += '\n';
        if (text.size() >= (1 << 22)) {
            ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
            text.clear();
        }
    }
    ok = ok && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
