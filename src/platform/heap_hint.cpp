#include "platform/heap_hint.hpp"

#include <atomic>

namespace drevanto::platform {
namespace {

constinit std::atomic<HeapGrowthHook> g_hook{nullptr};

}  // namespace

void set_heap_growth_hook(HeapGrowthHook hook) noexcept { g_hook.store(hook, std::memory_order_release); }

void expect_heap_growth(std::size_t bytes) noexcept {
  if (const HeapGrowthHook hook = g_hook.load(std::memory_order_acquire)) hook(bytes);
}

}  // namespace drevanto::platform
