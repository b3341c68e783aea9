/*
 * Holds one process-wide hook in an atomic; the release store pairs with the acquire load, so a
 * thread that sees the hook sees what was written before it was set.
 */
#include "platform/heap_hint.hpp"

#include <atomic>

namespace drevanto::platform {
namespace {

constinit std::atomic<ThreadIdleHook> g_idle_hook{nullptr};

}  // namespace

void set_thread_idle_hook(ThreadIdleHook hook) noexcept { g_idle_hook.store(hook, std::memory_order_release); }

void thread_going_idle() noexcept {
  if (const ThreadIdleHook hook = g_idle_hook.load(std::memory_order_acquire)) hook();
}

}  // namespace drevanto::platform
