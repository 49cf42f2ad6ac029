#pragma once
// A JACK server of the tests' own (jackd, dummy backend, 48 kHz, period 256)
// under a name no other run uses, and a client that records what reaches its
// input ports. A test that cannot start the server fails: there is no skip.
#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace soundtest {

inline constexpr int kInputs = 16;
inline constexpr double kServerRate = 48000;

// The ports of the server, one name a line; nothing when it does not answer.
std::optional<std::string> ListPorts(const std::string& server);

class JackServer {
public:
    // Starts jackd and waits until a client can connect; check Running().
    JackServer();
    ~JackServer(); // stops the server if it still runs
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool Running() const { return running_; }
    const std::string& Name() const { return name_; }
    const std::string& Why() const { return why_; }
    void Kill(); // SIGKILL, as a crash would end it

private:
    void Start();
    void Stop();

    std::string name_;
    std::string why_;
    pid_t pid_ = -1;
    bool running_ = false;
    bool killed_ = false;
};

// A client with kInputs input ports (in_1 ...) that keeps every frame it gets.
class Recorder {
public:
    explicit Recorder(const std::string& server, std::size_t capacityFrames = 48000 * 20);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool Open() const { return client_ != nullptr; }
    // "recorder:in_1,recorder:in_2,..." for TALVEX_JACK_PORTS.
    std::string PortList() const;
    std::string PortName(int input) const;
    std::size_t Frames() const { return frames_.load(std::memory_order_acquire); }
    float Sample(int input, std::size_t frame) const {
        return samples_[static_cast<std::size_t>(input)][frame];
    }
    // Waits (up to timeoutMs) until at least frames have been recorded.
    bool WaitForFrames(std::size_t frames, int timeoutMs) const;
    jack_client_t* Client() const { return client_; }

private:
    static int Process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, kInputs> ports_{};
    std::array<std::vector<float>, kInputs> samples_;
    std::atomic<std::size_t> frames_{0};
};

} // namespace soundtest
