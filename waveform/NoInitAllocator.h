#pragma once
// An allocator whose resize leaves new elements uninitialised, for buffers of
// tens or hundreds of megabytes that are written whole right after: zero-filling
// them first is a pass of its own, made on one thread before the work spreads.
#include <memory>
#include <utility>

namespace waveform::detail {

template <class T> struct NoInitAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <class U> struct rebind { using other = NoInitAllocator<U>; };
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

} // namespace waveform::detail
