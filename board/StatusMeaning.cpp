/*
 * Maps a board status to a fixed English meaning by a binary search of a table sorted by status.
 * StatusSentence turns a meaning it finds into a capitalised sentence that ends with the status in
 * brackets.
 */
#include "board/StatusMeaning.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace board {
namespace {

// Sorted by status.
constexpr std::array<std::pair<std::uint32_t, std::string_view>, 12> kMeanings = {{
    {8, "the board's library ran out of memory"},
    {20, "no board at that device index"},
    {21, "the board is not ready for output"},
    {29, "the board could not write its output (a write fault)"},
    {31, "the board is not working"},
    {50, "the board does not support that request"},
    {87, "the board refused a setting as out of its range"},
    {998, "the board's library was handed no data where it needs some"},
    {1117, "the board failed to transfer data (an I/O error)"},
    {1167, "the board is not connected"},
    {1617, "the board went away during output (a sound output's JACK server stopped)"},
    {2250, "an output lost its connection during output (a sound output's port was "
           "disconnected)"},
}};

// The lower_bound below relies on this order, so an entry added out of order stops the build.
static_assert(std::is_sorted(kMeanings.begin(), kMeanings.end()), "kMeanings sorted by status");

} // namespace

std::optional<std::string_view> StatusMeaning(std::uint32_t status) {
    const auto at =
        std::lower_bound(kMeanings.begin(), kMeanings.end(), status,
                         [](const auto& entry, std::uint32_t s) { return entry.first < s; });
    // lower_bound gives the first entry not below the status, so an unknown status such as 30
    // lands on 31 and is refused by the equality check.
    if (at == kMeanings.end() || at->first != status) return std::nullopt;
    return at->second;
}

std::string StatusSentence(std::uint32_t status) {
    const auto meaning = StatusMeaning(status);
    if (!meaning) return {};
    std::string sentence(*meaning);
    // Only the first letter is raised, and toupper gets an unsigned char value as it requires. No
    // meaning in the table is empty, so sentence[0] always exists.
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence + " (" + std::to_string(status) + ").";
}

} // namespace board
