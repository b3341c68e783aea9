#include "platform/heap_hint.hpp"

#include <atomic>

namespace drevanto::platform {
namespace {

constinit std::atomic<HeapGrowthHook> g_hook{nullptr};
constinit std::atomic<ThreadIdleHook> g_idle_hook{nullptr};

}  // namespace

void set_heap_growth_hook(HeapGrowthHook hook) noexcept { g_hook.store(hook, std::memory_order_release); }

void expect_heap_growth(std::size_t bytes) noexcept {
  if (const HeapGrowthHook hook = g_hook.load(std::memory_order_acquire)) hook(bytes);
}

void set_thread_idle_hook(ThreadIdleHook hook) noexcept { g_idle_hook.store(hook, std::memory_order_release); }

void thread_going_idle() noexcept {
  if (const ThreadIdleHook hook = g_idle_hook.load(std::memory_order_acquire)) hook();
}

}  // namespace drevanto::platform
