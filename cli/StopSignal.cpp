#include "cli/StopSignal.h"

#include <csignal>
#include <unistd.h>

namespace cli {
namespace {

// A signal handler can only reach static storage.
volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int signal) {
    if (signal == SIGINT && gStopSignal != 0) _exit(128 + SIGINT);
    gStopSignal = signal;
}

} // namespace

void InstallStopHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() {
    return gStopSignal;
}

} // namespace cli
