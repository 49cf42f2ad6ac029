#pragma once
// Everything pellorin-play shows on a terminal (a table's name, a cell, an
// argument, its own texts) is escaped here: no byte of it can move the
// cursor, retitle or reprogram the terminal.
#include <string>
#include <string_view>

namespace cli {

// C0 controls, DEL, the C1 controls (U+0080 to U+009F) and every byte that is
// not part of a valid UTF-8 sequence become "\x1b" (C1 as "\xc2\x9b"); valid
// UTF-8 ('±', 'µ') is kept. Text without such bytes is unchanged, so escaping
// twice changes nothing more.
std::string TerminalSafe(std::string_view text);

// TerminalSafe(text) and the newline that ends the line.
std::string TerminalLine(std::string_view text);

} // namespace cli
