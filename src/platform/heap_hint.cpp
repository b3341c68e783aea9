#include "platform/heap_hint.hpp"

namespace drevanto::platform {

namespace {
// Set once before main by the program's allocator; read on the main thread only.
constinit LargeHeapHook g_hook = nullptr;
}  // namespace

void set_large_heap_hook(LargeHeapHook hook) noexcept { g_hook = hook; }

void expect_large_heap() noexcept {
  if (g_hook != nullptr) g_hook();
}

}  // namespace drevanto::platform
