#pragma once
// Shared by the simulated-board tests: a fixture that starts every test from
// a fresh board, an environment variable set for one scope, and file reading.
#include "boardsim/SimControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace boardsim::test {

// Sets (or unsets, with nullopt) a variable and puts the old value back on exit.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Every test starts on a fresh board that never waits, whatever the environment.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        SetLogCalls(true);
        SetSpeed(0);
    }
    void TearDown() override { Reset(); }
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "talvex-sim-" + std::to_string(::getpid()) + "-" + name;
}

} // namespace boardsim::test
