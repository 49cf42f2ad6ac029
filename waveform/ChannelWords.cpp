/*
 * Turns command-line words into Waveshape values, one per ';'-separated channel. ParseChannels
 * splits the words at each ';' and numbers the parts from 1. Each part goes to a ChannelReader:
 * its first word names the shape, and the other words are read one at a time, each tried against a
 * fixed order of forms. finish then checks the combination and sets the low and high levels. For
 * "expr", the whole rest of the part is a formula instead, and every refusal throws WordError with
 * the channel, the word and what was expected.
 */
#include "waveform/ChannelWords.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace waveform {

WordError::WordError(std::size_t channel, std::string word, const std::string& expected)
    : std::runtime_error("channel " + std::to_string(channel) + ": cannot read '" + word +
                         "': expected " + expected),
      channel_(channel), word_(std::move(word)) {}

namespace {

constexpr const char* kShapes = "a shape: sine, square, triangle, sawtooth, dc, pulse, noise, "
                                "sweep, logsweep or expr";
constexpr const char* kWords =
    "a frequency (50Hz, 1.5kHz), levels (0V..5V), an amplitude (4Vpp), an offset (+5V), a "
    "phase (90deg), 'duty 25%', 'width 2ms', 'seed 7', 'rising' or 'falling'";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Skips leading spaces and leaves `rest` at the space after the word. An empty result means no
// words are left, which ends read's loop.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !IsSpace(rest[end]))
        ++end;
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A finite number, with an optional '+', and nothing else.
std::optional<double> Number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number followed by one of the units, scaled by the unit's factor.
struct Unit {
    std::string_view suffix;
    double factor;
};
template <std::size_t N>
std::optional<double> WithUnit(std::string_view word, const Unit (&units)[N]) {
    // Units are tried in array order, and the first suffix whose rest reads as a number wins:
    // "2ms" gives 2 * 1e-3 = 0.002.
    for (const Unit& u : units)
        if (EndsWith(word, u.suffix))
            if (auto n = Number(word.substr(0, word.size() - u.suffix.size())))
                return *n * u.factor;
    return std::nullopt;
}

constexpr Unit kHertz[] = {{"kHz", 1e3}, {"Hz", 1}};
constexpr Unit kVolts[] = {{"mV", 1e-3}, {"V", 1}};
constexpr Unit kPeakToPeak[] = {{"mVpp", 1e-3}, {"Vpp", 1}};
constexpr Unit kDegrees[] = {{"deg", 1}, {"\u00b0", 1}};
constexpr Unit kSeconds[] = {{"ms", 1e-3}, {"us", 1e-6}, {"s", 1}};

// Splits at the first "..": "10Hz..1kHz" gives 10 and 1000, and both halves must read.
std::optional<std::pair<double, double>> Pair(std::string_view word, auto&& one) {
    const std::size_t dots = word.find("..");
    if (dots == std::string_view::npos) return std::nullopt;
    const auto a = one(word.substr(0, dots));
    const auto b = one(word.substr(dots + 2));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

class ChannelReader {
public:
    ChannelReader(std::string_view words, std::size_t channel) : rest_(words), channel_(channel) {}

    Waveshape read() {
        const std::string_view shapeWord = NextWord(rest_);
        const auto shape = ShapeFromName(shapeWord);
        if (!shape) fail(shapeWord, kShapes);
        w_.shape = *shape;
        // A formula takes everything after the shape, so finish's checks never run for it.
        if (w_.shape == Shape::Formula) return formula(shapeWord);
        while (true) {
            const std::string_view word = NextWord(rest_);
            if (word.empty()) break;
            this->word(word);
        }
        finish(shapeWord);
        return w_;
    }

private:
    [[noreturn]] void fail(std::string_view word, const std::string& expected) const {
        throw WordError(channel_, std::string(word), expected);
    }

    Waveshape formula(std::string_view shapeWord) {
        const std::string_view text = Trim(rest_);
        if (text.empty()) fail(shapeWord, "a formula of t after it (expr 2.5 + 2*sin(2*pi*50*t))");
        try {
            w_.formula = Expression::Parse(text);
        } catch (const ExpressionError& e) {
            // A nonzero position() is taken as one past the index of the failing byte. The quoted
            // word runs from there to the next space, or is the whole formula when the position
            // lies past its end.
            const std::size_t at = e.position() ? e.position() - 1 : 0;
            std::size_t end = at;
            while (end < text.size() && !IsSpace(text[end]))
                ++end;
            const std::string_view word = at < text.size() ? text.substr(at, end - at) : text;
            fail(word, "a formula of t: " + std::string(e.what()));
        }
        return w_;
    }

    // The order of the tests below decides what a word is. Levels exclude an amplitude or offset
    // in either order. A repeated frequency, offset, amplitude or phase replaces the earlier one,
    // so "50Hz 60Hz" gives 60 Hz.
    void word(std::string_view word) {
        if (word == "rising" || word == "falling") {
            if (w_.shape != Shape::Sawtooth)
                fail(word, "'rising' or 'falling' only for a sawtooth");
            w_.falling = word == "falling";
            return;
        }
        // These three take the next word as their value; when none is left, that word is empty and
        // the helper refuses it.
        if (word == "duty") return duty(NextWord(rest_));
        if (word == "width") return width(NextWord(rest_));
        if (word == "seed") return seed(NextWord(rest_));
        if (auto pp = WithUnit(word, kPeakToPeak)) {
            if (levels_) fail(word, "no amplitude after levels (the levels set it)");
            amplitude_ = *pp;
            return;
        }
        if (auto f = WithUnit(word, kHertz)) {
            if (*f <= 0) fail(word, "a frequency above 0 Hz");
            w_.frequency = *f;
            hasFrequency_ = true;
            return;
        }
        if (auto sweep = Pair(word, [](std::string_view s) { return WithUnit(s, kHertz); })) {
            if (sweep->first <= 0 || sweep->second <= 0)
                fail(word, "a sweep between frequencies above 0 Hz");
            w_.frequency = sweep->first;
            w_.endFrequency = sweep->second;
            hasSweep_ = true;
            return;
        }
        if (auto levels = Pair(word, [](std::string_view s) { return WithUnit(s, kVolts); })) {
            if (amplitude_ || offset_) fail(word, "no levels after an amplitude or offset");
            levels_ = *levels;
            return;
        }
        if (auto v = WithUnit(word, kVolts)) {
            if (levels_) fail(word, "no offset after levels (the levels set it)");
            offset_ = *v;
            return;
        }
        if (auto degrees = WithUnit(word, kDegrees)) {
            w_.phaseDegrees = *degrees;
            return;
        }
        fail(word, kWords);
    }

    void duty(std::string_view word) {
        const auto percent =
            EndsWith(word, "%") ? Number(word.substr(0, word.size() - 1)) : std::nullopt;
        // The shape is checked before the value, so a wrong shape is reported on 'duty' itself.
        // "duty 25%" gives 0.25, and both 0% and 100% are allowed.
        if (w_.shape != Shape::Square) fail("duty", "'duty' only for a square");
        if (!percent || *percent < 0 || *percent > 100)
            fail(word, "a duty of 0% to 100% after 'duty'");
        w_.duty = *percent / 100;
    }
    void width(std::string_view word) {
        const auto seconds = WithUnit(word, kSeconds);
        if (w_.shape != Shape::Pulse) fail("width", "'width' only for a pulse");
        if (!seconds || *seconds <= 0) fail(word, "a width above 0 s after 'width' (2ms)");
        width_ = *seconds;
    }
    void seed(std::string_view word) {
        if (w_.shape != Shape::Noise) fail("seed", "'seed' only for noise");
        std::uint64_t value = 0;
        // Reading into an unsigned 64-bit integer refuses a sign and any larger value.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (word.empty() || ec != std::errc() || end != word.data() + word.size())
            fail(word, "a whole number after 'seed'");
        w_.seed = value;
    }

    void finish(std::string_view shapeWord) {
        // Sweep and logsweep need a ".." pair, and no other shape takes one. Dc and noise refuse a
        // frequency; every other shape but the sweeps needs one.
        const bool sweep = w_.shape == Shape::Sweep || w_.shape == Shape::LogSweep;
        if (sweep && !hasSweep_) fail(shapeWord, "a sweep's frequencies after it (10Hz..1kHz)");
        if (!sweep && hasSweep_) fail(shapeWord, "one frequency (50Hz); only a sweep takes two");
        const bool needsFrequency = !sweep && w_.shape != Shape::Dc && w_.shape != Shape::Noise;
        if (needsFrequency && !hasFrequency_) fail(shapeWord, "a frequency after it (50Hz)");
        if ((w_.shape == Shape::Dc || w_.shape == Shape::Noise) && hasFrequency_)
            fail(shapeWord, "no frequency: " + std::string(ShapeName(w_.shape)) + " has none");
        if (w_.shape == Shape::Dc) {
            if (amplitude_) fail(shapeWord, "a level (2.5V), not an amplitude");
            // A dc level is the second of its levels, else the offset, else 0: "dc 2.5V" and "dc
            // 0V..2.5V" both give 2.5.
            const double level = levels_ ? levels_->second : offset_.value_or(0);
            w_.low = w_.high = level;
            return;
        }
        if (levels_) {
            w_.low = levels_->first;
            w_.high = levels_->second;
        } else {
            // Without levels, the amplitude (default 2) is centred on the offset (default 0).
            // "4Vpp +5V" gives 3 to 7; no such words give -1 to 1.
            const double a = amplitude_.value_or(2);
            const double o = offset_.value_or(0);
            w_.low = o - a / 2;
            w_.high = o + a / 2;
        }
        if (w_.shape == Shape::Pulse) {
            // The default width is a tenth of the period: 2 ms at 50 Hz. The frequency is above 0
            // here, since a pulse needs one. A width of 25ms at 50Hz gives 1.25 and fails.
            w_.width = width_.value_or(0.1 / w_.frequency);
            if (w_.width * w_.frequency > 1) fail("width", "a width no longer than the period");
        }
    }

    std::string_view rest_;
    std::size_t channel_;
    Waveshape w_;
    // Whether a single frequency or a sweep pair was given; finish checks these against the shape.
    bool hasFrequency_ = false;
    bool hasSweep_ = false;
    std::optional<double> amplitude_;
    std::optional<double> offset_;
    std::optional<std::pair<double, double>> levels_;
    std::optional<double> width_;
};

} // namespace

Waveshape ParseChannel(std::string_view words, std::size_t channel) {
    return ChannelReader(words, channel).read();
}

std::vector<Waveshape> ParseChannels(std::string_view words) {
    std::vector<Waveshape> channels;
    std::size_t channel = 1;
    while (true) {
        const std::size_t semicolon = words.find(';');
        const std::string_view part = words.substr(0, semicolon);
        const bool last = semicolon == std::string_view::npos;
        // A ';' after the last channel is no channel of its own.
        if (!(last && Trim(part).empty() && !channels.empty())) {
            // The 17th part throws before it is read.
            if (channel > kMaxGeneratedChannels)
                throw WordError(channel, std::string(Trim(part)), "at most 16 channels");
            if (Trim(part).empty()) throw WordError(channel, "", kShapes);
            channels.push_back(ParseChannel(part, channel));
        }
        if (last) break;
        words.remove_prefix(semicolon + 1);
        ++channel;
    }
    return channels;
}

} // namespace waveform
