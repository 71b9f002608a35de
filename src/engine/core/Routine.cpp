/*
 * Runs coroutines step by step and recycles their frames. Begin runs one to its first wait, the
 * awaiters record in its promise what it waits for, and Advance tests that record once per frame
 * and resumes the routine when it is met. Both return true at the end but leave the frame for the
 * handle's owner to destroy.
 */
#include "engine/core/Routine.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {
namespace {
constexpr std::size_t Granule = 64;
constexpr std::size_t PooledLimit = 8192;

// The link is stored in the freed frame's own first bytes, so the free lists need no memory of
// their own.
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock** Buckets() {
    static FreeBlock* buckets[PooledLimit / Granule + 1] = {};
    return buckets;
}
std::size_t BucketOf(std::size_t size) {
    // Rounds up: 65 bytes go to bucket 2 (128 bytes), and 8192 to bucket 128, which is why the
    // table has one entry more than the division gives.
    return (size + Granule - 1) / Granule;
}

void MarkSuspended(Routine::Handle h) {
    h.promise().suspendedFrame = Time::FrameCount();
}
}  // namespace

void* RoutineFramePool::Allocate(std::size_t size) {
    if (size > PooledLimit) {
        void* p = std::malloc(size);
        if (!p) throw std::bad_alloc();
        return p;
    }
    FreeBlock*& head = Buckets()[BucketOf(size)];
    if (head) {
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    void* p = std::malloc(BucketOf(size) * Granule);
    if (!p) throw std::bad_alloc();
    return p;
}

// The size must be the one given to Allocate, since it alone picks the bucket.
void RoutineFramePool::Release(void* block, std::size_t size) {
    if (!block) return;
    if (size > PooledLimit) {
        std::free(block);
        return;
    }
    FreeBlock*& head = Buckets()[BucketOf(size)];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = head;
    head = b;
}

void Routine::promise_type::unhandled_exception() {
    Log::Error("routine ended by an exception");
    std::terminate();
}

bool Routine::Begin(Handle h) {
    h.promise().wait = Wait::None;
    h.resume();
    if (h.done()) return true;
    MarkSuspended(h);
    return false;
}

bool Routine::Advance(Handle h) {
    auto& p = h.promise();
    if (h.done()) return true;
    if (p.wait == Wait::Child) {
        // The innermost routine decides; when it ends, its caller goes on in the same frame.
        if (!Advance(p.child)) return false;
    } else {
        // A routine started during this frame's Update has already run; without this test
        // WaitFrames(1) would end in the same frame.
        if (p.suspendedFrame == Time::FrameCount()) return false;
        switch (p.wait) {
            case Wait::Frames:
                if (--p.frames > 0) return false;
                break;
            case Wait::ScaledUntil:
                if (Time::TimeSinceStart() < p.until) return false;
                break;
            case Wait::RealUntil:
                if (Time::RealtimeSinceStart() < p.until) return false;
                break;
            case Wait::Predicate:
                if (!p.predicate(p.predicateContext)) return false;
                break;
            default:
                break;
        }
    }
    // Cleared before resuming, because the next co_await writes its own wait during the resume.
    p.wait = Wait::None;
    h.resume();
    if (h.done()) return true;
    MarkSuspended(h);
    return false;
}

bool Routine::await_suspend(Handle parent) {
    // Run the awaited routine at once up to its first wait; if it ends there, the caller does not suspend.
    if (Begin(_h)) return false;
    auto& p = parent.promise();
    p.wait = Wait::Child;
    // Only a reference: the awaited Routine object still owns the child's frame and destroys it.
    p.child = _h;
    return true;
}

void WaitFrames::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::Wait::Frames;
    h.promise().frames = n;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::Wait::ScaledUntil;
    h.promise().until = Time::TimeSinceStart() + s;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::Wait::RealUntil;
    h.promise().until = Time::RealtimeSinceStart() + s;
}

}  // namespace eng
