#include "waveform/ByteScan.h"
#include "waveform/FileText.h"
#include "waveform/LineCut.h"
#include "waveform/LoadError.h"
#include "waveform/TextRoutines.h"

namespace waveform {

std::shared_ptr<const FileText> ReadFileText(const std::string& path) {
    std::string text = FileToString(path);
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    // A file without any tab is comma-separated. Replaced in place: the text
    // of a large table must not exist twice.
    if (NextCharPos('\t', text, 1) == 0)
        detail::ReplaceByteInPlace(text.data(), text.size(), ',', '\t');
    auto lines = std::make_shared<const FileText>(detail::CutLinesBeforeNul(std::move(text)));
    if (lines->lineCount() == 0) throw LoadError("holds no lines");
    return lines;
}

} // namespace waveform
