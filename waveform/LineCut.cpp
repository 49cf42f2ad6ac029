#include "waveform/LineCut.h"

#include "waveform/ByteScan.h"
#include "waveform/LargeMemory.h"
#include "waveform/TwoHalves.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

namespace waveform::detail {

namespace {

// Sized from the first megabyte, so the list of a large file is not grown by doubling.
std::size_t EstimateLines(std::string_view text) {
    const std::string_view sample = text.substr(0, std::size_t{1} << 20);
    std::size_t breaks = CountByte(sample, '\n');
    if (breaks == 0) breaks = CountByte(sample, '\r');
    if (sample.empty()) return 0;
    const double perByte = static_cast<double>(breaks) / static_cast<double>(sample.size());
    return static_cast<std::size_t>(perByte * 1.02 * static_cast<double>(text.size())) + 16;
}

// Cuts the lines of text[from, to); `from` is the start of a line.
class LineCutter {
public:
    LineCutter(std::string_view text, std::size_t from, std::size_t to, std::size_t reserve,
               std::vector<LineSpan> lines = {})
        : text_(text), lineStart_(from) {
        scan_.lines = std::move(lines);
        scan_.lines.clear();
        if (scan_.lines.capacity() < reserve) {
            scan_.lines.reserve(reserve);
            AdviseHugePages(scan_.lines.data(), reserve * sizeof(LineSpan));
        }
        scan_.textEnd = to;
    }

    void addTabs(std::size_t n) { tabs_ += n; }
    std::size_t lineCount() const { return scan_.lines.size(); }

    // Handles the break (CR, LF or NUL) at position at; false once the text has ended.
    bool onBreak(std::size_t at) {
        const char c = text_[at];
        if (c == '\0') {
            scan_.textEnd = at;
            return false;
        }
        if (c == '\n' && afterReturn_ && at == lineStart_) {
            afterReturn_ = false; // the LF of a CR LF
            lineStart_ = at + 1;
            return true;
        }
        endLine(at);
        lineStart_ = at + 1;
        afterReturn_ = c == '\r';
        return true;
    }

    // Where the next line begins (past the LF of a CR LF that ended the last).
    std::size_t nextLineStart() const {
        if (afterReturn_ && lineStart_ < scan_.textEnd && text_[lineStart_] == '\n')
            return lineStart_ + 1;
        return lineStart_;
    }
    std::size_t textEnd() const { return scan_.textEnd; }

    LineScan finish() {
        // A break at the very end adds no empty line.
        if (lineStart_ < scan_.textEnd) endLine(scan_.textEnd);
        scan_.maxCells = scan_.lines.empty() ? 0 : maxTabs_ + 1;
        return std::move(scan_);
    }

private:
    void endLine(std::size_t at) {
        scan_.lines.push_back({lineStart_, at});
        maxTabs_ = std::max(maxTabs_, tabs_);
        tabs_ = 0;
    }

    std::string_view text_;
    LineScan scan_;
    std::size_t lineStart_ = 0;
    std::size_t tabs_ = 0;
    std::size_t maxTabs_ = 0;
    bool afterReturn_ = false;
};

// A stop is looked for once a megabyte.
constexpr std::size_t kStopCheckMask = (std::size_t{1} << 20) - 1;

// The text as it stands: nothing to check or change.
struct AsItStands {
    bool operator()(Block64&, std::size_t, std::size_t, std::uint64_t) const { return true; }
};

// The one line cutter: the lines of text[from, to) into `cutter`, up to
// `limit` lines. Each block goes through prepare(block, at, n, inside) first
// (n bytes at `at`, `inside` their bits), which may change it and returns
// false to abandon the cut. Returns false when abandoned.
template <class Prepare>
bool CutRange(const char* data, std::size_t from, std::size_t to, LineCutter& cutter,
              const StopToken& stop, std::size_t limit, Prepare&& prepare) {
    std::size_t told = from;
    std::size_t toldLines = 0;
    const auto tell = [&](std::size_t at) {
        stop.cut(at - told, cutter.lineCount() - toldLines);
        told = at;
        toldLines = cutter.lineCount();
    };
    // 1: the text ended or the limit is reached; -1: abandoned; 0: go on.
    const auto cut = [&](Block64 & block, std::size_t at, std::size_t n, std::uint64_t inside)
                         __attribute__((always_inline))
                             ->int {
        if (!prepare(block, at, n, inside)) return -1;
        std::uint64_t breaks = block.match('\n', '\r', '\0') & inside;
        std::uint64_t tabs = block.match('\t') & inside;
        while (breaks) {
            const int bit = std::countr_zero(breaks);
            const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
            cutter.addTabs(CountBits(tabs & below));
            tabs &= ~below;
            if (!cutter.onBreak(at + static_cast<std::size_t>(bit)) || cutter.lineCount() >= limit)
                return 1;
            breaks &= breaks - 1;
        }
        cutter.addTabs(CountBits(tabs));
        return 0;
    };
    std::size_t i = from;
    for (; i + Block64::kSize <= to; i += Block64::kSize) {
        if (((i - from) & kStopCheckMask) == 0) {
            ThrowIfStopped(stop);
            tell(i);
        }
        // The break branches mispredict often, which stalls the hardware
        // prefetcher; ask for the memory ahead explicitly.
        __builtin_prefetch(data + i + 1024);
        Block64 block(data + i);
        if (const int ended = cut(block, i, Block64::kSize, ~std::uint64_t{0})) return ended > 0;
    }
    if (i < to) {
        Block64 block = Block64::Partial(data + i, to - i);
        if (const int ended = cut(block, i, to - i, (std::uint64_t{1} << (to - i)) - 1))
            return ended > 0;
    }
    tell(to);
    return true;
}

// The lines of text[from, to), with `reserve` entries reserved for them.
LineScan ScanRange(std::string_view text, std::size_t from, std::size_t to, std::size_t reserve,
                   const StopToken& stop) {
    LineCutter cutter(text, from, to, reserve);
    CutRange(text.data(), from, to, cutter, stop, static_cast<std::size_t>(-1), AsItStands{});
    return cutter.finish();
}

} // namespace

LineScan ScanLines(std::string_view text, std::size_t from, const StopToken& stop,
                   const WorkSplit& work) {
    const std::size_t lines = EstimateLines(text.substr(from));
    // A large text is cut in two halves at a LF, on two threads: a line
    // starts right after a LF whatever comes before it.
    const std::size_t half = from + (text.size() - from) / 2;
    const std::size_t lf = text.size() - from >= work.textBytes ? text.find('\n', half) : text.npos;
    if (lf == text.npos || lf + 1 == text.size())
        return ScanRange(text, from, text.size(), lines, stop);
    const std::size_t split = lf + 1;

    LineScan first;
    LineScan second;
    RunInTwoHalves([&] { first = ScanRange(text, from, split, lines, stop); },
                   [&] {
                       second = ScanRange(text, split, text.size(),
                                          EstimateLines(text.substr(split)), stop);
                   });

    if (first.textEnd < split) return first; // a NUL ended the text in the first half
    // The second half's lines join the first's a piece at a time, the memory
    // behind the copy given back, so that both are never held whole.
    constexpr std::size_t kPiece = (std::size_t{1} << 20) / sizeof(LineSpan);
    for (std::size_t at = 0; at < second.lines.size(); at += kPiece) {
        const std::span<const LineSpan> piece =
            std::span<const LineSpan>(second.lines)
                .subspan(at)
                .first(std::min(kPiece, second.lines.size() - at));
        first.lines.insert(first.lines.end(), piece.begin(), piece.end());
        GiveBackPages(reinterpret_cast<const char*>(piece.data()),
                      reinterpret_cast<const char*>(piece.data() + piece.size()));
    }
    first.maxCells = std::max(first.maxCells, second.maxCells);
    first.textEnd = second.textEnd;
    return first;
}

bool CutPlainLines(char* text, std::size_t from, std::size_t to, bool commas,
                   std::vector<LineSpan>& lines, std::size_t& maxCells) {
    LineCutter cutter(std::string_view(text, to), from, to, 0, std::move(lines));
    const auto prepare = [text, commas](Block64& block, std::size_t at, std::size_t n,
                                        std::uint64_t inside) {
        if (!commas) return (block.match('\0', ',') & inside) == 0;
        if (block.match('\0', '\t', ';') & inside) return false;
        block.replace(',', '\t');
        block.store(text + at, n);
        return true;
    };
    const bool cut = CutRange(text, from, to, cutter, {}, static_cast<std::size_t>(-1), prepare);
    LineScan scan = cutter.finish();
    lines = std::move(scan.lines);
    maxCells = scan.maxCells;
    return cut;
}

std::size_t LineStartAfter(std::string_view text, std::size_t from, std::size_t n) {
    if (n == 0) return from;
    LineCutter cutter(text, from, text.size(), 0);
    CutRange(text.data(), from, text.size(), cutter, {}, n, AsItStands{});
    // Fewer lines: the text (or a NUL) ended first.
    return cutter.lineCount() < n ? cutter.textEnd() : cutter.nextLineStart();
}

} // namespace waveform::detail
