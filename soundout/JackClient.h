#pragma once
// The connection to the JACK server: a client with kOutputs output ports
// (out_1 ...), the queue of scans and the process callback that plays it.
// The callback is the queue's only consumer; the server's shutdown is a flag
// the board reads.
#include "soundout/FrameSource.h"
#include "soundout/Scan.h"
#include "soundout/ScanRing.h"
#include "soundout/Settings.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace soundout {

class JackClient {
public:
    // The queue's room: the deepest buffer a depth request can ask for.
    static constexpr std::size_t kQueueScans = 65536;

    // Opens the client (never starting a server), registers the ports,
    // activates it and connects the ports as settings say. Null with the
    // reason in error when no server answers; messages gets connections that failed.
    static std::unique_ptr<JackClient> Open(const Settings& settings, std::string& error,
                                            std::vector<std::string>& messages);
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    ScanRing<Scan>& Queue() { return queue_; }
    const FrameSource& Source() const { return source_; }
    double SampleRate() const { return sampleRate_; }
    std::uint32_t PeriodFrames() const;
    // The server shut this client down (it stopped, or threw the client out).
    bool Gone() const { return gone_.load(std::memory_order_acquire); }
    bool Connected(int output) const;
    // Scans a stream's first scan waits for before it plays.
    void SetStartFill(std::uint32_t scans) { startFill_.store(scans, std::memory_order_relaxed); }

private:
    JackClient(jack_client_t* client, ClockMode mode);
    static int Process(jack_nframes_t frames, void* self);
    static void Shutdown(jack_status_t code, const char* reason, void* self);
    void Connect(const Settings& settings, std::vector<std::string>& messages);

    jack_client_t* client_;
    std::array<jack_port_t*, kOutputs> ports_{};
    double sampleRate_;
    ScanRing<Scan> queue_{kQueueScans};
    FrameSource source_;
    std::atomic<std::uint32_t> startFill_{1};
    std::atomic<bool> gone_{false};
};

} // namespace soundout
