#pragma once
// SIGINT and SIGTERM end a stream after the current block; a second SIGINT
// ends the program at once.

namespace cli {

void InstallStopHandlers();

// 0 until SIGINT or SIGTERM arrives, then that signal's number.
int StopSignal();

} // namespace cli
