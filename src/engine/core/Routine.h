#pragma once
// Routines: C++20 coroutines that run across frames. A component starts one with StartRoutine; it runs at once up
// to its first wait, and the scene then advances it once per frame, after the components' Update. Inside, use
//   co_await WaitFrames(n);  co_await WaitSeconds(s);  co_await WaitRealSeconds(s);
//   co_await WaitUntil([&] { return done; });  co_await SomeOtherRoutine();
// Stopping a routine (by its handle, or by destroying or deactivating its owner) destroys its frame where it stands.
// Coroutine frames come from a pool, so starting and resuming routines does not touch the heap once warm.
#include "engine/core/Coroutine.h"
#include <cstddef>
#include <cstdint>
#include <utility>

namespace eng {

// Recycles coroutine frames by size class; frames are never returned to the system.
class RoutineFramePool {
public:
    static void* Allocate(std::size_t size);
    static void Release(void* block, std::size_t size);
};

class [[nodiscard]] Routine {
public:
    enum class Wait : uint8_t { None, Frames, ScaledUntil, RealUntil, Predicate, Child };

    struct promise_type {
        Wait wait = Wait::None;
        int frames = 0;
        double until = 0.0;
        bool (*predicate)(void*) = nullptr;
        void* predicateContext = nullptr;
        coro::coroutine_handle<promise_type> child;
        int64_t suspendedFrame = -1;  // a routine is never advanced twice in the frame it suspended in

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size) { return RoutineFramePool::Allocate(size); }
        static void operator delete(void* block, std::size_t size) { RoutineFramePool::Release(block, size); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& other) noexcept : _h(std::exchange(other._h, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _h = std::exchange(other._h, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_h); }
    Handle Release() { return std::exchange(_h, {}); }

    // Runs a not-yet-started routine up to its first wait. Returns true when it already finished.
    static bool Begin(Handle h);
    // Advances a suspended routine by one frame. Returns true when it has finished.
    static bool Advance(Handle h);

    // Awaiting another routine: it starts at once and the caller goes on when it ends.
    bool await_ready() const noexcept { return !_h; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

// Resumes after n frames (n <= 0 does not wait).
struct WaitFrames {
    // Written out so WaitFrames(2) also compiles where parenthesised aggregate initialisation does not (the
    // web toolchain's clang 14).
    constexpr WaitFrames(int value) noexcept : n(value) {}
    int n;
    bool await_ready() const noexcept { return n <= 0; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes once s seconds of scaled time have passed (stands still while the time scale is 0).
struct WaitSeconds {
    constexpr WaitSeconds(float value) noexcept : s(value) {}
    float s;
    bool await_ready() const noexcept { return s <= 0.f; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes once s seconds of unscaled time have passed, whatever the time scale.
struct WaitRealSeconds {
    constexpr WaitRealSeconds(float value) noexcept : s(value) {}
    float s;
    bool await_ready() const noexcept { return s <= 0.f; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes on the first frame on which the predicate is true (checked once per frame).
template <class Pred>
struct WaitUntilAwaiter {
    Pred pred;
    bool await_ready() { return pred(); }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        p.wait = Routine::Wait::Predicate;
        p.predicate = [](void* self) { return static_cast<bool>(static_cast<WaitUntilAwaiter*>(self)->pred()); };
        p.predicateContext = this;
    }
    void await_resume() const noexcept {}
};
template <class Pred>
WaitUntilAwaiter<Pred> WaitUntil(Pred pred) {
    return {std::move(pred)};
}

// Identifies one started routine; stale handles are harmless.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool Valid() const { return generation != 0; }
};

}  // namespace eng
