#include "waveform/GeneratedTable.h"

#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/MemoryBudget.h"
#include "waveform/TwoHalves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace waveform {

SampleError::SampleError(std::size_t channel, const ExpressionError& e)
    : std::runtime_error("Ch " + std::to_string(channel + 1) + ": " + e.what()), channel_(channel),
      position_(e.position()) {}

std::size_t FormatVolts(double volts, char* out) {
    const double v = std::clamp(volts, -1e9, 1e9);
    const long long micro = std::llround(v * 1e6);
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

constexpr std::size_t kBlockRows = 1024;
constexpr std::size_t kStopRows = 65536;

struct Piece {
    std::string text;
    std::vector<LineSpan> lines;
};

// Rows [first, end) as text lines; samples are computed a block at a time,
// column by column, then printed row by row.
void WritePiece(const GenerateSettings& s, std::size_t rows, std::size_t first, std::size_t end,
                std::string& text, LineSpan* lines, const StopToken& stop) {
    const std::size_t channels = s.channels.size();
    std::vector<double> block(channels * kBlockRows);
    // A row is printed into a buffer of its own and appended whole.
    std::vector<char> row(channels * 20 + 1);
    const auto rate = static_cast<double>(s.rateHz);
    for (std::size_t start = first; start < end; start += kBlockRows) {
        if ((start - first) % kStopRows == 0) ThrowIfStopped(stop);
        const std::size_t count = std::min(kBlockRows, end - start);
        for (std::size_t c = 0; c < channels; ++c) {
            double* column = block.data() + c * kBlockRows;
            try {
                for (std::size_t i = 0; i < count; ++i)
                    column[i] = SampleVolts(s.channels[c], start + i, rate, rows);
            } catch (const ExpressionError& e) {
                throw SampleError(c, e);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            char* p = row.data();
            for (std::size_t c = 0; c < channels; ++c) {
                p += FormatVolts(block[c * kBlockRows + i], p);
                *p++ = '\t';
            }
            LineSpan& line = lines[start - first + i];
            line.begin = text.size();
            line.end = line.begin + static_cast<std::size_t>(p - row.data()) - 1;
            p[-1] = '\n';
            text.append(row.data(), p);
        }
    }
}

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

    Written w;
    w.lines.resize(rows + 1);
    w.text.reserve(estimate + estimate / 16);
    w.text = header;
    w.lines[0] = {0, header.size()};
    w.text.push_back('\n');

    const std::size_t half = rows < 2 * kStopRows ? rows : rows / 2;
    std::string tail;
    detail::RunInTwoHalves([&] { WritePiece(s, rows, 0, half, w.text, w.lines.data() + 1, stop); },
                           [&] {
                               if (half == rows) return;
                               tail.reserve((rows - half) * RowBytesEstimate(s, rows));
                               WritePiece(s, rows, half, rows, tail, w.lines.data() + 1 + half,
                                          stop);
                           });
    const std::size_t shift = w.text.size();
    w.text.append(tail);
    tail = std::string();
    for (std::size_t r = half; r < rows; ++r) {
        w.lines[1 + r].begin += shift;
        w.lines[1 + r].end += shift;
    }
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
