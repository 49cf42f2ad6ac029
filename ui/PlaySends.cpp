/*
 * Builds the sentences that describe what a Play sends. WhatPlaySends picks one of four cases from
 * the row count, Repeat and the block size, and returns a row count only when a table longer than
 * one block is cut short. SentText turns a finished Play's scan count into the rows reached, the
 * passes made, the rate and the settings, and appends the board's status when a block was refused.
 */
#include "ui/PlaySends.h"

#include "ui/PlotSource.h"

#include <algorithm>
#include <cstdio>

namespace {

// 1234567 as "1,234,567".
std::string Grouped(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Example: for "1234567" a comma goes before index 1 (6 digits left) and index 4 (3 digits
        // left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string General(double value, int digits) {
    char text[32];
    // %.*g takes the digit count as the precision: General(1000, 6) gives "1000" and General(0.02,
    // 3) gives "0.02".
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

} // namespace

TPlaySends WhatPlaySends(std::size_t rows, bool repeat) {
    if (rows == 0) return {};
    const std::size_t block = board::kBlockScans;
    if (repeat)
        return {std::nullopt,
                "Repeat plays rows 1-" + Grouped(rows) + " in a loop until it is cleared"};
    // A table shorter than one block still fills the whole block, so its rows wrap round from row
    // 1.
    if (rows < block)
        return {std::nullopt, "Play sends one block of " + std::to_string(block) +
                                  " scans: rows 1-" + Grouped(rows) + ", then from row 1 again"};
    if (rows == block) return {std::nullopt, "Play sends rows 1-20, every row"};
    // This is the only case that sends fewer rows than the table holds, so sentRows is the block
    // size.
    return {block, "Play sends rows 1-" + std::to_string(block) + "; Repeat plays every row"};
}

std::string SentText(const board::PlayStarted& start, const board::PlayResult& result) {
    const std::size_t rows = start.rows;
    if (rows == 0) return {};
    const auto scans = static_cast<std::size_t>(result.scans);
    // More scans than rows means the table was passed over more than once, and the rows named stop
    // at the table's length. Example: 2,500 scans of 1,000 rows gives "rows 1-1,000 of 1,000",
    // with 2.5 passes.
    const std::size_t last = std::min(scans, rows);
    const double passes = static_cast<double>(scans) / static_cast<double>(rows);
    std::string text = "Last Play sent ";
    text += last == 0 ? std::string("nothing") : "rows 1-" + Grouped(last) + " of " + Grouped(rows);
    text += ": " + Grouped(scans) + (scans == 1 ? " scan, " : " scans, ");
    text += General(passes, 3) + (passes == 1 ? " pass" : " passes");
    text += ", at " + General(start.rateHz, 6) + " Hz, " + SettingsText(start.settings);
    if (result.outcome == board::PlayOutcome::BlockFailed)
        text += "; the board refused a block (status " + std::to_string(result.status) + ")";
    return text;
}
