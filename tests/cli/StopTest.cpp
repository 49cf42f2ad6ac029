// SIGINT, SIGTERM and SIGHUP stop pellorin-play alike, while it loads, while
// it converts and while it streams: exit 128 + the signal, nothing of the table after the
// stop but the block in flight, and the --idle level sent after every ending.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using clitest::ChildResult;
using namespace std::chrono_literals;

constexpr const char* kIdleCode = "32768"; // 0 V on ±10V

class StopSignals : public testing::Test {
protected:
    std::string capturePath() const { return (dir_.path() / "capture.tsv").string(); }
    // The codes of the capture's scans (one channel), without its header and times.
    std::vector<std::string> captured() const {
        std::vector<std::string> codes;
        const std::string text = clitest::ReadFile(capturePath());
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            if (!line.empty() && line[0] != '#') codes.push_back(line.substr(line.find('\t') + 1));
            at = end + 1;
        }
        return codes;
    }
    static void waitFor(const std::function<bool()>& ready,
                        std::chrono::seconds atMost = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + atMost;
        while (!ready() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
    }
    static std::optional<ChildResult> stop(clitest::Child& child, const std::vector<int>& signals) {
        for (const int s : signals) {
            child.signal(s);
            std::this_thread::sleep_for(100ms);
        }
        return child.wait(20s);
    }
    clitest::TempDir dir_;
};

// A child of this process has its handlers for SIGINT, SIGTERM and SIGHUP in place.
bool ChildCatchesStopSignals() {
    const std::uint64_t wanted =
        (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1));
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string line;
        long parent = -1;
        std::uint64_t caught = 0;
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) == 0) parent = std::stol(line.substr(5));
            if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
        }
        if (parent == getpid() && (caught & wanted) == wanted) return true;
    }
    return false;
}

struct Signal {
    int number;
    const char* name;
};
const Signal kSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// A pipe that never delivers a byte: the load waits on it until the signal.
TEST_F(StopSignals, DuringALoadNothingOfTheTableIsSentButTheIdleLevel) {
    const std::string fifo = (dir_.path() / "input").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // Held open for writing, so the program's open does not wait and its read never ends.
    const int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    for (const Signal& s : kSignals) {
        SCOPED_TRACE(s.name);
        clitest::Child child(
            clitest::PlayProgram(),
            {"-", "--channels", "1", "--range", "+-10V", "--forever", "--idle", "0"},
            {"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=" + capturePath()}, dir_.path(), {}, fifo);
        waitFor(ChildCatchesStopSignals);
        std::this_thread::sleep_for(100ms);
        const auto result = stop(child, {s.number});
        ASSERT_TRUE(result) << "still loading 20 s after " << s.name;
        EXPECT_EQ(result->exitCode, 128 + s.number) << result->err;
        EXPECT_NE(result->err.find(std::string("stopped by ") + s.name), std::string::npos)
            << result->err;
        EXPECT_EQ(captured(), std::vector<std::string>(20, kIdleCode)) << "the idle block only";
    }
    close(writer);
}

// Read whole from standard input, then cut, cleaned and converted: a table
// whose cells take the long way through the number reader converts for a good
// part of a second. The warning about its last line comes right after the
// read, and the signal right after the warning.
TEST_F(StopSignals, AfterTheReadTheConversionStopsAndOnlyTheIdleLevelIsSent) {
    constexpr int kChannels = 8;
    std::string row;
    for (int c = 0; c < kChannels; ++c)
        row += c == 0 ? "1.25e-1" : "\t1.25e-1";
    std::string table;
    table.reserve(500'000 * (row.size() + 1));
    for (int r = 0; r < 500'000; ++r)
        table += row + "\n";
    table.pop_back(); // no newline at the end: the warning marks the read's end
    const std::string input = dir_.write("wave.tsv", table);
    const std::string errors = dir_.write("errors.txt", "");
    std::string idleScan = kIdleCode;
    for (int c = 1; c < kChannels; ++c)
        idleScan += std::string("\t") + kIdleCode;
    for (const Signal& s : kSignals) {
        SCOPED_TRACE(s.name);
        std::filesystem::remove(capturePath());
        std::filesystem::resize_file(errors, 0);
        clitest::Child child(
            clitest::PlayProgram(),
            {"-", "--channels", std::to_string(kChannels), "--range", "+-10V", "--idle", "0"},
            {"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=" + capturePath()}, dir_.path(), errors,
            input);
        waitFor([&] {
            return clitest::ReadFile(errors).find("without a newline") != std::string::npos;
        });
        const auto result = stop(child, {s.number});
        ASSERT_TRUE(result) << "still converting 20 s after " << s.name;
        const std::string err = clitest::ReadFile(errors);
        EXPECT_EQ(result->exitCode, 128 + s.number) << err;
        EXPECT_NE(err.find(std::string("stopped by ") + s.name + " before anything was played"),
                  std::string::npos)
            << err;
        EXPECT_EQ(captured(), std::vector<std::string>(20, idleScan)) << "the idle block only";
    }
}

// A reader that takes nothing until told: a named pipe of one page, filled
// before the program starts, so that the program's first write to it waits
// there, as it would on a terminal scrolled back or a stalled pager.
class StalledReader {
public:
    explicit StalledReader(const std::filesystem::path& path) : path_(path.string()) {
        if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error(std::strerror(errno));
        fd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK);
        if (fd_ < 0) throw std::runtime_error(std::strerror(errno));
        fcntl(fd_, F_SETPIPE_SZ, 4096);
        const std::string page(4096, '.');
        for (ssize_t n; (n = write(fd_, page.data(), page.size())) > 0;)
            filler_ += static_cast<std::size_t>(n);
    }
    ~StalledReader() { close(fd_); }
    StalledReader(const StalledReader&) = delete;
    StalledReader& operator=(const StalledReader&) = delete;

    const std::string& path() const { return path_; }
    // What the program wrote so far, the filler left out; frees the pipe.
    std::string drain() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            const auto skip = std::min(filler_, static_cast<std::size_t>(n));
            filler_ -= skip;
            text.append(buffer + skip, static_cast<std::size_t>(n) - skip);
        }
        return text;
    }

private:
    std::string path_;
    int fd_ = -1;
    std::size_t filler_ = 0;
};

// The program's main thread waits in a write to a full pipe. Where the kernel
// does not say, a moment's wait stands for it: the write cannot complete anyway.
bool WaitsOnPipe(pid_t pid) {
    std::string where;
    std::ifstream(std::filesystem::path("/proc") / std::to_string(pid) / "wchan") >> where;
    return where.ends_with("pipe_write"); // "anon_pipe_write" on newer kernels
}

// A signal that comes after the table is loaded and converted but before the
// first block (while the hint, the warnings or the summary wait on a slow
// reader) sends nothing of the table: only the idle level, exit 128 + n. A
// board that refuses the idle block then fails the run.
TEST_F(StopSignals, BetweenTheStagesBeforeTheFirstBlockOnlyTheIdleLevelIsSent) {
    std::string timed = "time\tvolts\n";
    for (int row = 0; row < 50; ++row)
        timed += std::to_string(row * 0.001) + "\t1\n";
    struct Stage {
        const char* name;
        std::string table;
        bool stalledOnStdout; // else on stderr
        Signal signal;
        const char* fault = nullptr;
    };
    const Stage stages[] = {
        {"the hint", timed, false, kSignals[0]},
        // 20 V clips on ±10V: a warning, and no hint for a table without a header.
        {"the warnings", "1\n20\n2\n", false, kSignals[1]},
        {"the summary, just before the Play", "1\n2\n1\n", true, kSignals[2]},
        {"the summary, and a board that refuses the idle block", "1\n2\n1\n", true, kSignals[0],
         "TALVEX_SIM_FAIL=DACOutputProcess=31"},
    };
    int made = 0;
    for (const Stage& stage : stages) {
        SCOPED_TRACE(std::string(stage.name) + ", " + stage.signal.name);
        std::filesystem::remove(capturePath());
        const std::string file = dir_.write("wave.tsv", stage.table);
        StalledReader reader(dir_.path() / ("stalled" + std::to_string(++made)));
        std::vector<std::string> env{"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=" + capturePath()};
        if (stage.fault) env.push_back(stage.fault);
        clitest::Child child(
            clitest::PlayProgram(),
            {file, "--channels", "1", "--range", "+-10V", "--forever", "--idle", "0"}, env,
            dir_.path(), stage.stalledOnStdout ? "" : reader.path(), {},
            stage.stalledOnStdout ? reader.path() : "");
        waitFor([&] { return WaitsOnPipe(child.pid()); }, 5s);
        child.signal(stage.signal.number);
        std::this_thread::sleep_for(100ms);
        std::string written = reader.drain();
        const auto result = child.wait(20s);
        ASSERT_TRUE(result) << "still running 20 s after " << stage.signal.name;
        written += reader.drain();
        const std::string err = stage.stalledOnStdout ? result->err : written;
        const std::string stopped =
            std::string("stopped by ") + stage.signal.name + " before anything was played";
        EXPECT_NE(err.find(stopped), std::string::npos) << err;
        if (stage.fault) {
            EXPECT_EQ(result->exitCode, 1) << err;
            EXPECT_NE(err.find(stopped + "; the --idle block was refused, board status 31 (the "
                                         "board is not working)"),
                      std::string::npos)
                << err;
            EXPECT_NE(err.find("DACOutputProcess Error 31: Error 31 launching DAC output process."),
                      std::string::npos)
                << err;
            EXPECT_EQ(captured(), std::vector<std::string>{}) << "the board took nothing";
        } else {
            EXPECT_EQ(result->exitCode, 128 + stage.signal.number) << err;
            EXPECT_EQ(captured(), std::vector<std::string>(20, kIdleCode)) << "the idle block only";
        }
    }
}

// A stream ends after its block in flight, then the idle block; a second
// signal ends at once and still sends it.
TEST_F(StopSignals, DuringAStreamTheIdleLevelFollowsTheLastBlock) {
    std::string table;
    for (int row = 1; row <= 37; ++row)
        table += std::to_string(row % 9 + 1) + "\n";
    const std::string file = dir_.write("wave.tsv", table);
    struct Case {
        Signal first;
        bool twice;
    };
    std::vector<Case> cases;
    for (const Signal& s : kSignals)
        cases.push_back({s, false});
    cases.push_back({kSignals[1], true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first.name) + (c.twice ? " twice" : ""));
        std::filesystem::remove(capturePath());
        clitest::Child child(clitest::PlayProgram(),
                             {file, "--channels", "1", "--range", "+-10V", "--forever", "--rate",
                              "8192", "--idle", "0"},
                             {"TALVEX_SIM_SPEED=1", "TALVEX_SIM_CAPTURE=" + capturePath()},
                             dir_.path());
        waitFor([&] { return captured().size() >= 100; });
        std::vector<int> signals{c.first.number};
        // The same signal again: two different ones pending at once are taken lowest first.
        if (c.twice) signals.push_back(c.first.number);
        const auto result = stop(child, signals);
        ASSERT_TRUE(result) << "still streaming 20 s after " << c.first.name;
        EXPECT_EQ(result->exitCode, 128 + c.first.number) << result->err;
        EXPECT_NE(result->err.find(std::string("stopped by ") + c.first.name), std::string::npos)
            << result->err;
        const std::vector<std::string> codes = captured();
        ASSERT_GE(codes.size(), 120u);
        EXPECT_EQ(codes.size() % 20, 0u) << "whole blocks only";
        for (std::size_t k = 0; k < codes.size(); ++k)
            ASSERT_EQ(codes[k] == kIdleCode, k >= codes.size() - 20) << "scan " << k;
    }
}

} // namespace
