#pragma once
// The board as the sound output plays it: one 16-channel board at device
// index 0 whose outputs are JACK ports. Checks every call as the board does,
// turns codes into samples (range, full-scale volts, clipping) and queues
// them for the process callback, waiting on the server's clock when the
// queue is full. All five calls come from the program's threads, never from
// the callback, so one mutex guards the state.
#include "board/BoardLimits.h"
#include "soundout/JackClient.h"
#include "soundout/Settings.h"
#include "talvex/BoardLibrary.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace soundout {

class Device : public talvex::BoardCalls {
public:
    Device();           // connects when a server answers; reads the environment
    ~Device() override; // lets the queue play out, prints the report if asked, disconnects
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::uint32_t ReloadDeviceLinks() override;
    std::uint32_t SetBoardRange(std::uint32_t device, std::uint32_t range) override;
    std::uint32_t VendorWrite(std::uint32_t device, std::uint8_t request, std::uint16_t value,
                              std::uint16_t index, std::uint32_t dataSize,
                              const void* data) override;
    std::uint32_t OutputSetCount(std::uint32_t device, std::uint32_t count) override;
    std::uint32_t OutputProcess(std::uint32_t device, const double* clockHz,
                                std::uint32_t numSamples, const std::uint16_t* samples) override;

private:
    // Connects when there is no client or the server dropped it; 0 or 1167.
    std::uint32_t Attach();
    // Waits until the queued scans have played (never on a server that stopped).
    void Drain();
    // Closes the client, keeping its counters for the report.
    void Detach();
    std::uint32_t Check(std::uint32_t device);
    // What ended the stream while it waits on the server: 0, 1617 or 2250.
    std::uint32_t Lost();
    Scan ToScan(std::span<const std::uint16_t> codes, double rateHz);
    std::uint32_t Depth(double rateHz) const;

    std::mutex mutex_;
    Settings settings_;
    std::unique_ptr<JackClient> client_;
    int range_ = 0;
    std::uint32_t outputs_ = 0;      // 0 until DACOutputSetCount
    std::uint32_t depthScans_ = 256; // request 199 index 1
    bool streamStarts_ = true;       // the next scan queued begins a stream
    bool streaming_ = false;
    bool saidNoServer_ = false;          // a stream has queued scans on the present client
    std::uint32_t connectedAtStart_ = 0; // outputs of the stream connected at its first block
    std::uint64_t blocks_ = 0;
    std::uint64_t clipped_ = 0;
    // Counters of clients already closed, so the report covers the whole run.
    std::uint64_t scansBefore_ = 0, underrunsBefore_ = 0;
    double longestGapSeconds_ = 0;
};

} // namespace soundout
