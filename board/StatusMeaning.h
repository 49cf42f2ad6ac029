#pragma once
// What a board status means, where it is known: one table for the window's
// boxes and pellorin-play. The statuses are Windows error numbers, as the
// board's library answers them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace board {

// "the board is not connected" for 1167; nothing for 0 and unknown statuses.
std::optional<std::string_view> StatusMeaning(std::uint32_t status);

// "The board is not connected (1167)." as a line of its own; empty when unknown.
std::string StatusSentence(std::uint32_t status);

} // namespace board
