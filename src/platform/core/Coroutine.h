#pragma once
// The coroutine library under one name: the standard <coroutine>, or, with a C++ library that
// still keeps it as experimental (the web build's), <experimental/coroutine>. Engine code names
// these types through ld::co.
#if __has_include(<coroutine>)
#include <coroutine>
namespace ld::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace ld::co
#else
#include <experimental/coroutine>
namespace ld::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace ld::co
#endif
