#pragma once
// Large work cut in two halves, the second on a thread of its own.
#include <functional>

namespace waveform::detail {

// Runs second on a new thread and first on this one, and returns once both
// have ended; when no thread can be started, runs second after first. An
// exception from either is rethrown here, the first half's before the second's.
void RunInTwoHalves(const std::function<void()>& first, const std::function<void()>& second);

} // namespace waveform::detail
