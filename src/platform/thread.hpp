#pragma once
#include <cstddef>
#include <functional>

namespace drevanto::platform {

using ThreadEntry = void (*)(void* arg);

// Starts a detached thread running entry(arg). The name is cut to what the system keeps
// (15 bytes on Linux); stack_size 0 takes the system's default. False when the thread
// could not be started, also when its small start record cannot be allocated.
[[nodiscard]] bool spawn_detached(const char* name, std::size_t stack_size, ThreadEntry entry, void* arg) noexcept;

// The same for any callable; the callable is moved to the heap and freed when it returns.
[[nodiscard]] bool spawn_detached(const char* name, std::size_t stack_size, std::move_only_function<void()> body);

}  // namespace drevanto::platform
