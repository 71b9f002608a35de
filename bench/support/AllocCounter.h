#pragma once
// Counts heap allocations at the malloc level, so a benchmark can report how many a frame or a cut makes. The
// benchmark program replaces malloc, calloc, realloc, the aligned allocators and operator new with counting
// versions over glibc's own allocator, so C libraries (SDL, OpenAL, stb, libcurl) are counted as well as C++ `new`.
//
// Every allocation is put in one of three classes by where the call came from:
//   - the game: the main thread, called from the program itself or from any library that is not the GL driver;
//   - the GL driver: the main thread, called from Mesa's libraries (libGLES, libEGL, libgallium, LLVM, libdrm...);
//   - other threads: the driver's rasteriser threads, the audio mixer.
// Only the first is the game's to answer for; the other two are reported apart.
#include <cstdint>

namespace benchsupport {

struct AllocationCounts {
    uint64_t Game = 0;
    uint64_t Driver = 0;
    uint64_t OtherThreads = 0;

    AllocationCounts operator-(const AllocationCounts& o) const {
        return {Game - o.Game, Driver - o.Driver, OtherThreads - o.OtherThreads};
    }
    AllocationCounts& operator+=(const AllocationCounts& o) {
        Game += o.Game;
        Driver += o.Driver;
        OtherThreads += o.OtherThreads;
        return *this;
    }
};

// Allocations since the process started, by class.
AllocationCounts Allocations();

// The game's allocations since the process started (the figure a benchmark answers for).
uint64_t AllocationCount();

// Allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : _start(Allocations()) {}
    uint64_t Count() const { return Counts().Game; }
    AllocationCounts Counts() const { return Allocations() - _start; }

private:
    AllocationCounts _start;
};

}  // namespace benchsupport
