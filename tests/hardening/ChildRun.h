#pragma once
// Child processes for the bad-file tests: pellorin-play on a file, and a piece
// of work run as the unprivileged user nobody (uid/gid 65534).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hardening {

struct PlayRun {
    int exitCode = -1; // -1 when a signal ended it
    std::string out;
    std::string err;
};

// Runs $PELLORIN_BIN/pellorin-play with args; asNobody drops to uid/gid 65534 first.
// Output goes through files in outputDir. Gives nothing when the privileges
// could not be dropped or nobody cannot run the program where it lies.
std::optional<PlayRun> RunPlay(const std::vector<std::string>& args, const std::string& outputDir,
                               bool asNobody = false);

// Forks, drops to uid/gid 65534 and returns what work() returned there, or
// nothing when the privileges could not be dropped. The child never returns
// into the test: it leaves through _exit.
std::optional<std::string> RunAsNobody(const std::function<std::string()>& work);

} // namespace hardening
