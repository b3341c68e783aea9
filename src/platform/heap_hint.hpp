#pragma once
#include <cstddef>

namespace drevanto::platform {

// A run about to allocate much more than it has says how much, once it knows. The program's heap
// then has the pool fault in about that much fresh memory past what it has touched, on all
// threads at once: a fresh page is otherwise cleared by the thread that first touches it, and in
// the passes that run on one thread, that thread clears every page alone. Only a hint, which
// never changes what a run does: without a hook (the library's tests) nothing happens.
using HeapGrowthHook = void (*)(std::size_t bytes) noexcept;
void set_heap_growth_hook(HeapGrowthHook hook) noexcept;
void expect_heap_growth(std::size_t bytes) noexcept;

// A thread with no more work for now says so: the program's heap then hands on what it kept
// ready for that thread (nothing happens without a hook).
using ThreadIdleHook = void (*)() noexcept;
void set_thread_idle_hook(ThreadIdleHook hook) noexcept;
void thread_going_idle() noexcept;

}  // namespace drevanto::platform
