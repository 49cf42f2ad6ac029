#include "waveform/MappedFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace waveform::detail {

namespace {

// The guard's state is process-wide, as the signal handler that reads it is.
// Each entry is one mapping's [begin, end); begin 0 is a free entry.
constexpr int kSlots = 64;
struct Slot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
};
Slot gSlots[kSlots];
std::mutex gSlotsMutex; // taken to claim or free an entry, never by the handler
std::uintptr_t gPageSize = 4096;
struct sigaction gPrevious {};

// A read past the end of a file that shrank: the page becomes zeros and the
// read is done again. Any other SIGBUS goes to the handler before ours, or
// takes the default action.
void OnBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (const Slot& slot : gSlots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (info->si_code != BUS_ADRERR || begin == 0 || at < begin ||
            at >= slot.end.load(std::memory_order_acquire))
            continue;
        void* page = reinterpret_cast<void*>(at & ~(gPageSize - 1));
        if (::mmap(page, gPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                   -1, 0) != MAP_FAILED) {
            errno = savedErrno;
            return;
        }
    }
    errno = savedErrno;
    if ((gPrevious.sa_flags & SA_SIGINFO) && gPrevious.sa_sigaction) {
        gPrevious.sa_sigaction(signal, info, context);
    } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
        gPrevious.sa_handler(signal);
    } else {
        // Returning faults again, now with the default action.
        ::sigaction(SIGBUS, &gPrevious, nullptr);
    }
}

bool InstallGuard() {
    static const bool installed = [] {
        gPageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &gPrevious) == 0;
    }();
    return installed;
}

int ClaimSlot(std::uintptr_t begin, std::uintptr_t end) {
    const std::lock_guard lock(gSlotsMutex);
    for (int i = 0; i < kSlots; ++i) {
        if (gSlots[i].begin.load(std::memory_order_relaxed) != 0) continue;
        gSlots[i].end.store(end, std::memory_order_release);
        gSlots[i].begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

void FreeSlot(int i) {
    const std::lock_guard lock(gSlotsMutex);
    gSlots[i].begin.store(0, std::memory_order_release);
    gSlots[i].end.store(0, std::memory_order_release);
}

} // namespace

std::unique_ptr<MappedFile> MappedFile::Map(int fd, std::size_t size) {
    if (size == 0 || !InstallGuard()) return nullptr;
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(map);
    const int slot = ClaimSlot(begin, begin + size);
    if (slot < 0) {
        ::munmap(map, size);
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(new MappedFile(static_cast<char*>(map), size, slot));
}

void MappedFile::release(std::size_t begin, std::size_t end) const {
    const auto first =
        (reinterpret_cast<std::uintptr_t>(data_ + begin) + gPageSize - 1) & ~(gPageSize - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(data_ + end) & ~(gPageSize - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

MappedFile::~MappedFile() {
    FreeSlot(slot_);
    ::munmap(data_, size_);
}

} // namespace waveform::detail
