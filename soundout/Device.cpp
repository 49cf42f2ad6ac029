#include "soundout/Device.h"

#include "soundout/Status.h"
#include "waveform/BoardRange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace soundout {
namespace {

constexpr auto kChannels = static_cast<std::uint32_t>(board::kChannels);
constexpr auto kRanges = static_cast<std::uint32_t>(waveform::kRangeCount);
// A server whose clock stands still this long while a block waits counts as gone:
// a frozen server must not hang the program.
constexpr std::chrono::seconds kStalled{5};

Settings ReadEnvironment() {
    std::vector<std::string> messages;
    Settings settings = ReadSettings([](const char* name) { return std::getenv(name); }, messages);
    for (const auto& message : messages)
        std::fprintf(stderr, "%s\n", message.c_str());
    return settings;
}

// libjack prints its own lines for a server that is not running and the like;
// the library says what matters in lines of its own, starting "talvex-jack:".
void Quiet(const char*) {}

} // namespace

Device::Device() : settings_(ReadEnvironment()) {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
}

Device::~Device() {
    const std::lock_guard lock(mutex_);
    Drain();
    Detach();
    if (settings_.report)
        std::fprintf(stderr,
                     "talvex-jack: %llu scans played, %llu blocks, %llu underruns, longest gap "
                     "%g s, %llu samples clipped\n",
                     static_cast<unsigned long long>(scansBefore_),
                     static_cast<unsigned long long>(blocks_),
                     static_cast<unsigned long long>(underrunsBefore_), longestGapSeconds_,
                     static_cast<unsigned long long>(clipped_));
}

void Device::Detach() {
    if (!client_) return;
    const FrameSource& source = client_->Source();
    scansBefore_ += source.ScansPlayed();
    underrunsBefore_ += source.Underruns();
    longestGapSeconds_ = std::max(
        longestGapSeconds_, static_cast<double>(source.LongestGapFrames()) / client_->SampleRate());
    client_.reset();
    streaming_ = false;
}

void Device::Drain() {
    // A board plays out its buffer after the program's last block; a client
    // closed at once would cut it off. The queued scans last at most the
    // queue's depth in the slowest board rate's periods: a server that stops
    // meanwhile is not waited for.
    if (!client_) return;
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(JackClient::kQueueScans / 256.0) + kStalled;
    std::uint64_t periods = client_->Source().Periods();
    auto moved = std::chrono::steady_clock::now();
    while (client_->Queue().Size() > 0 && !client_->Gone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto now = std::chrono::steady_clock::now();
        if (const std::uint64_t seen = client_->Source().Periods(); seen != periods) {
            periods = seen;
            moved = now;
        } else if (now - moved > kStalled || now > until) {
            return;
        }
    }
    // The last scan still plays for its period once it has left the queue.
    std::this_thread::sleep_for(
        std::chrono::duration<double>(2.0 * client_->PeriodFrames() / client_->SampleRate()));
}

std::uint32_t Device::Attach() {
    if (client_ && client_->Gone()) Detach();
    if (client_) return status::kSuccess;
    settings_ = ReadEnvironment();
    std::string error;
    std::vector<std::string> messages;
    client_ = JackClient::Open(settings_, error, messages);
    for (const auto& message : messages)
        std::fprintf(stderr, "%s\n", message.c_str());
    if (!client_) {
        // Said once, not at every call of a program that keeps trying.
        if (!saidNoServer_) std::fprintf(stderr, "talvex-jack: %s\n", error.c_str());
        saidNoServer_ = true;
        return status::kDeviceNotConnected;
    }
    saidNoServer_ = false;
    streamStarts_ = true;
    return status::kSuccess;
}

std::uint32_t Device::Check(std::uint32_t device) {
    if (const std::uint32_t attached = Attach(); attached != 0) return attached;
    return device == 0 ? status::kSuccess : status::kBadDevice;
}

std::uint32_t Device::ReloadDeviceLinks() {
    const std::lock_guard lock(mutex_);
    // Without a server the links are reloaded all the same, to nothing.
    Attach();
    return status::kSuccess;
}

std::uint32_t Device::SetBoardRange(std::uint32_t device, std::uint32_t range) {
    const std::lock_guard lock(mutex_);
    std::uint32_t status = Check(device);
    if (status == 0 && range >= kRanges) status = status::kInvalidParameter;
    if (status != 0) return status;
    range_ = static_cast<int>(range);
    streamStarts_ = true;
    return status::kSuccess;
}

std::uint32_t Device::VendorWrite(std::uint32_t device, std::uint8_t request, std::uint16_t value,
                                  std::uint16_t index, std::uint32_t dataSize, const void* data) {
    const std::lock_guard lock(mutex_);
    std::uint32_t status = Check(device);
    if (status == 0) status = talvex::CheckVendorWrite(request, index, dataSize, data);
    if (status == 0 && index == 1) depthScans_ = talvex::ScansForDepthValue(value);
    return status;
}

std::uint32_t Device::OutputSetCount(std::uint32_t device, std::uint32_t count) {
    const std::lock_guard lock(mutex_);
    std::uint32_t status = Check(device);
    if (status == 0 && (count < 1 || count > kChannels)) status = status::kInvalidParameter;
    if (status != 0) return status;
    outputs_ = count;
    streamStarts_ = true;
    return status::kSuccess;
}

std::uint32_t Device::Depth(double rateHz) const {
    // The server takes a whole period at once: fewer than two periods' scans
    // would run dry at every period whatever the program does.
    const double periods = 2.0 * client_->PeriodFrames() * rateHz / client_->SampleRate();
    const auto least = static_cast<std::uint32_t>(std::ceil(periods)) + 1;
    return std::min<std::uint32_t>(std::max(depthScans_, least),
                                   static_cast<std::uint32_t>(JackClient::kQueueScans) - 1);
}

Scan Device::ToScan(std::span<const std::uint16_t> codes, double rateHz) {
    Scan scan;
    scan.rateHz = rateHz;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const double sample = waveform::CodeToVolts(codes[i], range_) / settings_.fullScaleVolts;
        if (sample > 1 || sample < -1) ++clipped_;
        scan.samples[i] = static_cast<float>(std::clamp(sample, -1.0, 1.0));
    }
    return scan;
}

std::uint32_t Device::Lost() {
    if (client_->Gone()) {
        Detach();
        return status::kDeviceRemoved;
    }
    for (std::uint32_t output = 0; output < outputs_; ++output)
        if ((connectedAtStart_ >> output & 1u) && !client_->Connected(static_cast<int>(output)))
            return status::kNotConnected;
    return status::kSuccess;
}

std::uint32_t Device::OutputProcess(std::uint32_t device, const double* clockHz,
                                    std::uint32_t numSamples, const std::uint16_t* samples) {
    const std::lock_guard lock(mutex_);
    // A server that went away mid-stream ends the stream; the next one reconnects.
    if (streaming_ && client_ && client_->Gone()) {
        Detach();
        return status::kDeviceRemoved;
    }
    std::uint32_t status = Check(device);
    if (status == 0) status = talvex::CheckBlock(clockHz, samples, numSamples, outputs_);
    if (status != 0) return status;
    const double rateHz = *clockHz;

    if (streamStarts_) {
        connectedAtStart_ = 0;
        for (std::uint32_t output = 0; output < outputs_; ++output)
            if (client_->Connected(static_cast<int>(output))) connectedAtStart_ |= 1u << output;
    } else if (const std::uint32_t lost = Lost(); lost != 0) {
        return lost;
    }
    const std::uint32_t depth = Depth(rateHz);
    client_->SetStartFill(depth);
    const auto wait = std::chrono::duration<double>(
        std::max(0.0005, client_->PeriodFrames() / client_->SampleRate() / 4));
    const std::span<const std::uint16_t> codes(samples, numSamples);
    for (std::size_t first = 0; first < codes.size(); first += outputs_) {
        Scan scan = ToScan(codes.subspan(first, outputs_), rateHz);
        scan.firstOfStream = streamStarts_;
        std::uint64_t periods = client_->Source().Periods();
        auto moved = std::chrono::steady_clock::now();
        while (client_->Queue().Size() >= depth) {
            if (const std::uint32_t lost = Lost(); lost != 0) return lost;
            std::this_thread::sleep_for(wait);
            const auto now = std::chrono::steady_clock::now();
            if (const std::uint64_t seen = client_->Source().Periods(); seen != periods) {
                periods = seen;
                moved = now;
            } else if (now - moved > kStalled) {
                Detach();
                return status::kDeviceRemoved;
            }
        }
        client_->Queue().Push(scan);
        streamStarts_ = false;
        streaming_ = true;
    }
    ++blocks_;
    return status::kSuccess;
}

} // namespace soundout

talvex::BoardCalls& talvex::TheBoard() {
    static soundout::Device device;
    return device;
}

namespace {
// Reads the environment when the library loads, so that its messages come at start-up.
[[maybe_unused]] const bool kLoaded = (talvex::TheBoard(), true);
} // namespace
