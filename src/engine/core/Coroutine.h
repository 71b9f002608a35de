#pragma once
// The coroutine library under one name: the standard header where the library has it, the experimental one
// otherwise (the web toolchain's libc++ only ships <experimental/coroutine>).
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro
#endif
