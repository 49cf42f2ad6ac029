#include "waveform/GeneratedTable.h"

#include "waveform/FileText.h"
#include "waveform/GeneratedRowsWriter.h"
#include "waveform/LargeMemory.h"
#include "waveform/LoadError.h"
#include "waveform/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace waveform {

SampleError::SampleError(std::size_t channel, const ExpressionError& e)
    : std::runtime_error("Ch " + std::to_string(channel + 1) + ": " + e.what()), channel_(channel),
      position_(e.position()) {}

std::size_t FormatVolts(double volts, char* out) {
    const long long micro = PrintedMicrovolts(volts);
    unsigned long long magnitude = micro < 0 ? 0ull - static_cast<unsigned long long>(micro)
                                             : static_cast<unsigned long long>(micro);
    char* p = out;
    if (micro < 0) *p++ = '-';
    unsigned long long whole = magnitude / 1'000'000;
    unsigned long long fraction = magnitude % 1'000'000;
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (n)
        *p++ = digits[--n];
    if (fraction) {
        *p++ = '.';
        int places = 6;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        for (int i = places - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        p += places;
    }
    return static_cast<std::size_t>(p - out);
}

namespace {

std::string HeaderLine(const GenerateSettings& s) {
    std::string header;
    for (const Waveshape& w : s.channels) {
        if (!header.empty()) header.push_back('\t');
        header.append(ShapeName(w.shape));
    }
    return header;
}

// Bytes per row, from the widest printed sample of each channel's first rows.
std::size_t RowBytesEstimate(const GenerateSettings& s, std::size_t rows) {
    std::size_t bytes = 0;
    char cell[24];
    for (const Waveshape& w : s.channels) {
        std::size_t widest = 1;
        for (std::size_t n = 0; n < std::min<std::size_t>(rows, 64); ++n) {
            try {
                widest = std::max(widest, FormatVolts(SampleVolts(w, n, s.rateHz, rows), cell));
            } catch (const ExpressionError&) {
                break; // reported where the rows are written
            }
        }
        bytes += widest + 1;
    }
    return bytes + 1;
}

// Bytes per row no row exceeds: every shape but a formula stays within its
// levels, and FormatVolts prints at most 18 characters.
std::size_t RowBytesBound(const GenerateSettings& s) {
    std::size_t bytes = 0;
    for (const Waveshape& w : s.channels) {
        std::size_t cell = 18;
        if (w.shape != Shape::Formula) {
            // Rounding to a microvolt may carry into one more digit (9.9999996 is 10).
            auto whole = static_cast<unsigned long long>(
                std::min(1e9, std::max(std::fabs(w.low), std::fabs(w.high))) + 1);
            std::size_t digits = 1;
            while (whole >= 10) {
                whole /= 10;
                ++digits;
            }
            cell = std::min<std::size_t>(cell, 1 + digits + 7); // sign, digits, '.' and six
        }
        bytes += cell + 1;
    }
    return bytes;
}

// A string with room for `bound` bytes, or where the system refuses to set
// that much aside, for `estimate` and some more (the text may then move as it
// grows); its pages, once written, are huge ones.
std::string RoomFor(std::size_t bound, std::size_t estimate, std::uint64_t available) {
    std::string text;
    try {
        text.reserve(bound);
    } catch (const std::bad_alloc&) {
        try {
            text.reserve(estimate + estimate / 16);
        } catch (const std::bad_alloc&) {
            throw LoadError(TooLargeText(estimate, available));
        }
    }
    detail::AdviseHugePages(text.data(), text.capacity());
    return text;
}

struct Written {
    std::string text;
    std::vector<LineSpan> lines;
};

Written WriteRows(const GenerateSettings& s, std::size_t rows, const StopToken& stop) {
    const std::string header = HeaderLine(s);
    const std::size_t estimate = header.size() + 1 + rows * RowBytesEstimate(s, rows);
    const std::uint64_t lineBytes = (rows + 1) * sizeof(LineSpan);
    const std::uint64_t available = AvailableMemory();
    if (estimate + lineBytes > available)
        throw LoadError(TooLargeText(estimate + lineBytes, available));

    // Room for every row at its widest: the pages never written cost nothing,
    // and the text never moves as it grows.
    Written w{RoomFor(header.size() + 1 + rows * RowBytesBound(s), estimate, available), {}};
    w.lines.reserve(rows + 1);
    detail::AdviseHugePages(w.lines.data(), (rows + 1) * sizeof(LineSpan));
    w.lines.resize(rows + 1);
    w.text = header;
    w.lines[0] = {0, header.size()};
    w.text.push_back('\n');
    detail::WriteGeneratedRows(s, rows, w.text, std::span(w.lines).subspan(1), stop);
    return w;
}

} // namespace

std::string GeneratedText(const GenerateSettings& settings, std::size_t rows,
                          const StopToken& stop) {
    return WriteRows(settings, rows, stop).text;
}

LoadedTable GenerateTable(const GenerateSettings& settings, const StopToken& stop) {
    const std::size_t rows = GeneratedRows(settings.channels, settings.rateHz, settings.length);
    Written w = WriteRows(settings, rows, stop);
    const std::size_t cells = settings.channels.size();
    auto text = std::make_shared<const FileText>(std::move(w.text), std::move(w.lines), cells);
    ReadChoice choice;
    choice.skipLines = 1;
    auto table = std::make_shared<const Table>(Table::Clean(std::move(text), choice, stop));
    std::string summary = Summary(kGeneratedName, *table);
    return LoadedTable{std::move(table), std::move(summary)};
}

} // namespace waveform
