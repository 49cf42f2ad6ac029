// load-floor FILE: the least any loader must do: map the file and look at
// every byte once, counting its tabs and newlines, on two threads (a half
// each). Also one read() of the whole file into fresh memory, counted on one
// thread, for comparison. Prints the times in seconds; the load benchmarks
// compare Pellorin against "floor".
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Counts {
    std::uint64_t tabs = 0;
    std::uint64_t newlines = 0;
};

Counts CountScalar(const unsigned char* p, std::size_t n) {
    Counts c;
    for (std::size_t i = 0; i < n; ++i) {
        c.tabs += p[i] == '\t';
        c.newlines += p[i] == '\n';
    }
    return c;
}

Counts Count(const unsigned char* p, std::size_t n) {
#if defined(__SSE2__)
    // Byte counters summed every 255 blocks, so the pass stays at memory speed.
    Counts c;
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    while (i + 16 <= n) {
        __m128i tabs = zero, newlines = zero;
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            tabs = _mm_sub_epi8(tabs, _mm_cmpeq_epi8(v, tab));
            newlines = _mm_sub_epi8(newlines, _mm_cmpeq_epi8(v, newline));
        }
        const __m128i t = _mm_sad_epu8(tabs, zero), l = _mm_sad_epu8(newlines, zero);
        c.tabs += std::uint64_t(_mm_cvtsi128_si64(t)) +
                  std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(t, t)));
        c.newlines += std::uint64_t(_mm_cvtsi128_si64(l)) +
                      std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(l, l)));
    }
    const Counts rest = CountScalar(p + i, n - i);
    c.tabs += rest.tabs;
    c.newlines += rest.newlines;
    return c;
#else
    return CountScalar(p, n);
#endif
}

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Maps the file and counts its halves on two threads; seconds, or < 0 on failure.
double MappedFloor(const char* path, Counts& counts) {
    const auto start = Clock::now();
    const int fd = ::open(path, O_RDONLY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return -1;
    const auto size = static_cast<std::size_t>(info.st_size);
    void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    ::close(fd);
    if (map == MAP_FAILED) return -1;
    const auto* data = static_cast<const unsigned char*>(map);
    const std::size_t half = size / 2;
    Counts second;
    std::thread worker([&] { second = Count(data + half, size - half); });
    counts = Count(data, half);
    worker.join();
    counts.tabs += second.tabs;
    counts.newlines += second.newlines;
    const double seconds = Since(start);
    if (map) ::munmap(map, size);
    return seconds;
}

// One read() into fresh memory, counted on one thread; seconds, or < 0 on failure.
double ReadFloor(const char* path, double& readSeconds, Counts& counts) {
    const auto start = Clock::now();
    const int fd = ::open(path, O_RDONLY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return -1;
    const auto size = static_cast<std::size_t>(info.st_size);
    const std::unique_ptr<unsigned char[]> data(new unsigned char[size]);
    // One read() asks for everything; the loop only covers a short read.
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data.get() + got, size - got);
        if (n <= 0) return -1;
        got += std::size_t(n);
    }
    ::close(fd);
    readSeconds = Since(start);
    counts = Count(data.get(), size);
    return Since(start);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load-floor FILE\n");
        return 2;
    }
    Counts counts;
    const double mapped = MappedFloor(argv[1], counts);
    double readSeconds = 0;
    Counts again;
    const double read = mapped < 0 ? -1 : ReadFloor(argv[1], readSeconds, again);
    if (mapped < 0 || read < 0 || again.tabs != counts.tabs || again.newlines != counts.newlines) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("tabs: %llu\nnewlines: %llu\nfloor: %.4f s\nread: %.4f s\nread floor: %.4f s\n",
                static_cast<unsigned long long>(counts.tabs),
                static_cast<unsigned long long>(counts.newlines), mapped, readSeconds, read);
    return 0;
}
