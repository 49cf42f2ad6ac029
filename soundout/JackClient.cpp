/*
 * Connects the sound output to a JACK server and plays the scan queue through its output ports.
 * Open makes the client without ever starting a server and registers one output port per output.
 * It then installs Process and Shutdown with the object itself as their argument, activates the
 * client, and only then connects the ports. Process runs on JACK's thread: it takes each port's
 * buffer for the period and lets the FrameSource render into them from the queue. Shutdown only
 * sets gone_, which Gone reads. The destructor closes the client, so callbacks stop before the
 * members they use are destroyed.
 */
#include "soundout/JackClient.h"

#include <algorithm>
#include <cerrno>

namespace soundout {
namespace {

// The system's playback ports in order, the default destination.
std::vector<std::string> PlaybackPorts(jack_client_t* client) {
    std::vector<std::string> names;
    // jack_get_ports returns a null-terminated array that the caller must release with jack_free,
    // so the names are copied out first.
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsInput | JackPortIsPhysical);
    // Null means no physical playback port exists; the empty list then makes Connect connect
    // nothing.
    if (!ports) return names;
    for (const char** port = ports; *port; ++port)
        names.emplace_back(*port);
    jack_free(static_cast<void*>(ports));
    return names;
}

} // namespace

std::unique_ptr<JackClient> JackClient::Open(const Settings& settings, std::string& error,
                                             std::vector<std::string>& messages) {
    jack_status_t status{};
    // JackServerName is set only when a name was given, because that option makes jack_client_open
    // read the extra server argument passed in the second call below.
    const auto options = static_cast<jack_options_t>(
        JackNoStartServer | (settings.server.empty() ? JackNullOption : JackServerName));
    jack_client_t* client =
        settings.server.empty()
            ? jack_client_open(settings.client.c_str(), options, &status)
            : jack_client_open(settings.client.c_str(), options, &status, settings.server.c_str());
    if (!client) {
        // For example, with no server called "x" the error reads "no JACK server named 'x' (JACK
        // status N)", where N is the status bits as an unsigned number.
        error = "no JACK server" +
                (settings.server.empty() ? std::string() : " named '" + settings.server + "'") +
                " (JACK status " + std::to_string(static_cast<unsigned>(status)) + ")";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<JackClient> self(new JackClient(client, settings.clock));
    for (int output = 0; output < kOutputs; ++output) {
        const std::string name = "out_" + std::to_string(output + 1);
        self->ports_[static_cast<std::size_t>(output)] =
            jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        // Returning here destroys self, whose destructor closes the client that was already
        // opened.
        if (!self->ports_[static_cast<std::size_t>(output)]) {
            error = "the JACK server refused port " + name;
            return nullptr;
        }
    }
    // Both callbacks receive the raw object pointer, so the object must outlive the client; the
    // destructor keeps that order.
    jack_set_process_callback(client, &JackClient::Process, self.get());
    jack_on_info_shutdown(client, &JackClient::Shutdown, self.get());
    if (jack_activate(client) != 0) {
        error = "the JACK server did not activate the client";
        return nullptr;
    }
    // Failed connections become messages, not errors, and Open still returns the client.
    if (settings.connect) self->Connect(settings, messages);
    return self;
}

JackClient::JackClient(jack_client_t* client, ClockMode mode)
    : client_(client), sampleRate_(jack_get_sample_rate(client)), source_(mode, sampleRate_) {}

JackClient::~JackClient() {
    // Closing deactivates first: the callback has stopped before the queue goes.
    jack_client_close(client_);
}

void JackClient::Connect(const Settings& settings, std::vector<std::string>& messages) {
    const std::vector<std::string> targets =
        settings.ports.empty() ? PlaybackPorts(client_) : settings.ports;
    // Outputs and targets are paired in order, and the extras on either side are left alone; with
    // two playback ports, only out_1 and out_2 get connected.
    const auto count = std::min(targets.size(), ports_.size());
    for (std::size_t i = 0; i < count; ++i) {
        const char* source = jack_port_name(ports_[i]);
        // EEXIST means the connection is already there, so connecting again reports nothing.
        if (const int failed = jack_connect(client_, source, targets[i].c_str());
            failed != 0 && failed != EEXIST)
            messages.push_back(std::string("talvex-jack: cannot connect ") + source + " to '" +
                               targets[i] + "' (JACK status " + std::to_string(failed) + ")");
    }
}

std::uint32_t JackClient::PeriodFrames() const {
    return jack_get_buffer_size(client_);
}

bool JackClient::Connected(int output) const {
    // The output index must be between 0 and kOutputs - 1; the result is true when the port has at
    // least one connection.
    return jack_port_connected(ports_[static_cast<std::size_t>(output)]) > 0;
}

// Runs on JACK's process thread once per period; returning 0 keeps the client running.
int JackClient::Process(jack_nframes_t frames, void* self) {
    auto& client = *static_cast<JackClient*>(self);
    std::array<float*, kOutputs> buffers{};
    for (std::size_t i = 0; i < buffers.size(); ++i)
        buffers[i] = static_cast<float*>(jack_port_get_buffer(client.ports_[i], frames));
    client.source_.Render(client.queue_, buffers, frames,
                          client.startFill_.load(std::memory_order_relaxed));
    return 0;
}

void JackClient::Shutdown(jack_status_t, const char*, void* self) {
    static_cast<JackClient*>(self)->gone_.store(true, std::memory_order_release);
}

} // namespace soundout
