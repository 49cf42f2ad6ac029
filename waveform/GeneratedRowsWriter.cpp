#include "waveform/GeneratedRowsWriter.h"

#include "waveform/GeneratedBlocks.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace waveform::detail {

namespace {

using detail::kGeneratedBlockRows;
using detail::kGeneratedOneThreadRows;
using detail::kGeneratedStopRows;

// A channel's cells over one period of rows, printed once: sample n of the
// table is cell n % rows() here, the very text the closed formula at n prints.
class PrintedPeriod {
public:
    PrintedPeriod(const Waveshape& w, std::size_t period, double rate, std::size_t rows) {
        begin_.reserve(period + 1);
        char cell[24];
        for (std::size_t n = 0; n < period; ++n) {
            begin_.push_back(static_cast<std::uint32_t>(text_.size()));
            text_.append(cell, FormatVolts(SampleVolts(w, n, rate, rows), cell));
        }
        begin_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
    std::size_t rows() const { return begin_.size() - 1; }
    // Copies cell k to p; returns the bytes copied.
    std::size_t copy(std::size_t k, char* p) const {
        const std::size_t n = begin_[k + 1] - begin_[k];
        std::memcpy(p, text_.data() + begin_[k], n);
        return n;
    }

private:
    std::string text_;
    std::vector<std::uint32_t> begin_;
};

class RowsWriter {
public:
    RowsWriter(const GenerateSettings& s, std::size_t rows, std::string& text,
               std::span<LineSpan> lines)
        : s_(s), rows_(rows), rate_(s.rateHz), text_(text), lines_(lines), at_(s.channels.size()),
          row_(s.channels.size() * 20 + 1) {
        for (const Waveshape& w : s.channels) {
            const std::size_t period = RepeatRows(w, s.rateHz);
            const bool worth = CopiesPeriod(period, rows);
            periods_.push_back(worth ? std::make_unique<const PrintedPeriod>(w, period, rate_, rows)
                                     : nullptr);
        }
    }

    std::size_t blocks() const {
        return (lines_.size() + kGeneratedBlockRows - 1) / kGeneratedBlockRows;
    }
    std::size_t blockValues() const { return s_.channels.size() * kGeneratedBlockRows; }

    // The samples of block k's channels without a printed period, column by
    // column (column c at c * kGeneratedBlockRows).
    void compute(std::size_t k, std::span<double> block) const {
        const std::size_t start = k * kGeneratedBlockRows;
        const std::size_t count = std::min(kGeneratedBlockRows, lines_.size() - start);
        for (std::size_t c = 0; c < s_.channels.size(); ++c) {
            if (periods_[c]) continue;
            double* column = block.data() + c * kGeneratedBlockRows;
            try {
                SampleBlock(s_.channels[c], start, std::span(column, count), rate_, rows_);
            } catch (const ExpressionError& e) {
                throw SampleError(c, e);
            }
        }
    }

    // Block k's rows, printed and appended; blocks come in order.
    void print(std::size_t k, std::span<const double> block) {
        const std::size_t start = k * kGeneratedBlockRows;
        const std::size_t count = std::min(kGeneratedBlockRows, lines_.size() - start);
        const std::size_t channels = s_.channels.size();
        for (std::size_t i = 0; i < count; ++i) {
            char* p = row_.data();
            for (std::size_t c = 0; c < channels; ++c) {
                if (const PrintedPeriod* period = periods_[c].get()) {
                    p += period->copy(at_[c], p);
                    if (++at_[c] == period->rows()) at_[c] = 0;
                } else {
                    p += FormatVolts(block[c * kGeneratedBlockRows + i], p);
                }
                *p++ = '\t';
            }
            LineSpan& line = lines_[start + i];
            line.begin = text_.size();
            line.end = line.begin + static_cast<std::size_t>(p - row_.data()) - 1;
            p[-1] = '\n';
            text_.append(row_.data(), p);
        }
    }

private:
    const GenerateSettings& s_;
    std::size_t rows_;
    double rate_;
    std::string& text_;
    std::span<LineSpan> lines_;
    std::vector<std::unique_ptr<const PrintedPeriod>> periods_; // null: computed per sample
    std::vector<std::size_t> at_; // where each printed period stands at the next row
    std::vector<char> row_;       // a row is printed here and appended whole
};

void StopAt(std::size_t block, const StopToken& stop) {
    if (block * kGeneratedBlockRows % kGeneratedStopRows == 0) ThrowIfStopped(stop);
}

void OneThread(RowsWriter& writer, const StopToken& stop) {
    std::vector<double> block(writer.blockValues());
    for (std::size_t k = 0; k < writer.blocks(); ++k) {
        StopAt(k, stop);
        writer.compute(k, block);
        writer.print(k, block);
    }
}

// Step j: the sampler computes block j into one buffer while the printer
// prints block j - 1 from the other; both meet at the barrier after each
// step. A side that fails leaves the barrier (the other then finishes its
// step alone and sees the failure); its exception is the caller's.
class Pipeline {
public:
    explicit Pipeline(RowsWriter& writer) : writer_(writer) {
        for (auto& b : buffers_)
            b.resize(writer.blockValues());
    }

    void sample() {
        for (std::size_t j = 0; j <= writer_.blocks(); ++j) {
            if (j < writer_.blocks()) {
                try {
                    writer_.compute(j, buffers_[j % 2]);
                } catch (...) {
                    samplerFailure_ = std::current_exception();
                    sync_.arrive_and_drop();
                    return;
                }
            }
            sync_.arrive_and_wait();
            if (printerFailure_) return;
        }
    }

    void print(const StopToken& stop) {
        for (std::size_t j = 0; j <= writer_.blocks(); ++j) {
            if (j > 0) {
                try {
                    StopAt(j - 1, stop);
                    writer_.print(j - 1, buffers_[(j - 1) % 2]);
                } catch (...) {
                    printerFailure_ = std::current_exception();
                    sync_.arrive_and_drop();
                    return;
                }
            }
            sync_.arrive_and_wait();
            if (samplerFailure_) return;
        }
    }

    // The printer's failure first: it is the one a stop shows in.
    void rethrow() const {
        if (printerFailure_) std::rethrow_exception(printerFailure_);
        if (samplerFailure_) std::rethrow_exception(samplerFailure_);
    }

private:
    RowsWriter& writer_;
    std::array<std::vector<double>, 2> buffers_;
    std::barrier<> sync_{2};
    // Each written by its own side only, before it leaves the barrier, and
    // read by the other only after the barrier's step has ended.
    std::exception_ptr samplerFailure_;
    std::exception_ptr printerFailure_;
};

} // namespace

void WriteGeneratedRows(const GenerateSettings& settings, std::size_t rows, std::string& text,
                        std::span<LineSpan> lines, const StopToken& stop) {
    RowsWriter writer(settings, rows, text, lines);
    if (lines.size() < kGeneratedOneThreadRows) return OneThread(writer, stop);
    Pipeline pipeline(writer);
    std::thread sampler;
    try {
        sampler = std::thread([&pipeline] { pipeline.sample(); });
    } catch (const std::system_error&) {
        return OneThread(writer, stop); // no thread to spare
    }
    pipeline.print(stop);
    sampler.join();
    pipeline.rethrow();
}

} // namespace waveform::detail
