/*
 * Reads the system's monotonic clock as a single nanosecond count, and builds elapsed times and
 * uninterrupted sleeps on it.
 */
#include "platform/clock.hpp"

#include <cerrno>
#include <ctime>

namespace drevanto::platform {

std::uint64_t monotonic_nanos() noexcept {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

double millis_since(std::uint64_t start_nanos) noexcept {
  const std::uint64_t now = monotonic_nanos();
  // The subtraction below is unsigned, so a start later than now would wrap to an enormous time.
  if (now <= start_nanos) return 0.0;
  return static_cast<double>(now - start_nanos) / 1'000'000.0;
}

void sleep_nanos(std::uint64_t nanos) noexcept {
  timespec want{};
  want.tv_sec = static_cast<time_t>(nanos / 1'000'000'000ull);
  want.tv_nsec = static_cast<long>(nanos % 1'000'000'000ull);
  // nanosleep leaves the unslept rest here when a signal interrupts it.
  timespec left{};
  while (::nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

}  // namespace drevanto::platform
