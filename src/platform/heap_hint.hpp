#pragma once
#include <cstddef>

namespace drevanto::platform {

// A thread with no more work for now says so: the program's heap then hands on what it kept
// ready for that thread (nothing happens without a hook).
using ThreadIdleHook = void (*)() noexcept;
void set_thread_idle_hook(ThreadIdleHook hook) noexcept;
void thread_going_idle() noexcept;

}  // namespace drevanto::platform
