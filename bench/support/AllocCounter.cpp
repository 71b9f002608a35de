#include "support/AllocCounter.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer replaces the allocator itself: nothing is counted here, and CountingAllocations says so.
namespace benchsupport {
bool CountingAllocations() {
    return false;
}
AllocationCounts Allocations() {
    return {};
}
uint64_t AllocationCount() {
    return 0;
}
void StartAllocationTrace() {}
bool SetAllocationsApart(const char* const*, size_t) {
    return false;
}
size_t TracedApart() {
    return 0;
}
size_t StopAllocationTrace() {
    return 0;
}
void PrintAllocationTrace() {}
}  // namespace benchsupport
#else

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

// glibc's own allocator, under the names it exports for programs that replace malloc.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* p);
extern const char __executable_start;  // the program's own code lies between these two (the linker's symbols)
extern const char etext;
}

namespace {

enum class Origin : uint8_t { Unknown = 0, Game, Driver };

uint64_t g_game = 0;    // main thread only
uint64_t g_driver = 0;  // main thread only
std::atomic<uint64_t> g_otherThreads{0};
thread_local bool t_mainThread = false;

__attribute__((constructor(101))) void MarkMainThread() {
    t_mainThread = true;
}

// Mesa's libraries and what they pull in to compile shaders and read their configuration.
bool IsDriverLibrary(const char* file) {
    static const char* const Names[] = {"libGL",  "libEGL", "libgallium", "libLLVM",  "_dri",    "libglapi",
                                        "libdrm", "libgbm", "libvulkan",  "libexpat", "libzstd", "libelf"};
    if (!file) return false;
    for (const char* n : Names)
        if (std::strstr(file, n)) return true;
    return false;
}

// The trace of the game's allocations (main thread only; the stacks live in static storage, so keeping one
// allocates nothing).
constexpr int TraceDepth = 32;
struct TracedStack {
    void* Frames[TraceDepth];
    int Depth;
};
TracedStack g_trace[benchsupport::MaxTracedAllocations];
bool g_tracing = false;
bool g_inBacktrace = false;
size_t g_traced = 0;       // the game's allocations seen while tracing, those set apart left out
size_t g_tracedApart = 0;  // those set apart
// The code of the functions set apart: [begin, end) of each, resolved when they are named.
struct CodeRange {
    uintptr_t Begin;
    uintptr_t End;
};
constexpr size_t MaxApart = 8;
CodeRange g_apart[MaxApart];
size_t g_apartCount = 0;

// Call sites seen so far and whose they are: a small open-addressed table, so dladdr runs once per call site.
constexpr size_t CacheSize = 8192;
struct Entry {
    const void* Site;
    Origin Who;
};
Entry g_cache[CacheSize];

Origin Classify(const void* site) {
    const char* p = static_cast<const char*>(site);
    if (p >= &__executable_start && p < &etext) return Origin::Game;
    size_t slot = (reinterpret_cast<uintptr_t>(site) >> 2) % CacheSize;
    for (size_t probe = 0; probe < CacheSize; ++probe, slot = (slot + 1) % CacheSize) {
        if (g_cache[slot].Site == site) return g_cache[slot].Who;
        if (g_cache[slot].Site == nullptr) break;
    }
    Dl_info info{};
    const Origin who = dladdr(site, &info) && IsDriverLibrary(info.dli_fname) ? Origin::Driver : Origin::Game;
    if (g_cache[slot].Site == nullptr) g_cache[slot] = {site, who};
    return who;
}

// Whether the GL driver is further up the stack of a call that did not come from it directly: through the C or
// C++ runtime (a std::string of LLVM's, an asprintf of Mesa's), or through the program's own copies of the
// runtime's templates, which the runtime's code may call. The game is never called back from the driver.
bool DriverUpTheStack() {
    if (g_inBacktrace) return false;  // the unwinder's own first allocations
    // The driver's calls through the runtime reach the allocator within a few frames: the counter's own two or
    // three, the program's copy of a runtime template, the runtime's function, then the driver.
    constexpr int Depth = 10;
    void* frames[Depth];
    g_inBacktrace = true;
    const int depth = backtrace(frames, Depth);
    g_inBacktrace = false;
    for (int i = 0; i < depth; ++i)
        if (Classify(frames[i]) == Origin::Driver) return true;
    return false;
}

// Whether a stack passes through a function set apart.
bool SetApart(void* const* frames, int depth) {
    for (int i = 0; i < depth; ++i) {
        const auto at = reinterpret_cast<uintptr_t>(frames[i]);
        for (size_t n = 0; n < g_apartCount; ++n)
            if (at > g_apart[n].Begin && at <= g_apart[n].End) return true;  // a return address: just past a call
    }
    return false;
}

void Trace() {
    if (g_inBacktrace) return;
    TracedStack stack;
    g_inBacktrace = true;
    stack.Depth = backtrace(stack.Frames, TraceDepth);
    g_inBacktrace = false;
    if (g_apartCount > 0 && SetApart(stack.Frames, stack.Depth)) {
        ++g_tracedApart;
        return;
    }
    const size_t slot = g_traced++;
    if (slot < benchsupport::MaxTracedAllocations) g_trace[slot] = stack;
}

inline void Count(const void* site) {
    if (!t_mainThread) {
        g_otherThreads.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (Classify(site) == Origin::Driver || DriverUpTheStack()) {
        ++g_driver;
    } else {
        ++g_game;
        if (g_tracing) Trace();
    }
}

void* New(size_t size, const void* site) {
    Count(site);
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* NewAligned(size_t size, size_t alignment, const void* site) {
    Count(site);
    if (void* p = __libc_memalign(alignment, size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace benchsupport {
bool CountingAllocations() {
    return true;
}
AllocationCounts Allocations() {
    return {g_game, g_driver, g_otherThreads.load(std::memory_order_relaxed)};
}
uint64_t AllocationCount() {
    return g_game;
}

void StartAllocationTrace() {
    // The first backtrace loads the unwinder, which allocates: done once here, before the trace counts.
    static const bool primed = [] {
        void* frames[2];
        g_inBacktrace = true;
        backtrace(frames, 2);
        g_inBacktrace = false;
        return true;
    }();
    (void)primed;
    g_traced = 0;
    g_tracedApart = 0;
    g_tracing = true;
}

bool SetAllocationsApart(const char* const* symbols, size_t count) {
    g_apartCount = 0;
    bool all = true;
    for (size_t i = 0; i < count; ++i) {
        void* start = dlsym(RTLD_DEFAULT, symbols[i]);
        Dl_info info{};
        void* entry = nullptr;
        const bool found = start && dladdr1(start, &info, &entry, RTLD_DL_SYMENT) && entry;
        const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
        if (!found || symbol->st_size == 0 || g_apartCount == MaxApart) {
            all = false;
            continue;
        }
        const auto begin = reinterpret_cast<uintptr_t>(start);
        g_apart[g_apartCount++] = {begin, begin + symbol->st_size};
    }
    return all;
}

size_t TracedApart() {
    return g_tracedApart;
}

size_t StopAllocationTrace() {
    g_tracing = false;
    return g_traced;
}

void PrintAllocationTrace() {
    const size_t kept = g_traced < MaxTracedAllocations ? g_traced : MaxTracedAllocations;
    std::fprintf(stderr, "%zu allocation(s) traced, the first %zu by their call stacks:\n", g_traced, kept);
    // Each different stack once, with how many of the kept allocations came from it.
    for (size_t i = 0; i < kept; ++i) {
        const auto same = [&](size_t j) {
            return g_trace[j].Depth == g_trace[i].Depth &&
                   std::memcmp(g_trace[j].Frames, g_trace[i].Frames,
                               sizeof(void*) * static_cast<size_t>(g_trace[i].Depth)) == 0;
        };
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) seen = same(j);
        if (seen) continue;
        size_t times = 0;
        for (size_t j = i; j < kept; ++j) times += same(j) ? 1 : 0;
        std::fprintf(stderr, "%zu x:\n", times);
        std::fflush(stderr);
        // The first frames are the counting allocator's own.
        backtrace_symbols_fd(g_trace[i].Frames, g_trace[i].Depth, STDERR_FILENO);
    }
}
}  // namespace benchsupport

// ---- the C allocator ----

extern "C" {
void* malloc(size_t size) {
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) {
    Count(__builtin_return_address(0));
    return __libc_valloc(size);
}
void* pvalloc(size_t size) {
    Count(__builtin_return_address(0));
    return __libc_pvalloc(size);
}
}

// ---- C++ new and delete, counted by their callers ----

void* operator new(std::size_t size) {
    return New(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
    return New(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return NewAligned(size, static_cast<size_t>(a), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return NewAligned(size, static_cast<size_t>(a), __builtin_return_address(0));
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}

#endif  // !__SANITIZE_ADDRESS__
