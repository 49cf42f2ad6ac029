/*
 * Runs two pieces of work at once, the second on a worker thread when one can be started. Each
 * one's exception is collected, so both have ended before either is rethrown.
 */
#include "waveform/TwoHalves.h"

#include <exception>
#include <system_error>
#include <thread>

namespace waveform::detail {

void RunInTwoHalves(const std::function<void()>& first, const std::function<void()>& second) {
    std::exception_ptr secondFailure;
    const auto runSecond = [&] {
        try {
            second();
        } catch (...) {
            secondFailure = std::current_exception();
        }
    };
    std::thread worker;
    try {
        worker = std::thread(runSecond);
    } catch (const std::system_error&) {
        // No thread to spare: the halves run one after the other.
    }
    std::exception_ptr firstFailure;
    // Held, not let out: a std::thread still joinable when its destructor runs ends the program.
    try {
        first();
    } catch (...) {
        firstFailure = std::current_exception();
    }
    if (worker.joinable()) {
        worker.join();
    } else {
        runSecond();
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (secondFailure) std::rethrow_exception(secondFailure);
}

} // namespace waveform::detail
