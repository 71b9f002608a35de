#pragma once
// ENG_ASSERT(condition, what): a programmer's error, not a failure of the world outside. Where the code relies on
// an invariant (a pool index in range, a handle of the right generation, a legal state change, GL state as the
// renderer left it), it says so with ENG_ASSERT. In debug and sanitizer builds a broken invariant prints the
// condition, `what` (the invariant in words) and the place, then aborts; in release builds the check is not
// compiled (the condition is not evaluated).
//
// Outside input (files, the network, the settings, the command line) is never checked this way: it is handled
// with a log line and the program goes on with less.

#ifdef NDEBUG
#define ENG_ASSERT(condition, what) static_cast<void>(0)
#else
#define ENG_ASSERT(condition, what) \
    ((condition) ? static_cast<void>(0) : ::eng::AssertFailed(#condition, what, __FILE__, __LINE__))
#endif

namespace eng {

// Prints the broken invariant to standard error and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* what, const char* file, int line);

}  // namespace eng
