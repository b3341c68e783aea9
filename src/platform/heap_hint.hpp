#pragma once
#include <cstdint>

namespace drevanto::platform {

// A run about to use megabytes of heap says so once, before it reads its input. The program's
// allocator then backs the first 2 MiB of its heap, which it began in small pages before it
// could ask for large ones, with one large page: a drawing of a few hundred KB otherwise takes
// hundreds of small-page faults there. Without a hook (the library's tests) nothing happens.
using LargeHeapHook = void (*)() noexcept;
void set_large_heap_hook(LargeHeapHook hook) noexcept;
void expect_large_heap() noexcept;

// Inputs from this size on use enough heap that the large page pays for itself.
inline constexpr std::uint64_t kLargeHeapInput = 48 * 1024;

}  // namespace drevanto::platform
