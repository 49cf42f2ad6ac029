#pragma once
// What a Play sends of a table, in rows and in words: without Repeat one
// block from the first row, with Repeat every row in a loop; and, once a Play
// has ended, what it sent.
#include "board/PlayerEvents.h"

#include <cstddef>
#include <optional>
#include <string>

struct TPlaySends {
    std::optional<std::size_t> sentRows; // the first rows sent; none: every row
    std::string text;                    // UTF-8; empty for an empty table
};

TPlaySends WhatPlaySends(std::size_t rows, bool repeat);

// What went out in a Play that started as `start` and ended with `result`:
// "Last Play sent rows 1-20 of 1,000: 20 scans, 0.02 passes, at 1000 Hz, 0-10V".
std::string SentText(const board::PlayStarted& start, const board::PlayResult& result);
