#include "boardsim/Capture.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace boardsim {
namespace {
constexpr std::size_t kFlushBytes = 1 << 20;
constexpr const char* kHeader = "# time_s\tcodes of the output channels in order, 0 to 65535\n";
} // namespace

bool Capture::Open(const std::string& path, std::string& error) {
    Close();
    file_.reset(std::fopen(path.c_str(), "w"));
    if (!file_) {
        error = std::strerror(errno);
        return false;
    }
    path_ = path;
    pending_ = kHeader;
    StartStream();
    return true;
}

void Capture::Close() {
    Flush();
    file_.reset();
    pending_.clear();
}

void Capture::StartStream() {
    scan_ = runFirst_ = 0;
    runStart_ = runRate_ = 0;
}

void Capture::Write(std::span<const std::uint16_t> codes, std::uint32_t channels, double rateHz) {
    if (!file_ || channels == 0) return;
    if (rateHz != runRate_) {
        if (runRate_ > 0) runStart_ += static_cast<double>(scan_ - runFirst_) / runRate_;
        runFirst_ = scan_;
        runRate_ = rateHz;
    }
    char number[32];
    for (std::size_t at = 0; at + channels <= codes.size(); at += channels, ++scan_) {
        const double time = runStart_ + static_cast<double>(scan_ - runFirst_) / runRate_;
        pending_.append(number, std::to_chars(number, number + sizeof number, time).ptr);
        for (std::uint32_t channel = 0; channel < channels; ++channel) {
            pending_.push_back('\t');
            pending_.append(number,
                            std::to_chars(number, number + sizeof number, codes[at + channel]).ptr);
        }
        pending_.push_back('\n');
    }
    if (pending_.size() >= kFlushBytes) Flush();
}

void Capture::Flush() {
    if (!file_ || pending_.empty()) return;
    const bool written =
        std::fwrite(pending_.data(), 1, pending_.size(), file_.get()) == pending_.size() &&
        std::fflush(file_.get()) == 0;
    pending_.clear();
    if (!written) {
        std::fprintf(stderr,
                     "talvex-sim: capture file '%s' could not be written (%s); capture stopped\n",
                     path_.c_str(), std::strerror(errno));
        file_.reset();
    }
}

} // namespace boardsim
