#pragma once
// The command line's words for generated channels: one channel per ';', for
// example "sine 50Hz 4Vpp +5V; square 10Hz 0V..5V duty 25%; dc 2.5V".
#include "waveform/Waveshape.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

inline constexpr std::size_t kMaxGeneratedChannels = 16;

// A word that could not be read; what() is "channel 2: cannot read '10Hx':
// expected ...".
class WordError : public std::runtime_error {
public:
    WordError(std::size_t channel, std::string word, const std::string& expected);
    std::size_t channel() const { return channel_; } // from 1
    const std::string& word() const { return word_; }

private:
    std::size_t channel_;
    std::string word_;
};

// The channels, 1 to 16. Throws WordError.
std::vector<Waveshape> ParseChannels(std::string_view words);

// One channel's words (no ';'); `channel` (from 1) names it in errors.
Waveshape ParseChannel(std::string_view words, std::size_t channel);

} // namespace waveform
