#include "JackServer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace soundtest {
namespace {

using namespace std::chrono_literals;

// Generous: the machine running the tests may be busy.
constexpr auto kStartTimeout = 20s;

} // namespace

std::optional<std::string> ListPorts(const std::string& server) {
    // jack_lsp in a process of its own: a client of a second server in this
    // process would share libjack's per-process state with the first.
    const std::string command = "jack_lsp -s '" + server + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    if (pclose(pipe) != 0) return std::nullopt;
    return text;
}

namespace {

void Quiet(const char*) {}

} // namespace

JackServer::JackServer() {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
    static std::atomic<int> count{0};
    name_ = "pellorin-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    Start();
}

void JackServer::Start() {
    // Synchronous, with a long client timeout: on a busy machine a late
    // client delays the cycle instead of missing it, so the recorder gets
    // every frame the library wrote.
    std::vector<std::string> args = {
        "jackd", "--no-realtime", "--sync", "--timeout", "10000", "-n", name_,
        "-d",    "dummy",         "-r",     "48000",     "-p",    "256"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Forked by hand so that the server dies with this process, even when a
    // crash or a sanitizer's halt skips every destructor.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp("jackd", argv.data());
        _exit(127);
    }
    if (pid_ < 0) {
        pid_ = -1;
        why_ = "cannot start jackd: fork failed";
        return;
    }
    const auto until = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < until) {
        if (ListPorts(name_)) {
            running_ = true;
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why_ = WIFEXITED(status) && WEXITSTATUS(status) == 127
                       ? "cannot run jackd (Debian package jackd2)"
                       : "jackd exited at start (status " + std::to_string(status) + ")";
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    why_ = "jackd did not answer within 20 s";
}

void JackServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    pid_ = -1;
    running_ = false;
}

JackServer::~JackServer() {
    Stop();
    // A killed server leaves its entry in JACK's registry of servers, which
    // has room for a few only; a server started under the same name takes the
    // entry over, and stopped properly it frees it.
    if (killed_) {
        Start();
        Stop();
    }
}

void JackServer::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    running_ = false;
    killed_ = true;
}

Recorder::Recorder(const std::string& server, std::size_t capacityFrames) {
    for (auto& channel : samples_)
        channel.assign(capacityFrames, 0.0f);
    jack_status_t status{};
    client_ = jack_client_open(
        "recorder",
        static_cast<jack_options_t>(JackNoStartServer | JackServerName | JackUseExactName), &status,
        server.c_str());
    if (!client_) return;
    for (int input = 0; input < kInputs; ++input) {
        const std::string name = "in_" + std::to_string(input + 1);
        ports_[static_cast<std::size_t>(input)] =
            jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback(client_, &Recorder::Process, this);
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

Recorder::~Recorder() {
    if (client_) jack_client_close(client_);
}

std::string Recorder::PortName(int input) const {
    return jack_port_name(ports_[static_cast<std::size_t>(input)]);
}

std::string Recorder::PortList() const {
    std::string list;
    for (int input = 0; input < kInputs; ++input)
        list += (input ? "," : "") + PortName(input);
    return list;
}

bool Recorder::WaitForFrames(std::size_t frames, int timeoutMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Frames() < frames) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

int Recorder::Process(jack_nframes_t frames, void* self) {
    auto& recorder = *static_cast<Recorder*>(self);
    const std::size_t at = recorder.frames_.load(std::memory_order_relaxed);
    const std::size_t room = recorder.samples_[0].size() - at;
    const std::size_t take = std::min<std::size_t>(frames, room);
    for (std::size_t input = 0; input < recorder.ports_.size(); ++input) {
        const auto* in =
            static_cast<const float*>(jack_port_get_buffer(recorder.ports_[input], frames));
        std::copy(in, in + take,
                  recorder.samples_[input].begin() + static_cast<std::ptrdiff_t>(at));
    }
    recorder.frames_.store(at + take, std::memory_order_release);
    return 0;
}

} // namespace soundtest
