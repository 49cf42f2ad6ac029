#pragma once
// A table file turned into codes as it is read, a piece at a time, on two
// threads: the whole text, its line list and the codes are never all held at
// once. Only for a plain table (tab- or comma-separated, every column's first
// number in the first piece); anything else is left to the whole load, which
// then gives the same codes or the same message as it always did.
#include "waveform/Advice.h"
#include "waveform/Envelope.h"
#include "waveform/FileText.h"
#include "waveform/ScanBuffer.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

struct StreamedCodes {
    ScanBuffer buffer;   // as BuildScanBuffer gives it for the loaded table
    std::string summary; // as LoadTable gives it
    // As TableWarnings gives them for the loaded table, its conversion and
    // StreamSettings::advice; gathered only when StreamSettings::warnings.
    std::vector<std::string> warnings;
    // The buffer's envelope; folded only when StreamSettings::envelope.
    Envelope envelope;
    // The first piece's table: the table's columns as the whole load has
    // them (a plot names them), its header and first rows.
    std::shared_ptr<const Table> head;
    // The whole text as MakeFileText gives it, its lines those the stream
    // cut; kept only when StreamSettings::keepText.
    std::shared_ptr<const FileText> text;
};

// Puts up to `size` bytes of the input, from `offset` on, at `into`; returns
// how many (fewer only at the end of the input). Throws LoadError when the
// input cannot be read.
using ByteSource = std::function<std::size_t(std::uint64_t offset, char* into, std::size_t size)>;

struct StreamSettings {
    std::size_t channels = 1; // N
    int boardRange = 0;       // every column's range, as a freshly loaded table has it
    std::size_t padScans = 0;
    // A piece stays in a core's cache from its read to its codes; tests make
    // it small, to cut lines anywhere.
    std::size_t pieceBytes = std::size_t{1} << 19;
    // Gathers the warnings in the same pass (a table whose warnings only the
    // whole text can tell is left to the whole load).
    bool warnings = false;
    Advice advice = Advice::Options;
    // Folds the plot's envelope in the same pass.
    bool envelope = false;
    // Given each byte of the input once, in pieces, before the stream changes
    // any (from either reading thread; past sizeHint where the input grew):
    // a caller that keeps the whole text.
    std::function<void(std::uint64_t offset, std::string_view bytes)> keep;
    // Keeps the text read, made tab-separated, and the lines each piece is
    // cut into, for a caller that keeps the table: no second cut over the
    // whole text. The text is kept packed (PackedText), in blocks of
    // keptBlockBytes; tests make them small. An input that is not sizeHint
    // bytes long is left to the whole load.
    bool keepText = false;
    std::size_t keptBlockBytes = PackedText::kBlockBytes;
    // Told the bytes read so far of about `total` after each piece, from
    // either reading thread, one call at a time.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

// What LoadTable(name) and then BuildScanBuffer(table, channels,
// FreshColumnRanges(C, boardRange), boardRange, padScans) give, read from
// source (about sizeHint bytes; it is read on to its end). std::nullopt where
// the whole load is needed: a text with a NUL, a byte order mark or UTF-16;
// commas in a tab text; tabs or ';' in a text without tabs in its first
// piece; a column without a number in the first piece; a row wider than the
// first piece's rows where that adds channels; a cell that is no number; a
// line of over 16 pieces (so also a source that grew by more than that past
// sizeHint); more rows than the first piece promised, or codes beyond the
// memory left; with warnings, also a row wider than the first piece's rows
// and a time axis whose header the first piece does not end; with the
// envelope, a row wider than the first piece's rows. Throws Stopped once stop asks for it,
// and what source throws.
std::optional<StreamedCodes> StreamCodes(const ByteSource& source, std::uint64_t sizeHint,
                                         std::string_view name, const StreamSettings& settings,
                                         const StopToken& stop = {});

// StreamCodes over a regular file; std::nullopt for anything else, or a file
// that cannot be opened or read (the whole load says why).
std::optional<StreamedCodes> StreamFileCodes(const std::string& path,
                                             const StreamSettings& settings,
                                             const StopToken& stop = {});

} // namespace waveform
