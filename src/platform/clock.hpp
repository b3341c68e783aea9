#pragma once
#include <cstdint>

namespace drevanto::platform {

// Nanoseconds of a clock that never goes back; only differences mean anything.
[[nodiscard]] std::uint64_t monotonic_nanos() noexcept;

// Milliseconds elapsed since a reading of monotonic_nanos(); 0.0 when the clock reads earlier.
[[nodiscard]] double millis_since(std::uint64_t start_nanos) noexcept;

// Sleeps the whole period; a signal interrupting the sleep does not shorten it.
void sleep_nanos(std::uint64_t nanos) noexcept;

}  // namespace drevanto::platform
