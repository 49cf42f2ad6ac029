/*
 * Turns SIGTERM, SIGINT and SIGHUP into a close of the window: the handler only records the signal
 * and writes one byte into a socket pair, and a QSocketNotifier in the window's event loop watches
 * the pair's other end.
 */
#include "ui/QuitSignals.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler can only reach static storage: the write end of the pipe.
volatile std::sig_atomic_t gWakeFd = -1;
volatile std::sig_atomic_t gQuitSignal = 0;
std::atomic<bool> gQuitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnQuitSignal(int signal) {
    // A signal arriving after the first ends the process at once with 128 plus its number, with no
    // cleanup.
    if (gQuitSignal != 0) _exit(128 + signal);
    gQuitSignal = signal;
    gQuitRequested.store(true, std::memory_order_relaxed);
    const char byte = static_cast<char>(signal);
    if (gWakeFd >= 0) [[maybe_unused]]
        const auto n = ::write(gWakeFd, &byte, 1);
}

} // namespace

void CloseOnQuitSignals(QWidget& window) {
    int fds[2];
    // If the socket pair cannot be made, no handler is installed and the signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    gWakeFd = fds[0];
    gQuitSignal = 0;
    gQuitRequested.store(false);
    auto* notifier = new QSocketNotifier(fds[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, fd = fds[1]] {
        char bytes[16];
        // Drains up to 16 waiting bytes so the notifier does not fire again for signals already
        // handled.
        [[maybe_unused]] const auto n = ::read(fd, bytes, sizeof bytes);
        // A box waits in an event loop of its own: close it, or the window's close waits for OK.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->done(0);
        window.close();
    });
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int QuitSignal() {
    return gQuitSignal;
}

const std::atomic<bool>& QuitRequested() {
    return gQuitRequested;
}
