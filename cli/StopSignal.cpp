#include "cli/StopSignal.h"

#include <csignal>
#include <unistd.h>

namespace cli {
namespace {

// A signal handler can only reach static storage.
volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gSignals = 0;
std::atomic<bool> gStopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnStopSignal(int signal) {
    if (gSignals >= 2) _exit(128 + signal);
    gSignals = gSignals + 1;
    if (gStopSignal == 0) gStopSignal = signal;
    gStopFlag.store(true, std::memory_order_relaxed);
}

} // namespace

void InstallStopHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read waiting on a silent pipe returns, and the load sees the stop.
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int StopSignal() {
    return gStopSignal;
}

bool StopAtOnce() {
    return gSignals >= 2;
}

const char* StopSignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

const std::atomic<bool>& StopFlag() {
    return gStopFlag;
}

} // namespace cli
