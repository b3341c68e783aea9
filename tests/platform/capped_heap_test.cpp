#include "platform/capped_heap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/memory_guard.hpp"

namespace drevanto::platform::DREVANTO_TEST_FILE_ID {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// A small cap, so that many times its size is quickly allocated and freed.
constexpr std::uint64_t kTestCap = 16 * kMiB;

std::atomic<int> g_cap_hits{0};
void count_cap_hit() noexcept { g_cap_hits.fetch_add(1); }
void abort_at_cap() noexcept { memory_cap_abort(kStatusMemoryLimitExceeded); }

// Phases of one size range each, every phase filling three quarters of the cap and freeing it
// again: a heap that kept freed memory for the size it was freed in would run out after a few.
// (Blocks that outlive a phase scattered over its spans would pin them: no heap gives a span
// with a live block to another size.)
TEST(CappedHeapTest, AllocatingAndFreeingManyTimesTheCapStaysWithinIt) {
  g_cap_hits = 0;
  CappedHeap heap(kTestCap, count_cap_hit);
  ASSERT_TRUE(heap.reserve());
  struct Phase {
    std::size_t least;
    std::size_t most;
  };
  const Phase phases[] = {{16, 48},     {49, 200},       {1000, 1100},   {201, 999},   {20000, 65536},
                          {65537, kMiB}, {16, 4096},      {kMiB, 3 * kMiB}, {33, 80},    {2000, 30000}};
  std::mt19937 random(7);
  std::vector<void*> live;
  std::uint64_t allocated = 0;
  for (int round = 0; round < 4; ++round) {
    for (const Phase& phase : phases) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " sizes " << phase.least << "-" << phase.most);
      std::uniform_int_distribution<std::size_t> size_of(phase.least, phase.most);
      for (;;) {
        const std::size_t size = size_of(random);
        if (heap.live() + RegionHeap::counted_size(size) > kTestCap / 4 * 3) break;
        void* block = heap.allocate(size, 16);
        ASSERT_NE(block, nullptr) << "live " << heap.live();
        std::memset(block, 0xC3, size < 64 ? size : 64);
        live.push_back(block);
        allocated += size;
      }
      // All of it goes, in an order unlike the allocations'.
      std::shuffle(live.begin(), live.end(), random);
      for (void* block : live) heap.release(block);
      live.clear();
    }
  }
  for (void* block : live) heap.release(block);
  EXPECT_GE(allocated, 20 * kTestCap);
  EXPECT_EQ(g_cap_hits.load(), 0);
  EXPECT_EQ(heap.live(), 0u);
  heap.unreserve();
}

constexpr std::size_t asked(std::size_t size) { return size == 0 ? 16 : (size + 15) / 16 * 16; }

// The cap counts what is asked (rounded up to the 16 bytes every block is aligned to), not the
// class or the run of pages that serves it: 4097 bytes had counted a run of 8192.
TEST(CappedHeapTest, LiveBytesAreTheSizesAsked) {
  g_cap_hits = 0;
  CappedHeap heap(kTestCap, count_cap_hit);
  ASSERT_TRUE(heap.reserve());
  std::vector<void*> blocks;
  std::uint64_t expected = 0;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{1025}, std::size_t{1300},
                                 std::size_t{4000}, std::size_t{4097}, std::size_t{70000}, kMiB + 1}) {
    for (const std::size_t alignment : {std::size_t{8}, std::size_t{16}, std::size_t{64}, std::size_t{8192}}) {
      SCOPED_TRACE(::testing::Message() << "size " << size << " alignment " << alignment);
      // Twice, so that a block reused from a freed one counts its own size, not the last one's.
      for (int pass = 0; pass < 2; ++pass) {
        const std::uint64_t before = heap.live();
        void* block = heap.allocate(size, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
        const std::size_t counted = heap.live() - before;
        EXPECT_EQ(counted, RegionHeap::counted_size(size, alignment));
        EXPECT_EQ(heap.region().counted_size(block), counted);
        EXPECT_GE(counted, asked(size));
        if (alignment <= 16) {
          EXPECT_EQ(counted, asked(size));
        }
        if (pass == 0) {
          heap.release(block);
          EXPECT_EQ(heap.live(), before);
          (void)heap.allocate(size + 15 < 4096 ? 1 : size - 15, alignment);  // a neighbour of other slack
        } else {
          expected += counted;
          blocks.push_back(block);
        }
      }
    }
  }
  EXPECT_GE(heap.live(), expected);
  // A block the cap does not admit is refused with the count unchanged.
  const std::uint64_t held = heap.live();
  EXPECT_EQ(heap.allocate(kTestCap, 16), nullptr);
  EXPECT_EQ(g_cap_hits.load(), 1);
  EXPECT_EQ(heap.live(), held);
  heap.unreserve();
}

TEST(CappedHeapTest, BlocksJustPastAPageFillTheCap) {
  g_cap_hits = 0;
  CappedHeap heap(kTestCap, count_cap_hit);
  ASSERT_TRUE(heap.reserve());
  std::vector<void*> blocks;
  for (std::uint64_t i = 0; i < kTestCap / asked(4097); ++i) {
    void* block = heap.allocate(4097, 16);
    ASSERT_NE(block, nullptr) << "block " << i << " live " << heap.live();
    blocks.push_back(block);
  }
  EXPECT_EQ(g_cap_hits.load(), 0);
  EXPECT_GT(heap.live(), kTestCap - asked(4097));
  for (void* block : blocks) heap.release(block);
  EXPECT_EQ(heap.live(), 0u);
  heap.unreserve();
}

// Small blocks of four sizes, every 400th kept alive, pin every span they were carved in: the
// region fills with spans no other size can use. What the cap admits is still made (by the
// system past the region), counted like any other block, and taken back.
TEST(CappedHeapTest, FragmentationNeverRefusesWhatTheCapAdmits) {
  g_cap_hits = 0;
  CappedHeap heap(kTestCap, count_cap_hit);
  ASSERT_TRUE(heap.reserve());
  std::vector<void*> kept;
  for (const std::size_t size : {std::size_t{16}, std::size_t{48}, std::size_t{112}, std::size_t{496},
                                 std::size_t{16}, std::size_t{48}, std::size_t{112}, std::size_t{496}}) {
    SCOPED_TRACE(size);
    std::vector<void*> phase;
    while (heap.live() + size <= kTestCap / 4 * 3) {
      void* block = heap.allocate(size, 16);
      ASSERT_NE(block, nullptr) << "live " << heap.live();
      std::memset(block, 0x3C, size);
      phase.push_back(block);
    }
    for (std::size_t i = 0; i < phase.size(); ++i) {
      if (i % 400 == 0) kept.push_back(phase[i]);
      else heap.release(phase[i]);
    }
  }
  EXPECT_GT(heap.region().carved_bytes(), heap.region().untouched_size()) << "the region has filled";
  std::vector<void*> large;
  while (heap.live() + kMiB <= kTestCap) {
    void* block = heap.allocate(kMiB, 16);
    ASSERT_NE(block, nullptr) << "live " << heap.live();
    std::memset(block, 0x5A, kMiB);
    large.push_back(block);
  }
  ASSERT_GT(large.size(), kTestCap / kMiB / 2);
  EXPECT_EQ(g_cap_hits.load(), 0);
  EXPECT_EQ(heap.allocate(kMiB, 16), nullptr);  // past the cap
  EXPECT_EQ(g_cap_hits.load(), 1);
  for (void* block : large) heap.release(block);
  for (void* block : kept) heap.release(block);
  EXPECT_EQ(heap.live(), 0u);
  heap.unreserve();
}

// Threads count against credits taken ahead: what they still hold when another thread reaches the
// cap goes back first, so a block that fits the cap is admitted.
TEST(CappedHeapTest, CreditsOtherThreadsHoldDoNotRefuseABlockThatFits) {
  g_cap_hits = 0;
  CappedHeap heap(kTestCap, count_cap_hit);
  ASSERT_TRUE(heap.reserve());
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&heap] { heap.release(heap.allocate(100, 16)); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(heap.live(), 0u);
  std::vector<void*> blocks;
  for (std::uint64_t i = 0; i < kTestCap / kMiB; ++i) {
    void* block = heap.allocate(kMiB, 16);
    ASSERT_NE(block, nullptr) << "block " << i;
    blocks.push_back(block);
  }
  EXPECT_EQ(heap.live(), kTestCap);
  EXPECT_EQ(g_cap_hits.load(), 0);
  EXPECT_EQ(heap.allocate(1, 16), nullptr);
  EXPECT_EQ(g_cap_hits.load(), 1);
  for (void* block : blocks) heap.release(block);
  EXPECT_EQ(heap.live(), 0u);
  heap.unreserve();
}

// Many threads allocating and freeing at once, blocks freed on other threads than made them: the
// count comes back to nothing and the cap is never reached.
TEST(CappedHeapTest, ThreadsAllocatingAtOnceKeepTheCountRight) {
  g_cap_hits = 0;
  CappedHeap heap(kTestCap, count_cap_hit);
  ASSERT_TRUE(heap.reserve());
  constexpr int kThreads = 8;
  std::vector<std::vector<void*>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&heap, &made, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      std::uniform_int_distribution<std::size_t> size_of(1, 9000);
      std::vector<void*> mine;
      for (int i = 0; i < 20000; ++i) {
        if (mine.size() < 200) {
          mine.push_back(heap.allocate(size_of(random), 16));
        } else {
          heap.release(mine[i % mine.size()]);
          mine[i % mine.size()] = mine.back();
          mine.pop_back();
        }
      }
      made[t] = std::move(mine);
    });
  for (std::thread& t : threads) t.join();
  for (const auto& list : made)
    for (void* block : list) {
      ASSERT_NE(block, nullptr);
      heap.release(block);
    }
  EXPECT_EQ(heap.live(), 0u);
  EXPECT_EQ(g_cap_hits.load(), 0);
  heap.unreserve();
}

TEST(CappedHeapDeathTest, PassingTheCapEndsTheProcessWith71) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CappedHeap heap(kTestCap, abort_at_cap);
        if (!heap.reserve()) std::_Exit(2);
        // Freed memory does not count: the cap is passed by live bytes only.
        for (int i = 0; i < 100; ++i) heap.release(heap.allocate(kTestCap / 2, 16));
        for (std::uint64_t i = 0; i < kTestCap / kMiB; ++i) {
          if (heap.allocate(kMiB, 16) == nullptr) std::_Exit(3);
        }
        if (heap.live() != kTestCap) std::_Exit(4);  // exactly at the cap: admitted
        (void)heap.allocate(1, 16);
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(71), "^vemla_memory_limit_exceeded\n$");
}

// A block no heap can make ends the run as the cap does, not with an exception or a null.
TEST(CappedHeapDeathTest, ARefusedBlockEndsTheProcessWith71) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CappedHeap heap(kTestCap, abort_at_cap);
        if (!heap.reserve()) std::_Exit(2);
        (void)heap.allocate(16, std::size_t{1} << 40);
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(71), "^vemla_memory_limit_exceeded\n$");
}

}  // namespace
}  // namespace drevanto::platform::DREVANTO_TEST_FILE_ID
