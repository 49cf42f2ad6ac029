#include "waveform/StreamedCodes.h"

#include "waveform/BoardRange.h"
#include "waveform/ConversionSettings.h"
#include "waveform/LargeMemory.h"
#include "waveform/LineCut.h"
#include "waveform/LoadError.h"
#include "waveform/MemoryBudget.h"
#include "waveform/OpenFile.h"
#include "waveform/RowConverter.h"
#include "waveform/StreamedWarnings.h"
#include "waveform/Table.h"
#include "waveform/TwoHalves.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <unistd.h>
#include <vector>

namespace waveform {

namespace {

// The streamed path cannot give the whole load's answer: the whole load takes over.
struct GiveUp {};

// A line may run over this many pieces before the whole load takes over.
constexpr std::size_t kLongestLineInPieces = 16;
// At most this much is read past a piece's end, where its last line usually ends.
constexpr std::size_t kReadBeyond = std::size_t{64} << 10;

// The bytes of one piece, read into memory that is kept from piece to piece.
class PieceBytes {
public:
    PieceBytes(const ByteSource& source, std::size_t longest)
        : source_(source), longest_(longest) {}

    // Starts over at the input's offset `base`, reading n bytes.
    void start(std::uint64_t base, std::size_t n) {
        base_ = base;
        size_ = 0;
        atEnd_ = false;
        readMore(n);
    }

    // The buffer offset just after the first LF at or after `from`, reading
    // on as needed; the end of the input when it has none.
    std::size_t lineStartAfter(std::size_t from) {
        for (;;) {
            if (from < size_) {
                if (const void* lf = std::memchr(bytes_.data() + from, '\n', size_ - from))
                    return static_cast<std::size_t>(static_cast<const char*>(lf) - bytes_.data()) +
                           1;
                from = size_;
            }
            if (atEnd_) return size_;
            readMore(std::size_t{1} << 20);
        }
    }

    // Reads on to the end of the input.
    void readToEnd() {
        while (!atEnd_)
            readMore(std::size_t{1} << 20);
    }

    char* data() { return bytes_.data(); }
    std::size_t size() const { return size_; }
    std::uint64_t base() const { return base_; }

private:
    void readMore(std::size_t n) {
        n = std::min(n, longest_ - size_);
        if (n == 0) throw GiveUp{};
        // The converter's tab search reads whole 64-byte blocks up to the bytes' end.
        if (bytes_.size() < size_ + n) bytes_.resize(size_ + n);
        const std::size_t got = source_(base_ + size_, bytes_.data() + size_, n);
        size_ += got;
        atEnd_ = got < n;
    }

    const ByteSource& source_;
    std::size_t longest_;
    std::vector<char> bytes_;
    std::size_t size_ = 0;
    std::uint64_t base_ = 0;
    bool atEnd_ = false;
};

// Tabs or commas between the cells, as the first piece was read.
enum class Separator { Tabs, Commas };

constexpr std::size_t kRowsUnknown = static_cast<std::size_t>(-1);
constexpr std::size_t kRowsAbandoned = static_cast<std::size_t>(-2);

class Streamer {
public:
    Streamer(const ByteSource& source, std::uint64_t sizeHint, const StreamSettings& settings,
             const StopToken& stop)
        : source_(source), settings_(settings), stop_(stop), sizeHint_(sizeHint),
          piece_(std::max<std::size_t>(settings.pieceBytes, 1)),
          pieces_(std::max<std::uint64_t>(1, (sizeHint + piece_ - 1) / piece_)),
          beyond_(std::min(kReadBeyond, piece_)),
          longest_(kLongestLineInPieces * piece_ + beyond_ + 1) {}

    std::optional<StreamedCodes> run(std::string_view name);

private:
    void firstPiece(std::string_view name, StreamedCodes& result);
    void otherPieces();
    void work(PieceBytes& bytes, std::vector<LineSpan>& lines);
    void piece(std::size_t k, PieceBytes& bytes, std::vector<LineSpan>& lines);
    std::size_t waitForRowsBefore(std::size_t k);
    void publish(std::size_t k, std::size_t rowsEnd);
    void abandon(std::size_t k);
    void pieceDone();
    void keepBytes(std::uint64_t base, const char* text, std::size_t begin, std::size_t end);
    void keepLines(std::uint64_t base, std::span<const LineSpan> lines, std::size_t cells,
                   std::uint64_t end);
    std::shared_ptr<const FileText> keptText();

    const ByteSource& source_;
    const StreamSettings& settings_;
    const StopToken& stop_;
    const std::uint64_t sizeHint_;
    const std::size_t piece_;
    const std::size_t pieces_;
    const std::size_t beyond_; // read past a piece's end, where its last line usually ends
    const std::size_t longest_;

    Separator separator_ = Separator::Tabs;
    std::size_t width_ = 0; // cells of the first piece's widest row
    std::size_t firstRowCells_ = 0;
    std::vector<std::size_t> settled_; // every column's first number: in the first piece
    std::uint16_t* codes_ = nullptr;
    std::size_t capacityRows_ = 0;

    std::atomic<std::size_t> next_{1};
    // Per piece: the row after its last, once known (rows counted in file order).
    std::unique_ptr<std::atomic<std::size_t>[]> rowsEnd_;
    // Per piece: its codes at the start that repeat the code before the piece.
    std::vector<std::size_t> leading_;
    std::atomic<bool> abandoned_{false};
    std::mutex failureMutex_;
    std::exception_ptr failure_; // what a worker threw, under failureMutex_
    bool gaveUp_ = false;        // under failureMutex_

    LoadedTable first_; // the first piece's table: its header and leading rows
    std::optional<detail::StreamedWarnings> warnings_;
    std::optional<EnvelopeGatherer> envelope_;
    std::atomic<std::size_t> piecesDone_{0};
    std::mutex progressMutex_;

    // With keepText: the text, each piece's bytes packed by the thread that
    // cut them. The lines, as offsets into it, the widest line's cells and
    // where the bytes kept end are written by one piece at a time, in file
    // order: between the rows before it becoming known and its own being
    // published, so the list is one list from the start, never joined.
    std::optional<PackedTextBuilder> kept_;
    std::vector<LineSpan> keptLines_;
    std::size_t keptCells_ = 0;
    std::uint64_t keptEnd_ = 0;
};

void Streamer::firstPiece(std::string_view name, StreamedCodes& result) {
    PieceBytes bytes(source_, longest_);
    bytes.start(0, piece_ + beyond_);
    std::size_t end;
    if (pieces_ == 1) {
        bytes.readToEnd();
        end = bytes.size();
    } else {
        end = bytes.lineStartAfter(piece_ - 1);
    }
    if (settings_.keep)
        settings_.keep(0, std::string_view(bytes.data(), pieces_ == 1
                                                             ? bytes.size()
                                                             : std::min(bytes.size(), piece_)));
    std::string text(bytes.data(), end);
    // A NUL ends the whole text, a byte order mark shifts it: the whole load reads those.
    if (text.find('\0') != std::string::npos || text.starts_with("\xef\xbb\xbf")) throw GiveUp{};

    LoadedTable loaded;
    try {
        loaded = LoadTableText(std::move(text), name, {}, stop_);
    } catch (const LoadError&) {
        throw GiveUp{};
    }
    const Table& table = *loaded.table;
    std::string scratch;
    const std::string_view read = table.fileText().view(0, table.fileText().size(), scratch);
    switch (table.fileText().reading()) {
    case CellReading::Tabs:
        separator_ = Separator::Tabs;
        if (read.find(',') != std::string_view::npos) throw GiveUp{};
        break;
    case CellReading::Commas:
        separator_ = Separator::Commas;
        if (read.find(';') != std::string_view::npos) throw GiveUp{};
        break;
    default:
        throw GiveUp{};
    }
    width_ = table.fileColumnCount();
    if (width_ == 0 || !table.columnOrder().empty() || table.columnCount() != width_)
        throw GiveUp{};
    settled_.assign(width_, 0);

    const std::size_t rows = table.rowCount();
    ScanBuffer first;
    try {
        first = BuildScanBuffer(table, settings_.channels,
                                FreshColumnRanges(table.columnCount(), settings_.boardRange),
                                settings_.boardRange, 0, stop_);
    } catch (const ConversionError&) {
        throw GiveUp{};
    }

    // The rows to come, from the first piece's bytes per row, with room to
    // spare: a header of long lines makes the first piece's rows longer than
    // the rest's, and room never used costs address space, not memory.
    const double perByte =
        static_cast<double>(rows) / static_cast<double>(std::max<std::size_t>(end, 1));
    const double rest =
        pieces_ == 1 ? 0.0
                     : static_cast<double>(pieces_ - 1) * static_cast<double>(piece_) * perByte * 2;
    capacityRows_ = rows + static_cast<std::size_t>(rest) + (pieces_ == 1 ? 0 : 4096);
    const std::size_t channels = settings_.channels;
    const std::uint64_t codeBytes =
        std::uint64_t{capacityRows_ + settings_.padScans} * channels * sizeof(std::uint16_t);
    if (codeBytes > std::uint64_t{64} << 20 && codeBytes > AvailableMemory()) throw GiveUp{};

    if (settings_.keepText) {
        // Packed as each piece's thread cuts it: no buffer of the whole text.
        kept_.emplace(static_cast<std::size_t>(sizeHint_), settings_.keptBlockBytes);
        keepBytes(0, read.data(), 0, read.size());
        // Room for a line per row to come; pages never written cost no memory.
        const std::vector<LineSpan>& lines = table.fileText().lines();
        const std::size_t room = lines.size() + (capacityRows_ - rows);
        keptLines_.reserve(room);
        detail::AdviseHugePages(keptLines_.data(), room * sizeof(LineSpan));
        keepLines(0, lines, table.fileText().maxCells(), read.size());
    }

    CodeVector& codes = result.buffer.codes;
    const std::size_t count = (capacityRows_ + settings_.padScans) * channels;
    codes.reserve(count);
    detail::AdviseHugePages(codes.data(), count * sizeof(std::uint16_t));
    codes.resize(count);
    std::copy_n(first.codes.data(), rows * channels, codes.data());
    codes_ = codes.data();
    result.buffer.channels = channels;
    firstRowCells_ = table.cellCount(0);

    rowsEnd_ = std::make_unique<std::atomic<std::size_t>[]>(pieces_);
    for (std::size_t k = 0; k < pieces_; ++k)
        rowsEnd_[k].store(kRowsUnknown, std::memory_order_relaxed);
    rowsEnd_[0].store(rows, std::memory_order_relaxed);
    leading_.assign(pieces_, 0);

    if (settings_.warnings) {
        warnings_.emplace(channels, width_, settings_.boardRange, pieces_);
        const detail::PieceRows pieceRows{read.data(),
                                          table.rowLines(),
                                          0,
                                          first.codes.data(),
                                          0,
                                          table.firstNumberRows(),
                                          table.fileText().end().openLastLine};
        warnings_->gather(0, pieceRows, detail::StreamedWarnings::LeadingRows(table, channels));
    }
    if (settings_.envelope) {
        envelope_.emplace(channels, capacityRows_, pieces_);
        envelope_->fold(0, codes_, 0, rows);
    }
    first_ = std::move(loaded);
    pieceDone();
}

void Streamer::keepBytes(std::uint64_t base, const char* text, std::size_t begin, std::size_t end) {
    if (base + end > kept_->capacity()) throw GiveUp{}; // the input grew
    kept_->write(static_cast<std::size_t>(base + begin),
                 std::string_view(text + begin, end - begin));
}

void Streamer::keepLines(std::uint64_t base, std::span<const LineSpan> lines, std::size_t cells,
                         std::uint64_t end) {
    for (const LineSpan& line : lines)
        keptLines_.push_back({static_cast<std::size_t>(base + line.begin),
                              static_cast<std::size_t>(base + line.end)});
    keptCells_ = std::max(keptCells_, cells);
    keptEnd_ = std::max(keptEnd_, end);
}

std::shared_ptr<const FileText> Streamer::keptText() {
    const std::size_t end = static_cast<std::size_t>(keptEnd_); // an input shorter than sizeHint
    PackedText packed = kept_->finish(end);
    kept_.reset();
    TextEnd textEnd;
    textEnd.openLastLine = !keptLines_.empty() && keptLines_.back().end == end;
    textEnd.bytesRead = end;
    FileText text(std::move(packed), std::move(keptLines_), keptCells_);
    text.setEnd(textEnd);
    text.setReading(first_.table->fileText().reading());
    return std::make_shared<const FileText>(std::move(text));
}

void Streamer::pieceDone() {
    if (!settings_.progress) return;
    const std::size_t done = piecesDone_.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::lock_guard lock(progressMutex_);
    settings_.progress(std::min<std::uint64_t>(sizeHint_, std::uint64_t{done} * piece_), sizeHint_);
}

std::size_t Streamer::waitForRowsBefore(std::size_t k) {
    std::atomic<std::size_t>& before = rowsEnd_[k - 1];
    for (;;) {
        const std::size_t rows = before.load(std::memory_order_acquire);
        if (rows != kRowsUnknown) return rows;
        before.wait(kRowsUnknown, std::memory_order_acquire);
    }
}

void Streamer::publish(std::size_t k, std::size_t rowsEnd) {
    rowsEnd_[k].store(rowsEnd, std::memory_order_release);
    rowsEnd_[k].notify_all();
}

void Streamer::abandon(std::size_t k) {
    abandoned_.store(true, std::memory_order_relaxed);
    publish(k, kRowsAbandoned);
}

void Streamer::piece(std::size_t k, PieceBytes& bytes, std::vector<LineSpan>& lines) {
    const bool last = k + 1 == pieces_;
    const std::uint64_t nominal = std::uint64_t{k} * piece_;
    // Piece k holds the lines that start in [k, k + 1) pieces: it reads from
    // the byte before, so that a line starting at its first byte is seen.
    bytes.start(nominal - 1, piece_ + beyond_ + 1);
    const std::size_t begin = bytes.lineStartAfter(0);
    std::size_t end = begin;
    if (last) {
        bytes.readToEnd();
        end = bytes.size();
    } else if (bytes.base() + begin < nominal + piece_) {
        end = bytes.lineStartAfter(piece_);
    }
    char* const text = bytes.data();
    if (settings_.keep && bytes.size() > 1) {
        const std::size_t own = bytes.size() - 1; // from the piece's first byte on
        settings_.keep(nominal, std::string_view(text + 1, last ? own : std::min(own, piece_)));
    }
    // A wider row adds channels, or, for the warnings and the plot, a column.
    const bool narrow = settings_.warnings || settings_.envelope || width_ < settings_.channels;
    // The whole text could read otherwise, or a row is wider than allowed.
    std::size_t cells = 0;
    if (!detail::CutPlainLines(text, begin, end, separator_ == Separator::Commas, lines, cells) ||
        (narrow && cells > width_))
        throw GiveUp{};
    if (settings_.keepText) keepBytes(bytes.base(), text, begin, end);

    const std::size_t first = waitForRowsBefore(k);
    if (first == kRowsAbandoned || first + lines.size() > capacityRows_) throw GiveUp{};
    if (settings_.keepText)
        keepLines(bytes.base(), lines, cells, end > begin ? bytes.base() + end : 0);
    publish(k, first + lines.size());
    if (lines.empty()) return;

    const std::size_t channels = settings_.channels;
    const detail::RowText rows{text, text + bytes.size(), lines, settled_, {}};
    const detail::RowConverter converter(rows, channels,
                                         std::vector<int>(channels, settings_.boardRange), false);
    const detail::RunResult run = detail::ConvertInPieces(
        converter, 0, lines.size(), codes_ + first * channels, 0, channels, stop_);
    if (run.stopped) throw Stopped();
    if (run.failed) throw GiveUp{}; // the whole load names the cell
    leading_[k] = run.leadingRepeats;
    if (warnings_) {
        const detail::PieceRows pieceRows{text,
                                          lines,
                                          first,
                                          codes_ + first * channels,
                                          run.leadingRepeats,
                                          settled_,
                                          !lines.empty() && lines.back().end == end};
        warnings_->gather(k, pieceRows);
    }
    if (envelope_) {
        // Rows whose codes are not known yet are folded at the end.
        const std::size_t known = first + (run.leadingRepeats + channels - 1) / channels;
        envelope_->fold(k, codes_, known, first + lines.size());
    }
}

void Streamer::work(PieceBytes& bytes, std::vector<LineSpan>& lines) {
    for (;;) {
        const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
        if (k >= pieces_) return;
        try {
            if (abandoned_.load(std::memory_order_relaxed)) throw GiveUp{};
            ThrowIfStopped(stop_);
            piece(k, bytes, lines);
            pieceDone();
        } catch (...) {
            {
                const std::lock_guard lock(failureMutex_);
                try {
                    throw;
                } catch (const GiveUp&) {
                    gaveUp_ = true;
                } catch (...) {
                    if (!failure_) failure_ = std::current_exception();
                }
            }
            abandon(k);
        }
    }
}

void Streamer::otherPieces() {
    if (pieces_ == 1) return;
    const auto worker = [this] {
        PieceBytes bytes(source_, longest_);
        std::vector<LineSpan> lines;
        work(bytes, lines);
    };
    if (pieces_ == 2)
        worker();
    else
        detail::RunInTwoHalves(worker, worker);
    if (failure_) std::rethrow_exception(failure_);
    if (gaveUp_ || abandoned_.load(std::memory_order_relaxed)) throw GiveUp{};
}

std::optional<StreamedCodes> Streamer::run(std::string_view name) {
    StreamedCodes result;
    try {
        firstPiece(name, result);
        otherPieces();
    } catch (const GiveUp&) {
        return std::nullopt;
    }
    const std::size_t channels = settings_.channels;
    // A piece's leading repeats continue the code before it, known only now.
    for (std::size_t k = 1; k < pieces_; ++k) {
        const std::size_t first = rowsEnd_[k - 1].load(std::memory_order_relaxed);
        if (leading_[k] > 0 && first > 0)
            std::fill_n(codes_ + first * channels, leading_[k], codes_[first * channels - 1]);
    }
    const std::size_t rows = rowsEnd_[pieces_ - 1].load(std::memory_order_relaxed);
    ScanBuffer& buffer = result.buffer;
    buffer.rows = rows;
    buffer.codes.resize((rows + settings_.padScans) * channels);
    if (envelope_) result.envelope = envelope_->finish(codes_, rows);
    detail::RepeatIntoPadding(buffer.codes.data(), rows * channels, buffer.codes.size());
    result.summary = SummaryLine(name, rows, firstRowCells_);
    if (warnings_) {
        auto warnings = warnings_->finish(*first_.table, rows, settings_.advice);
        if (!warnings) return std::nullopt;
        result.warnings = std::move(*warnings);
    }
    if (settings_.keepText) result.text = keptText();
    result.head = std::move(first_.table);
    return result;
}

} // namespace

std::optional<StreamedCodes> StreamCodes(const ByteSource& source, std::uint64_t sizeHint,
                                         std::string_view name, const StreamSettings& settings,
                                         const StopToken& stop) {
    if (settings.channels == 0) return std::nullopt;
    Streamer streamer(source, sizeHint, settings, stop);
    return streamer.run(name);
}

std::optional<StreamedCodes>
StreamFileCodes(const std::string& path, const StreamSettings& settings, const StopToken& stop) {
    std::uint64_t size = 0;
    std::optional<detail::FileHandle> file;
    try {
        file.emplace(detail::OpenRegularFile(path, size));
    } catch (const LoadError&) {
        return std::nullopt; // the whole load opens it again and says why
    }
    const int fd = file->get();
    // The furthest byte read (by either thread): a file whose size changed
    // while it was read is left to the whole load, which says so.
    std::atomic<std::uint64_t> reached{0};
    const ByteSource source = [fd, &reached](std::uint64_t offset, char* into, std::size_t size) {
        std::size_t filled = 0;
        while (filled < size) {
            const ssize_t got =
                ::pread(fd, into + filled, size - filled, static_cast<off_t>(offset + filled));
            if (got < 0) {
                if (errno == EINTR) continue;
                throw LoadError(std::string("cannot read: ") + std::strerror(errno));
            }
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        for (std::uint64_t seen = reached.load(std::memory_order_relaxed);
             seen < offset + filled &&
             !reached.compare_exchange_weak(seen, offset + filled, std::memory_order_relaxed);)
            ;
        return filled;
    };
    try {
        std::optional<StreamedCodes> codes = StreamCodes(source, size, path, settings, stop);
        if (reached.load(std::memory_order_relaxed) != size) return std::nullopt;
        return codes;
    } catch (const LoadError&) {
        return std::nullopt; // the whole load reads it again and says why
    }
}

} // namespace waveform
