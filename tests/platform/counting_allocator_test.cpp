/*
 * Checks a capped byte counter and the allocator that charges blocks against it. The first two
 * tests drive the counter alone, once from eight racing threads; the others hand a counter to an
 * allocator together with a callback for refusals at the cap. Comparing the live count with the
 * sizes held shows whether allocation, reallocation and release stay in balance, on success and on
 * failure alike. The last test lets the callback end a child process.
 */
#include "platform/counting_allocator.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/memory_guard.hpp"

namespace drevanto::platform::DREVANTO_TEST_FILE_ID {
namespace {

// Shared by the tests here and not reset between them, so a test that reads it must zero it first.
std::atomic<int> g_cap_hits{0};
// Returns to the allocator, so a refusal can be observed as a null result.
void count_cap_hit() noexcept { g_cap_hits.fetch_add(1); }
// Must not return: in the death test, coming back from it would lead to exit code 4.
void abort_at_cap() noexcept { memory_cap_abort(kStatusMemoryLimitExceeded); }

// The alignment must not be zero, since it is the divisor.
bool aligned_to(const void* p, std::size_t a) { return reinterpret_cast<std::uintptr_t>(p) % a == 0; }

TEST(AllocationCounterTest, CapIsInclusiveAndOverflowRefused) {
  AllocationCounter c(kMemoryCap);
  EXPECT_TRUE(c.try_add(kMemoryCap - 10));
  EXPECT_TRUE(c.try_add(10));
  EXPECT_EQ(c.live(), kMemoryCap);
  EXPECT_FALSE(c.try_add(1));
  EXPECT_EQ(c.live(), kMemoryCap);
  c.sub(kMemoryCap);
  EXPECT_EQ(c.live(), 0u);

  // With the largest possible cap, comparing a wrapped sum would not help: UINT64_MAX - 1 plus 2
  // wraps to 0, which is below the cap.
  AllocationCounter wide(UINT64_MAX);
  ASSERT_TRUE(wide.try_add(UINT64_MAX - 1));
  EXPECT_FALSE(wide.try_add(2));  // would wrap to a small total
  EXPECT_EQ(wide.live(), UINT64_MAX - 1);
}

TEST(AllocationCounterTest, RacingAddersNeverPassTheCap) {
  // Not a multiple of 7: 142 additions give 994, and one more would give 1001. The 80,000 attempts
  // ask for far more than the cap, so it is certain to be reached.
  constexpr std::uint64_t kCap = 1000;
  AllocationCounter c(kCap);
  std::atomic<bool> go{false};
  std::atomic<std::uint64_t> granted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      // Holds early threads back until all are created, so that their additions really compete.
      while (!go.load()) {
      }
      for (int i = 0; i < 10'000; ++i) {
        if (c.try_add(7)) granted.fetch_add(7);
      }
    });
  }
  go.store(true);
  for (auto& t : threads) t.join();
  EXPECT_EQ(c.live(), granted.load());
  EXPECT_LE(c.live(), kCap);
  EXPECT_GT(c.live(), kCap - 7);  // the last fitting additions all got in
}

TEST(CountingAllocatorTest, PathFollowsSizeAndAlignment) {
  struct Case {
    std::size_t size, alignment;
    AllocPath path;
  };
  // The table agrees with one rule: the plain path needs an alignment no greater than the size and
  // no greater than 16. So 15 bytes at 16 go the aligned way, as do 0 bytes at 1. kMaxAlignment
  // itself is still accepted.
  const Case cases[] = {
      {2, 4, AllocPath::Aligned},   {16, 16, AllocPath::Plain},         {15, 16, AllocPath::Aligned},
      {64, 8, AllocPath::Plain},    {4096, 32, AllocPath::Aligned},     {1, 1, AllocPath::Plain},
      {0, 1, AllocPath::Aligned},   {8, kMaxAlignment, AllocPath::Aligned},
      {8, kMaxAlignment * 2, AllocPath::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size << " alignment " << c.alignment);
    EXPECT_EQ(alloc_path(c.size, c.alignment), c.path);
  }
}

TEST(CountingAllocatorTest, BlocksAreAlignedAndCounted) {
  AllocationCounter counter(kMemoryCap);
  CountingAllocator a(counter, count_cap_hit);
  struct Case {
    std::size_t size, alignment, expect_aligned;
  };
  // Alignment 4 on a 2-byte block goes through posix_memalign with 8.
  const Case cases[] = {{2, 4, 8}, {16, 16, 16}, {100, 32, 32}, {3, 4096, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size << " alignment " << c.alignment);
    void* p = a.alloc(c.size, c.alignment);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(aligned_to(p, c.expect_aligned));
    // The count is the size asked, without padding for alignment: 3 bytes at 4096 count as 3.
    EXPECT_EQ(counter.live(), c.size);
    std::memset(p, 0xAB, c.size);
    a.release(p, c.size, c.alignment);
    EXPECT_EQ(counter.live(), 0u);
  }
}

TEST(CountingAllocatorTest, ZeroedBlocksOnBothPaths) {
  AllocationCounter counter(kMemoryCap);
  CountingAllocator a(counter, count_cap_hit);
  for (const std::size_t alignment : {std::size_t{8}, std::size_t{64}}) {
    SCOPED_TRACE(alignment);
    auto* p = static_cast<unsigned char*>(a.alloc_zeroed(256, alignment));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(aligned_to(p, alignment));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], 0) << i;
    a.release(p, 256, alignment);
  }
  EXPECT_EQ(counter.live(), 0u);
}

TEST(CountingAllocatorTest, ReallocMovesTheCountAndTheBytes) {
  AllocationCounter counter(kMemoryCap);
  CountingAllocator a(counter, count_cap_hit);
  for (const std::size_t alignment : {std::size_t{8}, std::size_t{64}}) {
    SCOPED_TRACE(alignment);
    auto* p = static_cast<unsigned char*>(a.alloc(100, alignment));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i);
    auto* q = static_cast<unsigned char*>(a.realloc(p, 100, alignment, 40));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(counter.live(), 40u);
    EXPECT_TRUE(aligned_to(q, alignment));
    // The old size passed is now 40, the size after the shrink. Only those 40 bytes have defined
    // contents after growing, so the check below stops there.
    auto* r = static_cast<unsigned char*>(a.realloc(q, 40, alignment, 100));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(counter.live(), 100u);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(r[i], i);
    a.release(r, 100, alignment);
    EXPECT_EQ(counter.live(), 0u);
  }
}

TEST(CountingAllocatorTest, FailedReallocKeepsTheBlockAndTheCount) {
  AllocationCounter counter(kMemoryCap);
  CountingAllocator a(counter, count_cap_hit);
  auto* p = static_cast<unsigned char*>(a.alloc(100, 8));
  ASSERT_NE(p, nullptr);
  p[0] = 42;
  // An alignment beyond the accepted one makes the system side fail in both directions.
  EXPECT_EQ(a.realloc(p, 100, kMaxAlignment * 2, 40), nullptr);
  EXPECT_EQ(counter.live(), 100u);
  // Growing would add 100 to the count; after the failure none of that may remain.
  EXPECT_EQ(a.realloc(p, 100, kMaxAlignment * 2, 200), nullptr);
  EXPECT_EQ(counter.live(), 100u);
  EXPECT_EQ(p[0], 42);
  EXPECT_EQ(a.alloc(8, kMaxAlignment * 2), nullptr);
  EXPECT_EQ(counter.live(), 100u);
  // Released with its first size and alignment, because the failed calls left the block as it was.
  a.release(p, 100, 8);
  EXPECT_EQ(counter.live(), 0u);
}

TEST(CountingAllocatorTest, CapRefusalLeavesTheCounterAlone) {
  AllocationCounter counter(256);
  CountingAllocator a(counter, count_cap_hit);
  g_cap_hits = 0;
  void* p = a.alloc(256, 8);  // exactly at the cap
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a.alloc(1, 1), nullptr);
  EXPECT_EQ(a.alloc_zeroed(1, 1), nullptr);
  EXPECT_EQ(g_cap_hits.load(), 2);
  EXPECT_EQ(counter.live(), 256u);
  void* q = a.realloc(p, 256, 8, 128);
  ASSERT_NE(q, nullptr);
  // The growth alone would fit under 256; it is refused because 128 bytes are already live, making
  // 300.
  EXPECT_EQ(a.realloc(q, 128, 8, 300), nullptr);  // growth of 172 passes the cap
  EXPECT_EQ(g_cap_hits.load(), 3);
  EXPECT_EQ(counter.live(), 128u);
  a.release(q, 128, 8);
}

TEST(CountingAllocatorTest, WholeBlocksBalanceWithoutTheirSize) {
  AllocationCounter counter(kMemoryCap);
  CountingAllocator a(counter, count_cap_hit);
  std::vector<void*> blocks;
  for (std::size_t size : {1, 17, 100, 4000, 70000}) {
    for (std::size_t alignment : {std::size_t{16}, std::size_t{64}}) {
      void* p = a.alloc_block(size, alignment);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(aligned_to(p, alignment));
      blocks.push_back(p);
    }
  }
  // A lower bound only, as whole blocks may count more than was asked. Each size is made at two
  // alignments, hence the factor of 2: at least 148,236 bytes.
  EXPECT_GE(counter.live(), 2u * (1 + 17 + 100 + 4000 + 70000));
  for (void* p : blocks) a.release_block(p);
  EXPECT_EQ(counter.live(), 0u);
  a.release_block(nullptr);
  EXPECT_EQ(counter.live(), 0u);
}

TEST(CountingAllocatorDeathTest, PassingTheCapEndsTheProcessWith71) {
  // This style runs the test binary afresh for the child instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Charging the counter directly brings it within 64 bytes of the cap without allocating that
  // memory. Codes 3 and 4 tell a block refused too early from a cap that did not end the process.
  EXPECT_EXIT(
      {
        AllocationCounter counter(kMemoryCap);
        CountingAllocator a(counter, abort_at_cap);
        ASSERT_TRUE(counter.try_add(kMemoryCap - 64));
        void* p = a.alloc(64, 8);  // reaches the cap exactly: fine
        if (p == nullptr) std::_Exit(3);
        (void)a.alloc(1, 1);
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(71), "^vemla_memory_limit_exceeded\n$");
}

}  // namespace
}  // namespace drevanto::platform
