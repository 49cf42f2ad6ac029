#include "python/OptionArgs.h"

#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace pellorin {
namespace {

// The command line's spelling of each option and the keyword that gives it;
// the longer spellings first, so "--rate file" is not read as "--rate".
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kNames{{
    {"--rate file", "time='rate'"},
    {"--resample HZ", "time"},
    {"--resample", "time"},
    {"--skip-lines", "skip_lines"},
    {"--columns", "columns"},
    {"--run", "run"},
    {"--channels", "channels"},
    {"--range", "range"},
    {"--rate", "rate"},
    {"--loops", "loops"},
    {"--seconds", "seconds"},
    {"--idle", "idle"},
    {"--forever", "forever"},
    {"--plot", "path"},
    {"--width", "width"},
    {"--height", "height"},
    {"--lanes", "lanes=True"},
    {"--overlaid", "lanes=False"},
    {"--show", "show"},
    {"--from", "from_row"},
    {"--to", "to_row"},
}};

std::string WithKeywords(std::string text) {
    for (const auto& [option, keyword] : kNames) {
        for (std::size_t at = text.find(option); at != std::string::npos;
             at = text.find(option, at + keyword.size())) {
            const std::size_t end = at + option.size();
            // "--run" inside "--runs" is not the option.
            if (end < text.size() &&
                (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-'))
                continue;
            text.replace(at, option.size(), keyword);
        }
    }
    for (std::size_t at = text.find("--once"); at != std::string::npos; at = text.find("--once"))
        text.replace(at, 6, "once");
    return text;
}

} // namespace

cli::Options ParseOptions(const std::string& file, const std::vector<std::string>& args) {
    // After "--", a file whose name starts with '-' is still the file.
    std::vector<std::string_view> views(args.begin(), args.end());
    views.push_back("--");
    views.push_back(file);
    cli::ParseResult parsed = cli::ParseArguments(views);
    if (!parsed.options) throw std::invalid_argument(WithKeywords(parsed.error));
    return std::move(*parsed.options);
}

std::string NumberText(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

} // namespace pellorin
