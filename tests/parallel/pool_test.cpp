#include "parallel/pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace drevanto::parallel::DREVANTO_TEST_FILE_ID {
namespace {

TEST(Pool, ParseThreadCount) {
  EXPECT_EQ(parse_thread_count("4"), 4u);
  EXPECT_EQ(parse_thread_count("1"), 1u);
  EXPECT_EQ(parse_thread_count("5000"), 1024u);
  for (const char* bad : {"", "0", "-2", "4x", " 4", "9999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_thread_count(bad), std::nullopt);
  }
}

TEST(Pool, ParallelForCoversEveryIndexOnceInGrainSizedPieces) {
  EXPECT_GE(thread_count(), 1u);
  std::vector<std::atomic<int>> hits(10007);
  std::atomic<bool> too_long{false};
  parallel_for(7, hits.size(), 64, [&](std::size_t first, std::size_t last) {
    if (last - first > 64) too_long = true;
    for (std::size_t i = first; i < last; ++i) hits[i].fetch_add(1);
  });
  EXPECT_FALSE(too_long);
  for (std::size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i].load(), i < 7 ? 0 : 1) << i;
  parallel_for(5, 5, 1, [&](std::size_t, std::size_t) { FAIL(); });
}

TEST(Pool, MapKeepsIndexOrderAndNests) {
  const auto squares = parallel_map<std::uint64_t>(5000, 16, [](std::size_t i) {
    // A nested loop inside a body runs on the same pool.
    const auto inner = parallel_map<std::uint64_t>(8, 1, [i](std::size_t j) { return i + j; });
    return std::accumulate(inner.begin(), inner.end(), std::uint64_t{0});
  });
  for (std::size_t i = 0; i < squares.size(); ++i) ASSERT_EQ(squares[i], 8 * i + 28);
}

TEST(Pool, GatheredPiecesJoinInOrder) {
  // Item i gives i % 3 copies of itself: pieces gather different counts, and the joined list is
  // the one a single walk gives, whatever the cut.
  const auto walk = [](std::size_t first, std::size_t last, std::vector<std::size_t>& out) {
    for (std::size_t i = first; i < last; ++i)
      for (std::size_t k = 0; k < i % 3; ++k) out.push_back(i);
  };
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{999}, std::size_t{1000}, std::size_t{5001}}) {
    std::vector<std::size_t> want;
    walk(0, n, want);
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{4096}}) {
      SCOPED_TRACE(std::to_string(n) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(parallel::gather_in_pieces<std::size_t>(n, piece, walk), want);
    }
  }
}

TEST(Pool, JoinRunsBoth) {
  int a = 0, b = 0;
  join([&] { a = 1; }, [&] { b = 2; });
  EXPECT_EQ(a + b, 3);
}

TEST(Pool, AnExceptionReachesTheCallerOnceThePiecesHaveStopped) {
  std::atomic<int> running{0};
  std::atomic<bool> overlap_after_throw{false};
  EXPECT_THROW(parallel_for(0, 64, 1,
                            [&](std::size_t first, std::size_t) {
                              running.fetch_add(1);
                              if (first == 5) {
                                running.fetch_sub(1);
                                throw std::runtime_error("piece 5");
                              }
                              std::this_thread::sleep_for(std::chrono::microseconds(200));
                              running.fetch_sub(1);
                            }),
               std::runtime_error);
  // Nothing of the loop may still run once the caller has the exception.
  overlap_after_throw = running.load() != 0;
  EXPECT_FALSE(overlap_after_throw);
  // The pool is still whole: a later loop covers every index.
  std::atomic<std::size_t> sum{0};
  parallel_for(0, 1000, 7, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) sum.fetch_add(i);
  });
  EXPECT_EQ(sum.load(), 999u * 1000u / 2);
}

TEST(Pool, LoopsFromSeveralThreadsNestedThreeDeepAllFinish) {
  // Callers of their own (a library user's threads) share the workers with nested loops.
  constexpr std::size_t kCallers = 4;
  std::vector<std::uint64_t> totals(kCallers);
  std::vector<std::thread> callers;
  for (std::size_t c = 0; c < kCallers; ++c) {
    callers.emplace_back([&totals, c] {
      std::atomic<std::uint64_t> total{0};
      parallel_for(0, 16, 1, [&](std::size_t a, std::size_t) {
        parallel_for(0, 16, 2, [&](std::size_t b0, std::size_t b1) {
          for (std::size_t b = b0; b < b1; ++b) {
            join([&] { total.fetch_add(a * 16 + b); }, [&] { total.fetch_add(1); });
          }
        });
      });
      totals[c] = total.load();
    });
  }
  for (auto& t : callers) t.join();
  for (std::size_t c = 0; c < kCallers; ++c) EXPECT_EQ(totals[c], 255u * 256u / 2 + 256u) << c;
}

// Each task runs once, whoever runs it: a worker that came free, or the caller in `wait` (in any
// order), a task's exception reaches only its own waiter, and loops run beside the tasks.
TEST(Pool, TasksAheadRunOnceAndTheirWaitsSeeThemDone) {
  constexpr std::size_t kTasks = 24;
  std::vector<std::atomic<int>> runs(kTasks);
  std::vector<std::uint64_t> results(kTasks, 0);
  const auto body = [&](std::size_t i) {
    runs[i].fetch_add(1);
    std::this_thread::sleep_for(std::chrono::microseconds(i % 3 == 0 ? 500 : 50));
    if (i == 7) throw std::runtime_error("task 7");
    results[i] = i * i + 1;
  };
  AheadTasks ahead(kTasks, body);
  std::atomic<std::size_t> sum{0};
  parallel_for(0, 1000, 10, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) sum.fetch_add(i);
  });
  EXPECT_EQ(sum.load(), 999u * 1000u / 2);
  for (std::size_t k = kTasks; k-- > 0;) {
    if (k == 7) {
      EXPECT_THROW(ahead.wait(k), std::runtime_error);
      continue;
    }
    ahead.wait(k);
    EXPECT_EQ(results[k], k * k + 1) << k;
  }
  for (std::size_t k = 0; k < kTasks; ++k) EXPECT_EQ(runs[k].load(), 1) << k;
}

// With workers, a task begins while the caller is still busy with other work.
TEST(Pool, ATaskAheadBeginsWithoutItsWait) {
  if (thread_count() < 2) GTEST_SKIP() << "needs a worker: the pool has one thread";
  std::atomic<bool> begun{false};
  const auto body = [&](std::size_t) { begun = true; };
  AheadTasks ahead(1, body);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!begun && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(begun.load());
  ahead.wait(0);
}

// A loop of one piece per thread, each waiting for all the others to be running: only a pool
// whose every worker was started (by the caller or by the workers it started) gets through.
// Run twice, so that a second loop finds them asleep and wakes them all.
TEST(Pool, EveryWorkerIsStartedForALoopThatWantsThemAll) {
  const std::size_t n = thread_count();
  if (n < 2) GTEST_SKIP() << "needs a worker: the pool has one thread";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::atomic<std::size_t> arrived{0};
    std::atomic<std::size_t> met{0};
    parallel_for(0, n, 1, [&](std::size_t, std::size_t) {
      arrived.fetch_add(1);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (arrived.load() < n && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      if (arrived.load() >= n) met.fetch_add(1);
    });
    EXPECT_EQ(met.load(), n);
  }
}

// A set given up without its waits (an error on the caller's way) neither hangs nor runs a task
// once it is gone.
TEST(Pool, TasksAheadGivenUpStopCleanly) {
  std::atomic<int> after{0};
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> gone{false};
    {
      const auto body = [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (gone) after.fetch_add(1);
      };
      AheadTasks ahead(16, body);
    }
    gone = true;
  }
  EXPECT_EQ(after.load(), 0);
}

}  // namespace
}  // namespace drevanto::parallel
