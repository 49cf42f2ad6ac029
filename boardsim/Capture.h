#pragma once
// The capture file: a '#' header line, then one line per scan played, its
// time on the board's clock and its codes in decimal, tab-separated.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace boardsim {

class Capture {
public:
    // Opens (truncates) path; on failure, error says why and nothing is captured.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // A write failed: the file was cut back to its last whole line and capturing stopped.
    bool Failed() const { return failed_; }

    // Scan times restart at 0.
    void StartStream();
    // Appends the scans of one block (codes.size() / channels of them) played at rateHz.
    void Write(std::span<const std::uint16_t> codes, std::uint32_t channels, double rateHz);
    // Writes what Write appended; false when it could not be written whole.
    bool Flush();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string path_;
    std::string pending_;
    long written_ = 0; // bytes of whole lines in the file
    bool failed_ = false;
    // Scan k plays at runStart_ + (k - runFirst_) / runRate_: exact even after millions of scans.
    std::uint64_t scan_ = 0;
    std::uint64_t runFirst_ = 0;
    double runStart_ = 0;
    double runRate_ = 0;
};

} // namespace boardsim
