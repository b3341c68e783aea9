#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/counting_allocator.hpp"

namespace drevanto::platform {

inline constexpr int kStatusMemoryLimitExceeded = 71;
inline constexpr int kStatusMemoryMonitorUnavailable = 72;
inline constexpr std::string_view kMemoryLimitExceededMessage = "vemla_memory_limit_exceeded\n";
inline constexpr std::string_view kMemoryMonitorUnavailableMessage = "vemla_memory_monitor_unavailable\n";

// The guard looks at the resident size this often (50 ms).
inline constexpr std::uint64_t kMemoryGuardPeriodNanos = 50'000'000;

// Writes the status's message to standard error in one unbuffered write and ends the process
// with that status at once. 71 has its own message; every other status reports the monitor.
// Safe on any thread and when memory is exhausted.
[[noreturn]] void memory_cap_abort(int status) noexcept;

using ResidentQuery = std::optional<std::uint64_t> (*)() noexcept;

enum class ResidentVerdict : std::uint8_t { Within, OverCap, Unavailable };

// Unreadable is Unavailable; a size above the cap is OverCap; a size at the cap is Within.
[[nodiscard]] constexpr ResidentVerdict judge_resident(std::optional<std::uint64_t> size,
                                                       std::uint64_t cap) noexcept {
  if (!size) return ResidentVerdict::Unavailable;
  return *size > cap ? ResidentVerdict::OverCap : ResidentVerdict::Within;
}

// One probe: returns when the resident size is readable and within the cap, otherwise ends
// the process with 72 (unreadable) or 71 (above the cap).
void probe_resident_or_abort(ResidentQuery query, std::uint64_t cap) noexcept;

// The start-up probe, then the detached "memory-guard" thread probing every period until the
// process ends. Ends the process with 72 when the thread cannot be started. Call once.
void start_memory_guard(ResidentQuery query = nullptr, std::uint64_t cap = kMemoryCap,
                        std::uint64_t period_nanos = kMemoryGuardPeriodNanos) noexcept;

// The guard thread's endless loop: sleep one period, probe.
[[noreturn]] void memory_guard_loop(ResidentQuery query, std::uint64_t cap, std::uint64_t period_nanos) noexcept;

}  // namespace drevanto::platform
