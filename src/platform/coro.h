// The one place that picks the coroutine header: g++ has <coroutine>, the web toolchain's libc++
// only <experimental/coroutine>. Everything else uses lp::coro::.
#pragma once

#if __has_include(<coroutine>) && !defined(__clang__)
#include <coroutine>
namespace lp::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace lp::coro
#elif __has_include(<coroutine>) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 14000
#include <coroutine>
namespace lp::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace lp::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace lp::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace lp::coro
#else
#include <coroutine>
namespace lp::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace lp::coro
#endif
