/*
 * Builds the status-line texts and the warning title/text pairs a Play shows, adding what a status
 * means, on its own line, whenever StatusSentence knows it.
 */
#include "board/PlayTexts.h"

#include "board/StatusMeaning.h"

#include <charconv>
#include <string_view>

namespace board {
namespace {

std::string StatusText(std::uint32_t status) {
    return std::to_string(status);
}

// The box's first line, and what the status means on a line of its own where known.
std::string WithMeaning(std::string firstLine, std::uint32_t status) {
    const std::string sentence = StatusSentence(status);
    // An empty sentence means the status has no known meaning, so the first line stands alone.
    return sentence.empty() ? firstLine : firstLine + "\n" + sentence;
}

} // namespace

std::string ParsingText() {
    return "Parsing file\u2026";
}

// Seconds are rows divided by the rate: for example, 12000 rows at 8192 Hz give 1.46484375, and
// with ',' as the separator the text reads "Playing 1,46484375-sec file…".
std::string PlayingText(std::size_t rows, double sampleHz, char decimalSeparator) {
    const double seconds = static_cast<double>(rows) / sampleHz;
    char digits[64];
    // to_chars ignores the C locale, so the separator is exactly the one given.
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::general, 15);
    // If to_chars reports an error, "?" is shown instead of a partial number.
    std::string number = ec == std::errc() ? std::string(digits, end) : std::string("?");
    for (char& c : number)
        if (c == '.') c = decimalSeparator;
    return "Playing " + number + "-sec file\u2026";
}

Warning RangeWarning(std::uint32_t status) {
    return {"DACSetBoardRange Error " + StatusText(status),
            WithMeaning("Error " + StatusText(status) + " setting board range.", status)};
}

// `call` is compared and copied as a C string, so it must not be null.
Warning SetupWarning(const char* call, std::uint32_t status) {
    struct Doing {
        std::string_view call;
        const char* text;
    };
    static constexpr Doing kDoing[] = {
        {"TALVEX_ReloadDeviceLinks", "reloading the device links"},
        {"GenericVendorWrite", "configuring the output channels"},
        {"DACOutputSetCount", "setting the output channel count"},
    };
    // A call that is not in the table keeps the generic "calling NAME" wording.
    std::string doing = "calling " + std::string(call);
    for (const Doing& d : kDoing)
        if (d.call == call) doing = d.text;
    return {std::string(call) + " Error " + StatusText(status),
            WithMeaning("Error " + StatusText(status) + " " + doing + ".", status)};
}

std::string BlockCaption(std::uint32_t status) {
    return StatusText(status) + " error on DACOutputProcess";
}

Warning BlockWarning(std::uint32_t status) {
    return {"DACOutputProcess Error " + StatusText(status),
            WithMeaning("Error " + StatusText(status) + " launching DAC output process.", status)};
}

} // namespace board
