#pragma once
// Text from a table (its name, a cell) on a terminal: control characters are
// shown escaped, so no cell can move the cursor, retitle or reprogram the
// terminal.
#include <string>
#include <string_view>

namespace cli {

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, and such bytes
// outside a valid UTF-8 sequence) become "\x1b" (C1 as "\xc2\x9b"); every other
// byte, valid UTF-8 included, is kept. Text without controls is unchanged, so
// escaping twice changes nothing more.
std::string TerminalSafe(std::string_view text);

} // namespace cli
