#include "support/AllocCounter.h"

#include <dlfcn.h>
#include <errno.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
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

inline void Count(const void* site) {
    if (!t_mainThread) {
        g_otherThreads.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (Classify(site) == Origin::Driver) {
        ++g_driver;
    } else {
        ++g_game;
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
AllocationCounts Allocations() {
    return {g_game, g_driver, g_otherThreads.load(std::memory_order_relaxed)};
}
uint64_t AllocationCount() {
    return g_game;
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
