#pragma once
// A single-producer single-consumer ring of fixed-size items: the board calls
// push, the JACK process callback pops. Neither side allocates, locks or waits;
// the storage is allocated once, when the ring is built.
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

namespace soundout {

template <typename Item> class ScanRing {
public:
    // capacity is rounded up to a power of two.
    explicit ScanRing(std::size_t capacity) : mask_(RoundUp(capacity) - 1) {
        items_ = std::make_unique<Item[]>(mask_ + 1);
    }

    std::size_t Capacity() const { return mask_ + 1; }

    // Producer side. False when the ring is full.
    bool Push(const Item& item) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) > mask_) return false;
        items_[head & mask_] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty; item is then untouched.
    bool Pop(Item& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        item = items_[tail & mask_];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: the item Pop would return next, or null.
    const Item* Peek() const {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return nullptr;
        return &items_[tail & mask_];
    }

    // Either side: the items waiting (a snapshot).
    std::size_t Size() const {
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        return head_.load(std::memory_order_acquire) - tail;
    }

private:
    static std::size_t RoundUp(std::size_t n) {
        std::size_t power = 1;
        while (power < n)
            power <<= 1;
        return power;
    }

    // Each index on a cache line of its own, so the two threads do not share one.
    static constexpr std::size_t kLine = 64;
    const std::size_t mask_;
    std::unique_ptr<Item[]> items_;
    alignas(kLine) std::atomic<std::size_t> head_{0}; // written by the producer
    alignas(kLine) std::atomic<std::size_t> tail_{0}; // written by the consumer
};

} // namespace soundout
