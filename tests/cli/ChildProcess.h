#pragma once
// Runs pellorin-play as a child process with files for its output.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace clitest {

struct ChildResult {
    int exitCode = -1;  // -1 when ended by a signal
    int termSignal = 0; // the signal that ended it, else 0
    std::string out;
    std::string err;
};

// A temporary directory removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);

// The lines of a program's output, without their newlines.
std::vector<std::string> Lines(const std::string& text);

class Child {
public:
    // env entries "NAME=value" replace or add to this process's environment.
    // stderrPath, when given, receives standard error instead of a file of its own;
    // stdinPath, when given, is standard input instead of /dev/null;
    // stdoutPath, when given, receives standard output (out() is empty then).
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const std::filesystem::path& outputDir,
          const std::string& stderrPath = {}, const std::string& stdinPath = {},
          const std::string& stdoutPath = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void signal(int number) const;
    pid_t pid() const { return pid_; }
    std::string out() const { return ReadFile(outPath_); }
    // Waits up to timeout; kills the child and returns nothing when it runs on.
    std::optional<ChildResult> wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    std::filesystem::path outPath_, errPath_;
};

// The program under test: $PELLORIN_BIN/pellorin-play.
std::string PlayProgram();

ChildResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::filesystem::path& outputDir);

// As Run, with `input` written to the program's standard input through a pipe.
ChildResult RunWithInput(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::filesystem::path& outputDir, const std::string& input);

// As Run, with standard error on a pseudo terminal; err is what the terminal got.
ChildResult RunWithTerminalStderr(const std::vector<std::string>& args,
                                  const std::vector<std::string>& env,
                                  const std::filesystem::path& outputDir);

} // namespace clitest
