#pragma once
// The small text routines the loader is made of. Strings are 8-bit bytes.
#include "waveform/FileText.h"
#include "waveform/StopToken.h"
#include "waveform/WorkSplit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

// Reads the whole file as bytes. Throws LoadError with the reason (cannot be
// opened, is a directory or device, is too large for memory, read failed),
// or Stopped. A file that would not fit in the memory left (MemoryBudget.h),
// its line list counted, is refused before it is read.
std::string FileToString(const std::string& path, const StopToken& stop = {});

// A file's bytes as a load uses them, and whether its size changed while it
// was read (a file of size 0 when opened, like those in /proc, is read to its end).
struct FileBytes {
    std::string text;
    SizeChange change = SizeChange::None;
    std::uint64_t bytesRead = 0; // what the read got, before a shrunk file's cut
};
FileBytes ReadFileBytes(const std::string& path, const StopToken& stop = {},
                        const WorkSplit& split = {});

// What a load uses of the bytes read from a file that held sizeAtOpen bytes
// when it was opened; `more`: bytes follow them now. A file that shrank ends
// at its last line break (what follows is a line cut short), one that grew at
// the size it had.
FileBytes SettleFileBytes(std::string read, std::uint64_t sizeAtOpen, bool more);

// Reads everything an open descriptor gives until its end: standard input,
// which may be a pipe. Throws LoadError as FileToString does; the memory is
// counted as the text arrives.
std::string StreamToString(int fd, const StopToken& stop = {});

// 1-based position of the first `c` at or after the 1-based `start`; 0 when
// there is none or when start lies beyond the end.
std::size_t NextCharPos(char c, std::string_view text, std::size_t start);

// A copy of text with every `from` replaced by `to`.
std::string ReplaceChar(std::string_view text, char from, char to);

// The cells of text cut at every delimiter; an empty text gives one empty cell.
std::vector<std::string_view> SplitLine(std::string_view text, char delimiter);

} // namespace waveform
