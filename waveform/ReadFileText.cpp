#include "waveform/CellRule.h"
#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/TextRoutines.h"

namespace waveform {

std::shared_ptr<const FileText> ReadFileText(const std::string& path) {
    return MakeFileText(FileToString(path));
}

std::shared_ptr<const FileText> MakeFileText(std::string text) {
    // A file without any tab is comma-separated, or semicolon-separated with
    // decimal commas.
    detail::ApplyCellRule(text);
    auto lines = std::make_shared<const FileText>(CutLines(std::move(text)));
    if (lines->lineCount() == 0) throw LoadError("holds no lines");
    return lines;
}

} // namespace waveform
