/*
 * Ends the process once its resident size passes a cap or can't be read. The starting thread
 * probes once, stores the settings and spawns a detached thread that sleeps and probes in turn. A
 * failed probe or a failed spawn ends in the same abort, which removes a replacement's unfinished
 * file before it reports and exits.
 */
#include "platform/memory_guard.hpp"

#include "platform/clock.hpp"
#include "platform/file.hpp"
#include "platform/process.hpp"
#include "platform/resident_memory.hpp"
#include "platform/thread.hpp"

namespace drevanto::platform {

namespace {

struct GuardSettings {
  ResidentQuery query;
  std::uint64_t cap;
  std::uint64_t period_nanos;
};

// Written once before the thread starts, read only by it afterwards.
GuardSettings g_guard{nullptr, kMemoryCap, kMemoryGuardPeriodNanos};

void memory_guard_thread_main(void* raw) {
  const GuardSettings settings = *static_cast<GuardSettings*>(raw);
  memory_guard_loop(settings.query, settings.cap, settings.period_nanos);
}

}  // namespace

void memory_cap_abort(int status) noexcept {
  remove_pending_replacement();
  write_stderr_raw(status == kStatusMemoryLimitExceeded ? kMemoryLimitExceededMessage
                                                        : kMemoryMonitorUnavailableMessage);
  exit_immediately(status);
}

void probe_resident_or_abort(ResidentQuery query, std::uint64_t cap) noexcept {
  // With a cap of 100, a reading of 100 returns, 101 ends with status 71 and no reading with 72.
  // The abort does not return, so no case falls into the next.
  switch (judge_resident(query(), cap)) {
    case ResidentVerdict::Within: return;
    case ResidentVerdict::OverCap: memory_cap_abort(kStatusMemoryLimitExceeded);
    case ResidentVerdict::Unavailable: memory_cap_abort(kStatusMemoryMonitorUnavailable);
  }
}

void memory_guard_loop(ResidentQuery query, std::uint64_t cap, std::uint64_t period_nanos) noexcept {
  for (;;) {
    // Sleeping comes first because the start has just probed; growth past the cap is seen at the
    // next probe.
    sleep_nanos(period_nanos);
    probe_resident_or_abort(query, cap);
  }
}

void start_memory_guard(ResidentQuery query, std::uint64_t cap, std::uint64_t period_nanos) noexcept {
  if (query == nullptr) query = resident_size_bytes;
  probe_resident_or_abort(query, cap);
  g_guard = GuardSettings{query, cap, period_nanos};
  // The loop needs a few hundred bytes of stack: the system's default is plenty.
  if (!spawn_detached("memory-guard", 0, memory_guard_thread_main, &g_guard)) {
    memory_cap_abort(kStatusMemoryMonitorUnavailable);
  }
}

}  // namespace drevanto::platform
