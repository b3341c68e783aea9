/*
 * Checks the memory guard from its pure verdict on a resident size up to the thread that polls for
 * it. The size readers are plain functions passed in, so a test chooses what the guard sees. Paths
 * that end the process run in death-test children, judged by exit status and standard error: 71
 * for over the cap, 72 for an unreadable size.
 */
#include "platform/memory_guard.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/clock.hpp"
#include "platform/resident_memory.hpp"

namespace drevanto::platform::DREVANTO_TEST_FILE_ID {
namespace {

std::optional<std::uint64_t> unreadable() noexcept { return std::nullopt; }
std::optional<std::uint64_t> over_cap() noexcept { return kMemoryCap + 1; }
std::optional<std::uint64_t> at_cap() noexcept { return kMemoryCap; }

// Readable twice (the start-up probe and the first poll), then gone.
std::atomic<int> g_calls{0};
std::optional<std::uint64_t> fails_on_third_call() noexcept {
  // fetch_add returns the old count, so calls one and two see 0 and 1 and get 1024; the third sees
  // 2 and fails.
  if (g_calls.fetch_add(1) < 2) return 1024;
  return std::nullopt;
}

TEST(MemoryGuardTest, VerdictOnTheResidentSize) {
  EXPECT_EQ(judge_resident(std::nullopt, kMemoryCap), ResidentVerdict::Unavailable);
  EXPECT_EQ(judge_resident(0, kMemoryCap), ResidentVerdict::Within);
  EXPECT_EQ(judge_resident(kMemoryCap, kMemoryCap), ResidentVerdict::Within);
  EXPECT_EQ(judge_resident(kMemoryCap + 1, kMemoryCap), ResidentVerdict::OverCap);
}

TEST(MemoryGuardTest, MessagesAreTheFixedLines) {
  // The 28 and 33 bytes include the closing newline.
  EXPECT_EQ(kMemoryLimitExceededMessage.size(), 28u);
  EXPECT_EQ(kMemoryMonitorUnavailableMessage.size(), 33u);
}

TEST(MemoryGuardTest, ProbeOfThisProcessPasses) {
  // There is nothing to assert: a failed probe would end the test process, so returning is the
  // pass.
  probe_resident_or_abort(resident_size_bytes, kMemoryCap);
  probe_resident_or_abort(at_cap, kMemoryCap);
}

class MemoryGuardDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style runs the test binary afresh for each child, so g_calls starts from 0
  // there.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MemoryGuardDeathTest, AbortWritesTheStatusMessage) {
  EXPECT_EXIT(memory_cap_abort(71), ::testing::ExitedWithCode(71), "^vemla_memory_limit_exceeded\n$");
  EXPECT_EXIT(memory_cap_abort(72), ::testing::ExitedWithCode(72), "^vemla_memory_monitor_unavailable\n$");
  // Any other status reports the monitor.
  EXPECT_EXIT(memory_cap_abort(5), ::testing::ExitedWithCode(5), "^vemla_memory_monitor_unavailable\n$");
}

TEST_F(MemoryGuardDeathTest, StartUpProbeEndsTheProcess) {
  EXPECT_EXIT(start_memory_guard(unreadable), ::testing::ExitedWithCode(72), "^vemla_memory_monitor_unavailable\n$");
  EXPECT_EXIT(start_memory_guard(over_cap), ::testing::ExitedWithCode(71), "^vemla_memory_limit_exceeded\n$");
}

TEST_F(MemoryGuardDeathTest, GuardThreadKeepsPolling) {
  EXPECT_EXIT(
      {
        start_memory_guard(fails_on_third_call, kMemoryCap, 1'000'000);
        // The main thread idles; only the guard can end the process.
        for (int i = 0; i < 5000; ++i) sleep_nanos(1'000'000);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(72), "^vemla_memory_monitor_unavailable\n$");
}

}  // namespace
}  // namespace drevanto::platform
