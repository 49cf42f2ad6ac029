#include "board/RealTime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace board {
namespace {

// Above ordinary work, below the kernel's own real-time threads.
constexpr int kWantedPriority = 40;

bool TryPolicy(int policy, int priority) {
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), policy, &param) == 0;
}

} // namespace

bool RealTimeWanted() {
    const char* value = std::getenv("PELLORIN_REALTIME");
    return !(value && std::strcmp(value, "0") == 0);
}

bool RequestRealTime() {
    int priority = kWantedPriority;
    rlimit limit{};
    // Without root, only a priority within RLIMIT_RTPRIO is granted.
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<int>(limit.rlim_cur) < priority) {
        if (TryPolicy(SCHED_FIFO, priority)) return true; // root ignores the limit
        if (limit.rlim_cur == 0) return false;
        priority = static_cast<int>(limit.rlim_cur);
    }
    priority = std::clamp(priority, sched_get_priority_min(SCHED_FIFO),
                          sched_get_priority_max(SCHED_FIFO));
    return TryPolicy(SCHED_FIFO, priority) || TryPolicy(SCHED_RR, priority);
}

} // namespace board
