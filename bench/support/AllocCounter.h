#pragma once
// Counts heap allocations at the malloc level, so a benchmark can report how many a frame or a cut makes. The
// benchmark program replaces malloc, calloc, realloc, the aligned allocators and operator new with counting
// versions over glibc's own allocator, so C libraries (SDL, OpenAL, stb, libcurl) are counted as well as C++ `new`.
//
// Every allocation is put in one of three classes by where the call came from:
//   - the game: the main thread, called from the program itself or from any library that is not the GL driver;
//   - the GL driver: the main thread, called from Mesa's libraries (libGLES, libEGL, libgallium, LLVM, libdrm...);
//     so is a call with Mesa further up its stack (a std::string of LLVM's, an asprintf of Mesa's);
//   - other threads: the driver's rasteriser threads, the audio mixer.
// Only the first is the game's to answer for; the other two are reported apart.
#include <cstddef>
#include <cstdint>

namespace benchsupport {

// Whether this program counts (false where the allocator is not ours to replace, for instance under
// AddressSanitizer, which brings its own: every count then reads 0).
bool CountingAllocations();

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

// Where the game's allocations come from: while a trace is on, the call stack of each of the game's allocations
// (up to MaxTracedAllocations of them) is kept, and PrintAllocationTrace writes them to stderr, one stack per
// allocation, each frame as module(+offset) [address] (`addr2line -f -C -e MODULE OFFSET` names the line).
constexpr size_t MaxTracedAllocations = 64;
void StartAllocationTrace();
// Stops the trace; returns the number of the game's allocations it saw (all of them, kept or not), but for those
// set apart.
size_t StopAllocationTrace();
void PrintAllocationTrace();
// While tracing, an allocation whose stack passes through one of these functions (by their exact, mangled symbol
// names) is counted apart (TracedApart) instead: what a caller knows of and answers for elsewhere. Naming a
// function of the program needs its symbols exported (-rdynamic). False when a name is not found (or more than
// eight are given): the others are set apart still.
bool SetAllocationsApart(const char* const* symbols, size_t count);
size_t TracedApart();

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
