#include "waveform/GeneratedCodes.h"

#include "waveform/BoardRange.h"
#include "waveform/CodeMath.h"
#include "waveform/GeneratedBlocks.h"
#include "waveform/GeneratedLength.h"
#include "waveform/LargeMemory.h"
#include "waveform/MemoryBudget.h"
#include "waveform/RowConverter.h"
#include "waveform/TimeAxis.h"
#include "waveform/TwoHalves.h"
#include "waveform/WarningTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace waveform {
namespace {

using detail::kGeneratedBlockRows;
using detail::kGeneratedOneThreadRows;
using detail::kGeneratedStopRows;

// What the rows made tell of one channel: its clipped samples, and whether
// they rise throughout (first and last: the ends of the rows looked at).
struct ChannelFacts {
    std::size_t below = 0, above = 0;
    bool seen = false; // first and last hold samples
    bool rising = true;
    long long first = 0, last = 0; // microvolts

    // These rows, then the rows after them.
    void append(const ChannelFacts& after) {
        below += after.below;
        above += after.above;
        if (!after.seen) return;
        rising = rising && after.rising && (!seen || after.first > last);
        if (!seen) first = after.first;
        seen = true;
        last = after.last;
    }
};

// One period of a channel's codes, with the samples clipped in the table's rows.
struct PeriodCodes {
    std::vector<std::uint16_t> codes;
    std::size_t below = 0, above = 0;
};

class CodesMaker {
public:
    CodesMaker(const GenerateSettings& s, std::size_t rows, const ConversionSettings& conversion)
        : s_(s), rows_(rows), rate_(s.rateHz), channels_(conversion.channels),
          played_(std::min(conversion.channels, s.channels.size())) {
        for (std::size_t c = 0; c < played_; ++c) {
            ranges_.push_back(conversion.channelRange(c));
            const std::size_t period = RepeatRows(s.channels[c], s.rateHz);
            periods_.push_back(detail::CopiesPeriod(period, rows) ? makePeriod(c, period)
                                                                  : nullptr);
        }
    }

    std::size_t played() const { return played_; }
    int range(std::size_t c) const { return ranges_[c]; }

    // Rows [begin, end) into codes (the table's first code at codes[0]);
    // begin lies on a block's start.
    std::vector<ChannelFacts> make(std::size_t begin, std::size_t end, std::uint16_t* codes,
                                   const StopToken& stop) const {
        std::vector<ChannelFacts> facts(played_);
        std::vector<double> volts(kGeneratedBlockRows);
        for (std::size_t start = begin; start < end; start += kGeneratedBlockRows) {
            if (start % kGeneratedStopRows == 0) ThrowIfStopped(stop);
            const std::size_t count = std::min(kGeneratedBlockRows, end - start);
            for (std::size_t c = 0; c < s_.channels.size(); ++c) {
                if (c >= played_) {
                    checkFormula(c, start, std::span(volts).first(count));
                } else if (const PeriodCodes* period = periods_[c].get()) {
                    copyPeriod(*period, c, start, count, codes);
                } else {
                    sample(c, start, std::span(volts).first(count), codes, facts[c]);
                }
            }
            for (std::size_t r = start; r < start + count; ++r) {
                std::uint16_t* scan = codes + r * channels_;
                std::fill(scan + played_, scan + channels_, scan[played_ - 1]);
            }
        }
        return facts;
    }

    const PeriodCodes* period(std::size_t c) const { return periods_[c].get(); }

private:
    // Sample n of channel c as its cell prints it, in microvolts.
    long long microvolts(std::size_t c, std::size_t n) const {
        try {
            return PrintedMicrovolts(SampleVolts(s_.channels[c], n, rate_, rows_));
        } catch (const ExpressionError& e) {
            throw SampleError(c, e);
        }
    }

    // The code the table's reading gives the printed cell: a plain decimal of
    // six places, converted by one multiplication to the code of its
    // correctly rounded value.
    static std::uint16_t Code(long long micro, int g) {
        const auto magnitude = static_cast<std::uint64_t>(micro < 0 ? -micro : micro);
        return detail::PlainDecimalToCode(micro < 0, magnitude, 6, g);
    }

    static long long LowMicrovolts(int g) { return std::llround(RangeLowVolts(g) * 1e6); }
    static long long HighMicrovolts(int g) { return std::llround(RangeHighVolts(g) * 1e6); }

    std::unique_ptr<const PeriodCodes> makePeriod(std::size_t c, std::size_t period) const {
        auto p = std::make_unique<PeriodCodes>();
        p->codes.resize(period);
        const int g = ranges_[c];
        const std::size_t whole = rows_ / period, rest = rows_ % period;
        for (std::size_t n = 0; n < period; ++n) {
            const long long v = microvolts(c, n);
            p->codes[n] = Code(v, g);
            const std::size_t times = whole + (n < rest ? 1 : 0);
            if (v < LowMicrovolts(g)) p->below += times;
            if (v > HighMicrovolts(g)) p->above += times;
        }
        return p;
    }

    void copyPeriod(const PeriodCodes& period, std::size_t c, std::size_t start, std::size_t count,
                    std::uint16_t* codes) const {
        const std::size_t size = period.codes.size();
        std::uint16_t* out = codes + start * channels_ + c;
        // Runs up to the period's end, then from its start again.
        for (std::size_t at = start % size; count > 0; at = 0) {
            const std::size_t run = std::min(count, size - at);
            const std::uint16_t* from = period.codes.data() + at;
            for (std::size_t i = 0; i < run; ++i, out += channels_)
                *out = from[i];
            count -= run;
        }
    }

    // The samples of channel c from row start into volts.
    void compute(std::size_t c, std::size_t start, std::span<double> volts) const {
        try {
            SampleBlock(s_.channels[c], start, volts, rate_, rows_);
        } catch (const ExpressionError& e) {
            throw SampleError(c, e);
        }
    }

    void sample(std::size_t c, std::size_t start, std::span<double> volts, std::uint16_t* codes,
                ChannelFacts& facts) const {
        compute(c, start, volts);
        const int g = ranges_[c];
        const long long low = LowMicrovolts(g), high = HighMicrovolts(g);
        std::uint16_t* out = codes + start * channels_ + c;
        for (const double sample : volts) {
            const long long v = PrintedMicrovolts(sample);
            *out = Code(v, g);
            out += channels_;
            facts.below += v < low;
            facts.above += v > high;
            if (facts.seen)
                facts.rising = facts.rising && v > facts.last;
            else
                facts.first = v;
            facts.seen = true;
            facts.last = v;
        }
    }

    // A channel not played still names the sample of a formula that gives no
    // number, as the table's text would.
    void checkFormula(std::size_t c, std::size_t start, std::span<double> volts) const {
        if (s_.channels[c].shape == Shape::Formula) compute(c, start, volts);
    }

    const GenerateSettings& s_;
    std::size_t rows_;
    double rate_;
    std::size_t channels_;
    std::size_t played_;
    std::vector<int> ranges_;
    std::vector<std::unique_ptr<const PeriodCodes>> periods_; // null: computed per sample
};

// The facts of rows [0, rows), in two halves on two threads for a large table.
std::vector<ChannelFacts> MakeAll(const CodesMaker& maker, std::size_t rows, std::uint16_t* codes,
                                  const StopToken& stop) {
    if (rows < kGeneratedOneThreadRows) return maker.make(0, rows, codes, stop);
    const std::size_t half = rows / 2 / kGeneratedBlockRows * kGeneratedBlockRows;
    std::vector<ChannelFacts> first, second;
    detail::RunInTwoHalves([&] { first = maker.make(0, half, codes, stop); },
                           [&] { second = maker.make(half, rows, codes, stop); });
    for (std::size_t c = 0; c < first.size(); ++c)
        first[c].append(second[c]);
    return first;
}

} // namespace

std::optional<GeneratedCodes> GenerateCodes(const GenerateSettings& settings,
                                            const ConversionSettings& conversion,
                                            std::size_t padScans, bool warnings,
                                            const StopToken& stop) {
    const std::size_t rows = GeneratedRows(settings.channels, settings.rateHz, settings.length);
    GeneratedCodes out;
    out.summary = SummaryLine(kGeneratedName, rows, rows > 0 ? settings.channels.size() : 0);
    out.buffer.channels = conversion.channels;
    out.buffer.rows = rows;
    if (conversion.channels == 0 || rows == 0) return out;

    const std::size_t codeCount = (rows + padScans) * conversion.channels;
    // Linux overcommits: codes beyond the memory left would not fail here but
    // get the process killed while they are written.
    const std::uint64_t codeBytes = std::uint64_t{codeCount} * sizeof(std::uint16_t);
    if (codeBytes > std::uint64_t{64} << 20) CheckFits(codeBytes, AvailableMemory());
    out.buffer.codes.reserve(codeCount);
    detail::AdviseHugePages(out.buffer.codes.data(), codeCount * sizeof(std::uint16_t));
    out.buffer.codes.resize(codeCount);

    const CodesMaker maker(settings, rows, conversion);
    std::vector<ChannelFacts> facts = MakeAll(maker, rows, out.buffer.codes.data(), stop);
    detail::RepeatIntoPadding(out.buffer.codes.data(), rows * conversion.channels, codeCount);
    if (!warnings) return out;
    for (std::size_t c = 0; c < maker.played(); ++c) {
        if (const PeriodCodes* period = maker.period(c)) {
            facts[c].below = period->below;
            facts[c].above = period->above;
        } else if (facts[c].rising && rows >= kTimeAxisRows) {
            return std::nullopt;
        }
    }
    for (std::size_t c = 0; c < maker.played(); ++c)
        if (facts[c].below > 0 || facts[c].above > 0)
            out.warnings.push_back(detail::ClippedText(
                "Ch " + std::to_string(c + 1), facts[c].below, facts[c].above, maker.range(c)));
    return out;
}

} // namespace waveform
