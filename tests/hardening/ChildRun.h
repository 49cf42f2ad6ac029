#pragma once
// Child processes for the bad-file tests: pellorin-play on a file, and a piece
// of work run with the file permissions of the user nobody (uid/gid 65534).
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

// Runs work() on this thread with the file permissions of uid/gid 65534 (the
// thread's filesystem ids; other threads keep theirs) and returns what it
// returned, or nothing when the ids could not be changed. No fork: the window
// has threads of its own that a child would not have.
std::optional<std::string> RunAsNobody(const std::function<std::string()>& work);

} // namespace hardening
