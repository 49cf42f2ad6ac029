/*
 * Writes the board's played scans to a text file. Open truncates the file and seeds the pending
 * text with the header, Write turns each block into timestamped lines, and Flush sends the pending
 * text in one unbuffered write. Scan times come from a run anchor that moves only when the rate
 * changes, so a block's times carry on from the previous block. When a write fails, the file is
 * truncated back to the bytes of whole lines already written, and capture stays stopped until the
 * next Open.
 */
#include "boardsim/Capture.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>

namespace boardsim {
namespace {
// Write flushes once the pending text reaches 1 MiB, so memory stays bounded without a write for
// every block.
constexpr std::size_t kFlushBytes = 1 << 20;
constexpr const char* kHeader = "# time_s\tcodes of the output channels in order, 0 to 65535\n";
} // namespace

bool Capture::Open(const std::string& path, std::string& error) {
    // Any text still pending for an earlier file is written to that file before the new one
    // replaces it.
    Close();
    file_.reset(std::fopen(path.c_str(), "w"));
    if (!file_) {
        error = std::strerror(errno);
        return false;
    }
    // Unbuffered: the lines are gathered in pending_, and a failed write leaves
    // nothing behind for fclose to try again after the file was cut back.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    path_ = path;
    pending_ = kHeader;
    written_ = 0;
    failed_ = false;
    StartStream();
    return true;
}

void Capture::Close() {
    Flush();
    file_.reset();
    pending_.clear();
    failed_ = false;
}

void Capture::StartStream() {
    scan_ = runFirst_ = 0;
    runStart_ = runRate_ = 0;
}

void Capture::Write(std::span<const std::uint16_t> codes, std::uint32_t channels, double rateHz) {
    if (!file_ || channels == 0) return;
    // A new rate starts a new run, and runStart_ moves on by the time the old run's scans took:
    // 1000 scans at 500 Hz add 2 s, so the first scan at the new rate is stamped runStart_ + 2.
    if (rateHz != runRate_) {
        if (runRate_ > 0) runStart_ += static_cast<double>(scan_ - runFirst_) / runRate_;
        runFirst_ = scan_;
        runRate_ = rateHz;
    }
    char number[32];
    // Only whole scans become lines; trailing codes fewer than channels are left out.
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

bool Capture::Flush() {
    // With nothing to write, the result says whether capture is still working, not whether this
    // call wrote anything.
    if (!file_ || pending_.empty()) return !failed_;
    const bool written =
        std::fwrite(pending_.data(), 1, pending_.size(), file_.get()) == pending_.size() &&
        std::fflush(file_.get()) == 0;
    // errno is kept here because ftruncate and fprintf below may change it before it is reported.
    const int error = errno;
    if (written) {
        written_ += static_cast<long>(pending_.size());
        pending_.clear();
        return true;
    }
    pending_.clear();
    // No half line is left behind: a reader sees whole scans only.
    const int fd = ::fileno(file_.get());
    // An EINVAL from ftruncate, as on a descriptor that is not a regular file, is treated as
    // nothing to cut back.
    const bool cut = fd >= 0 && (::ftruncate(fd, written_) == 0 || errno == EINVAL);
    std::fprintf(stderr,
                 "talvex-sim: capture file '%s' could not be written (%s); %scapture stopped\n",
                 path_.c_str(), std::strerror(error), cut ? "" : "its last line may be cut; ");
    file_.reset();
    failed_ = true;
    return false;
}

} // namespace boardsim
