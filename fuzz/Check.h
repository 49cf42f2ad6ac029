#pragma once
// What every target does when something that must hold does not: say which
// and abort, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

} // namespace fuzz
