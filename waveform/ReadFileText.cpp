#include "waveform/ByteScan.h"
#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/TextRoutines.h"

#include <cstring>

namespace waveform {

namespace {

// True when the text before its first NUL holds a tab. Searches for the
// first tab, then only the bytes before it for a NUL.
bool HasTab(const std::string& text) {
    const std::size_t tab = NextCharPos('\t', text, 1);
    return tab != 0 && std::memchr(text.data(), '\0', tab - 1) == nullptr;
}

} // namespace

std::shared_ptr<const FileText> ReadFileText(const std::string& path) {
    std::string text = FileToString(path);
    // A file without any tab is comma-separated. Replaced in place: the text
    // of a large table must not exist twice.
    if (!HasTab(text)) {
        if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
        detail::ReplaceByteInPlace(text.data(), text.size(), ',', '\t');
    }
    auto lines = std::make_shared<const FileText>(CutLines(std::move(text)));
    if (lines->lineCount() == 0) throw LoadError("holds no lines");
    return lines;
}

} // namespace waveform
