/*
 * Checks the platform helpers against the running process: memory in use, sleeping under signals,
 * detached threads, environment variables and the process id. The statm parser is tested on fixed
 * texts, while the other tests work on live process state and undo their changes to the signal
 * handler and the environment. The thread tests get their results through a future, since a
 * detached thread cannot be joined.
 */
#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/environment.hpp"
#include "platform/process.hpp"
#include "platform/resident_memory.hpp"
#include "platform/thread.hpp"

namespace drevanto::platform::DREVANTO_TEST_FILE_ID {
namespace {

TEST(ResidentMemoryTest, StatmTextGivesPagesTimesPageSize) {
  struct Case {
    const char* text;
    std::uint64_t page;
    std::optional<std::uint64_t> expect;
  };
  // The second field counts: 567 pages of 4096 bytes give 2322432. Two fields are enough, but one
  // is not, and a page size of 0 gives no value.
  const Case cases[] = {
      {"1234 567 89 1 0 100 0\n", 4096, 567ull * 4096},
      {"10 0 0 0 0 0 0", 4096, 0},
      {"10 20", 16384, 20ull * 16384},
      {"10", 4096, std::nullopt},
      {"", 4096, std::nullopt},
      {"10 x20 3", 4096, std::nullopt},
      {"10 20x 3", 4096, std::nullopt},
      {"10 99999999999999999999 0", 4096, std::nullopt},  // past 64 bits
      {"10 18446744073709551615 0", 2, std::nullopt},     // product past 64 bits
      {"10 20 0", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_statm_resident(c.text, c.page), c.expect);
  }
}

TEST(ResidentMemoryTest, OwnProcessIsReadableAndGrowsWithTouchedMemory) {
  const auto before = resident_size_bytes();
  ASSERT_TRUE(before.has_value());
  EXPECT_GT(*before, 0u);
  constexpr std::size_t kTouched = 64u << 20;
  std::vector<char> block(kTouched, 1);  // written, so resident
  const auto after = resident_size_bytes();
  ASSERT_TRUE(after.has_value());
  // The 16 MiB allowance lets other memory shrink between the two readings: growth of 48 MiB or
  // more passes.
  EXPECT_GE(*after + (16u << 20), *before + kTouched);
  // Reading the block here keeps it in use past the second measurement.
  EXPECT_EQ(block[kTouched - 1], 1);
}

void on_signal(int) {}

TEST(ClockTest, SleepLastsItsPeriodThroughSignals) {
  struct sigaction sa{};
  sa.sa_handler = on_signal;  // no SA_RESTART: the sleep is interrupted
  struct sigaction old{};
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  const pthread_t sleeper = ::pthread_self();
  std::atomic<bool> stop{false};
  std::thread poker([&] {
    // Twelve signals 5 ms apart span about 60 ms, so they land inside the 80 ms sleep.
    for (int i = 0; i < 12 && !stop.load(); ++i) {
      sleep_nanos(5'000'000);
      ::pthread_kill(sleeper, SIGUSR1);
    }
  });
  const std::uint64_t start = monotonic_nanos();
  sleep_nanos(80'000'000);
  const double ms = millis_since(start);
  stop.store(true);
  // The join comes before the old handler returns; a late SIGUSR1 under the default action would
  // end the process.
  poker.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_GE(ms, 80.0);
  // An unsigned difference would wrap to a huge number here; the expected result is 0.
  EXPECT_EQ(millis_since(monotonic_nanos() + 1'000'000'000), 0.0);  // a start in the future
}

TEST(ThreadTest, DetachedThreadRunsUnderItsName) {
  std::promise<std::string> seen;
  auto result = seen.get_future();
  ASSERT_TRUE(spawn_detached("memory-guard", 256 * 1024, [&seen] {
    char name[32] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    seen.set_value(name);
  }));
  EXPECT_EQ(result.get(), "memory-guard");
}

TEST(ThreadTest, LongNamesAreCutAndTinyStacksRaised) {
  struct Seen {
    std::promise<std::string> name;
  } seen;
  auto result = seen.name.get_future();
  // A one-byte stack request must still start the thread.
  ASSERT_TRUE(spawn_detached(
      "a-very-long-thread-name", 1,
      [](void* raw) {
        char name[32] = {};
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        static_cast<Seen*>(raw)->name.set_value(name);
      },
      &seen));
  // Linux thread names hold 16 bytes with the terminating null, so 15 characters remain.
  EXPECT_EQ(result.get(), "a-very-long-thr");
}

TEST(EnvironmentTest, PresentEvenWhenEmpty) {
  ::setenv("DREVANTO_PLATFORM_TEST_VAR", "", 1);
  EXPECT_TRUE(env_present("DREVANTO_PLATFORM_TEST_VAR"));
  // An empty value and a missing variable must stay distinct: the first gives "", the second
  // nullopt.
  EXPECT_EQ(env_value("DREVANTO_PLATFORM_TEST_VAR"), std::optional<std::string>(""));
  ::setenv("DREVANTO_PLATFORM_TEST_VAR", "8", 1);
  EXPECT_EQ(env_value("DREVANTO_PLATFORM_TEST_VAR"), std::optional<std::string>("8"));
  ::unsetenv("DREVANTO_PLATFORM_TEST_VAR");
  EXPECT_FALSE(env_present("DREVANTO_PLATFORM_TEST_VAR"));
  EXPECT_EQ(env_value("DREVANTO_PLATFORM_TEST_VAR"), std::nullopt);
}

TEST(ProcessTest, IdIsOurs) { EXPECT_EQ(process_id(), static_cast<int>(::getpid())); }

}  // namespace
}  // namespace drevanto::platform
