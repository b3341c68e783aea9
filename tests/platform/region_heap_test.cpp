#include "platform/region_heap.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace drevanto::platform::DREVANTO_TEST_FILE_ID {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct ScopedHeap {
  explicit ScopedHeap(std::size_t capacity) { reserved = heap.reserve(capacity); }
  ~ScopedHeap() { heap.unreserve(); }
  RegionHeap heap;
  bool reserved = false;
};

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(RegionHeapTest, BlocksFitTheirSizeAndAlignmentWithoutOverlapping) {
  ScopedHeap scoped(64 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  struct Case {
    std::size_t size;
    std::size_t alignment;
  };
  const Case cases[] = {{0, 16},     {1, 16},       {16, 16},     {17, 16},       {1000, 16},  {1024, 16},
                        {1025, 16},  {4097, 16},    {65536, 16},  {65537, 16},    {kMiB, 16},  {3 * kMiB + 5, 16},
                        {8, 32},     {100, 64},     {24, 256},    {1500, 1024},   {10, 4096},  {70000, 4096},
                        {50, 8192},  {5000, 65536}, {kMiB, 2 * kMiB}};
  std::vector<std::pair<std::uintptr_t, std::size_t>> taken;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size << " alignment " << c.alignment);
    void* block = heap.allocate(c.size, c.alignment);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(heap.owns(block));
    EXPECT_EQ(address(block) % c.alignment, 0u);
    const std::size_t usable = heap.usable_size(block);
    EXPECT_GE(usable, std::max<std::size_t>(c.size, 1));
    std::memset(block, 0xA5, usable);
    taken.emplace_back(address(block), usable);
  }
  std::sort(taken.begin(), taken.end());
  for (std::size_t i = 1; i < taken.size(); ++i) {
    EXPECT_LE(taken[i - 1].first + taken[i - 1].second, taken[i].first) << "blocks " << i - 1 << " and " << i;
  }
  // What is faulted in ahead starts past every block and ends with the region.
  EXPECT_LE(taken.back().first + taken.back().second, address(heap.untouched()));
  EXPECT_EQ(heap.untouched_size(), 64 * kMiB - heap.carved_bytes());
  EXPECT_EQ(heap.allocate(16, 48), nullptr);  // not a power of two
  EXPECT_EQ(heap.allocate(16, std::size_t{1} << 32), nullptr);
  EXPECT_EQ(heap.allocate(128 * kMiB), nullptr);  // more than the region
  int outside = 0;
  EXPECT_FALSE(heap.owns(&outside));
  heap.release(&outside);  // not the heap's: ignored
  heap.release(nullptr);
}

TEST(RegionHeapTest, FreedBlocksAreReusedBeforeFreshMemory) {
  ScopedHeap scoped(64 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  for (const std::size_t size : {std::size_t{24}, std::size_t{520}, std::size_t{3000}, std::size_t{40000},
                                 std::size_t{200000}}) {
    SCOPED_TRACE(size);
    std::vector<void*> blocks(300);
    for (void*& b : blocks) b = heap.allocate(size);
    const std::size_t carved = heap.carved_bytes();
    for (void* b : blocks) heap.release(b);
    for (int round = 0; round < 3; ++round) {
      for (void*& b : blocks) b = heap.allocate(size);
      EXPECT_EQ(heap.carved_bytes(), carved);
      for (void* b : blocks) heap.release(b);
    }
  }
}

// A short run asks for a few blocks of many sizes: each size costs the pages of one block at
// first, and a size asked for often still gets spans of many blocks.
TEST(RegionHeapTest, AFewBlocksOfEachSizeTouchFewPages) {
  ScopedHeap scoped(64 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  std::size_t one_block_pages = 0;
  for (std::size_t size = 16; size <= RegionHeap::kLargestSmall; size += size < 1024 ? 16 : size / 4) {
    void* block = heap.allocate(size);
    ASSERT_NE(block, nullptr);
    one_block_pages += (heap.usable_size(block) + RegionHeap::kPageSize - 1) / RegionHeap::kPageSize;
  }
  EXPECT_LE(heap.carved_bytes(), one_block_pages * RegionHeap::kPageSize);

  // Ten thousand blocks of one size: spans grow, so the pages they take are few and full.
  const std::size_t before = heap.carved_bytes();
  for (int i = 0; i < 10000; ++i) ASSERT_NE(heap.allocate(48), nullptr);
  EXPECT_LE(heap.carved_bytes() - before, 10000 * 48 + 64 * RegionHeap::kPageSize);
}

// Memory freed in one size serves any other once fresh pages run out: spans whose blocks are all
// free go back to the runs.
TEST(RegionHeapTest, MemoryFreedInOneSizeServesAnother) {
  constexpr std::size_t kRegion = 16 * kMiB;
  ScopedHeap scoped(kRegion);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  std::vector<void*> blocks;
  for (const std::size_t size : {std::size_t{48}, std::size_t{80}, std::size_t{3000}, std::size_t{48}}) {
    SCOPED_TRACE(size);
    while (void* block = heap.allocate(size)) blocks.push_back(block);
    EXPECT_GE(blocks.size() * size, kRegion / 10 * 9);
    for (void* b : blocks) heap.release(b);
    blocks.clear();
  }
  void* run = heap.allocate(kRegion / 2);
  ASSERT_NE(run, nullptr);
  // Blocks still live keep their span: only whole free spans leave their class.
  std::vector<void*> held;
  while (void* block = heap.allocate(64)) held.push_back(block);
  ASSERT_GT(held.size(), 1000u);
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (i % 64 != 0) heap.release(held[i]);
  }
  EXPECT_EQ(heap.allocate(kRegion / 8), nullptr);
  for (std::size_t i = 0; i < held.size(); i += 64) std::memset(held[i], 0x5A, 64);
  for (std::size_t i = 0; i < held.size(); i += 64) heap.release(held[i]);
  EXPECT_NE(heap.allocate(kRegion / 8), nullptr);
  heap.release(run);
}

TEST(RegionHeapTest, FreedRunsJoinTheirNeighbours) {
  ScopedHeap scoped(64 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  constexpr std::size_t kRun = 100 * RegionHeap::kPageSize;
  void* a = heap.allocate(kRun);
  void* b = heap.allocate(kRun);
  void* c = heap.allocate(kRun);
  void* pin = heap.allocate(kRun);  // keeps the three off the front
  ASSERT_EQ(address(b), address(a) + kRun);
  ASSERT_EQ(address(c), address(b) + kRun);
  const std::size_t carved = heap.carved_bytes();
  heap.release(a);
  heap.release(c);
  heap.release(b);  // joins both sides
  void* whole = heap.allocate(3 * kRun);
  EXPECT_EQ(whole, a);
  EXPECT_EQ(heap.carved_bytes(), carved);
  heap.release(whole);

  // A part of a free run is taken from its start; the rest stays free and is found again.
  void* part = heap.allocate(kRun);
  void* rest = heap.allocate(2 * kRun);
  EXPECT_EQ(part, a);
  EXPECT_EQ(rest, b);
  heap.release(part);
  heap.release(rest);

  // A run freed at the front gives its pages back to the front, joined with free runs before it.
  heap.release(pin);
  void* big = heap.allocate(4 * kRun);
  EXPECT_EQ(big, a);
  EXPECT_EQ(heap.carved_bytes(), carved);
}

TEST(RegionHeapTest, AFullRegionRefusesUntilBlocksAreFreed) {
  ScopedHeap scoped(4 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  std::vector<void*> runs;
  while (void* run = heap.allocate(kMiB / 2)) runs.push_back(run);
  EXPECT_EQ(runs.size(), 8u);
  EXPECT_EQ(heap.allocate(16), nullptr);  // no page left for a span either
  heap.release(runs.back());
  runs.pop_back();
  std::vector<void*> small;
  while (void* block = heap.allocate(100)) small.push_back(block);
  EXPECT_GE(small.size() * 112, kMiB / 2 - 4 * RegionHeap::kPageSize);
  heap.release(small.front());
  EXPECT_EQ(heap.allocate(100), small.front());
  EXPECT_EQ(heap.allocate(kMiB / 2), nullptr);
  heap.release(runs.front());
  EXPECT_EQ(heap.allocate(kMiB / 2), runs.front());
}

// The program's one child (which lets go of a replaced file) needs none of the heap, and a fork
// that copied its page tables cost up to 0.7 ms on a large drawing.
TEST(RegionHeapTest, AForkedChildDoesNotGetTheRegion) {
  ScopedHeap scoped(8 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  auto* block = static_cast<char*>(scoped.heap.allocate(3 * kMiB));
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 3 * kMiB);
  const auto page = reinterpret_cast<void*>(address(block) & ~(RegionHeap::kPageSize - 1));
  ASSERT_EQ(::mprotect(page, RegionHeap::kPageSize, PROT_READ | PROT_WRITE), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Changing the protection of a page the child does not have fails.
  if (child == 0) ::_exit(::mprotect(page, RegionHeap::kPageSize, PROT_READ | PROT_WRITE) == 0 ? 1 : 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child has the region";
  EXPECT_EQ(block[3 * kMiB - 1], 1);  // the parent keeps it
  scoped.heap.release(block);
}

TEST(RegionHeapTest, BlocksFreedOnOneThreadServeAnother) {
  ScopedHeap scoped(256 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  constexpr int kBlocks = 20000;
  constexpr std::size_t kSize = 64;
  std::vector<void*> blocks(kBlocks);
  std::thread([&] {
    for (void*& b : blocks) b = heap.allocate(kSize);
  }).join();
  std::thread([&] {
    for (void* b : blocks) heap.release(b);
  }).join();
  const std::size_t carved = heap.carved_bytes();
  std::thread([&] {
    for (void*& b : blocks) b = heap.allocate(kSize);
  }).join();
  // All but what the freeing thread kept for itself came back.
  EXPECT_LT(heap.carved_bytes() - carved, kBlocks * kSize / 4);
}

// A thread that goes idle hands on its spans' pages that no block reached, and its freed blocks:
// another thread takes both before it carves fresh pages. The free runs are counted as they
// come and go.
// Blocks of several KiB, freed by a thread still at work, serve another thread and another size
// at once: a thread keeps no span or list of such sizes, which on many threads held megabytes
// that only the keeping thread could use.
TEST(RegionHeapTest, LargerBlocksFreedOnAWorkingThreadServeAnyThreadAndSize) {
  ScopedHeap scoped(256 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  std::size_t total = 0;
  std::vector<void*> blocks;
  for (const std::size_t size : {5000, 8192, 12000, 16384, 24000, 32768, 49152, 65536}) {
    for (int i = 0; i < 12; ++i) {
      blocks.push_back(heap.allocate(size));
      ASSERT_NE(blocks.back(), nullptr);
      total += heap.usable_size(blocks.back());
    }
  }
  // A block that stays keeps the freed ones off the front, so they wait as free runs.
  void* const stays = heap.allocate(16);
  ASSERT_NE(stays, nullptr);
  for (void* b : blocks) heap.release(b);  // this thread goes on, it never idles
  const std::size_t carved = heap.carved_bytes();
  std::thread([&] {
    const std::size_t each = RegionHeap::block_size(40000);
    for (std::size_t taken = each; taken <= total; taken += each) {
      void* b = heap.allocate(40000);
      ASSERT_NE(b, nullptr);
      std::memset(b, 0x5A, 40000);
    }
  }).join();
  EXPECT_EQ(heap.carved_bytes(), carved);
  heap.release(stays);
}

TEST(RegionHeapTest, AThreadGoingIdleHandsOnWhatItKeptReady) {
  ScopedHeap scoped(256 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  EXPECT_EQ(heap.free_run_bytes(), 0u);
  constexpr std::size_t kSize = 3072;  // a class whose spans are several pages
  std::vector<void*> kept;
  std::vector<void*> freed;
  std::thread([&] {
    // Spans grow as a thread takes more, so the last one is mostly unreached.
    for (int i = 0; i < 5; ++i) kept.push_back(heap.allocate(kSize));
    for (int i = 0; i < 40; ++i) freed.push_back(heap.allocate(RegionHeap::kLargestSmall));
    for (void* b : freed) heap.release(b);
    kept.push_back(heap.allocate(RegionHeap::kLargestSmall + 1));  // keeps the spans off the front
    heap.release_thread_spare();
  }).join();
  const std::size_t carved = heap.carved_bytes();
  const std::size_t handed_on = heap.free_run_bytes();
  EXPECT_GE(handed_on, RegionHeap::kPageSize);
  std::thread([&] {
    // The freed blocks come from the shared lists, and this thread's first span of the larger
    // class (one block's pages) from the pages handed on.
    for (std::size_t i = 0; i < freed.size() / 2; ++i) EXPECT_NE(heap.allocate(RegionHeap::kLargestSmall), nullptr);
    EXPECT_NE(heap.allocate(kSize), nullptr);
  }).join();
  EXPECT_EQ(heap.carved_bytes(), carved);
  // Blocks of the trimmed span are still whole and freed as before.
  for (void* b : kept) {
    std::memset(b, 0x5A, std::min(kSize, heap.usable_size(b)));
    heap.release(b);
  }
  // Without anything kept, nothing is handed on.
  std::thread([&] { heap.release_thread_spare(); }).join();
}

// Threads that ask for a block or two of a class carve them from pages the class shares, half a
// page at a time: a page of every class for every thread held megabytes on fifteen threads.
// Blocks of one page still never overlap.
TEST(RegionHeapTest, ThreadsAskingForFewBlocksOfAClassShareItsPages) {
  ScopedHeap scoped(64 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  constexpr int kThreads = 15;
  std::vector<std::size_t> sizes;
  for (std::size_t size = 16; size <= RegionHeap::kLargestSmall; size += size < 1024 ? 16 : size / 4) sizes.push_back(size);
  // Each thread holds at most half a page of each class (a block, when that is more), and each
  // class one part page.
  std::size_t most_pages = 0;
  for (const std::size_t size : sizes) {
    const std::size_t per_page =
        RegionHeap::kPageSize / std::max(RegionHeap::block_size(size), RegionHeap::kPageSize / 2);
    most_pages += (kThreads + per_page - 1) / per_page + 1;
  }
  std::vector<std::vector<std::uint64_t*>> blocks(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (const std::size_t size : sizes) {
        auto* words = static_cast<std::uint64_t*>(heap.allocate(size));
        if (words == nullptr) return;
        std::fill_n(words, size / 8, address(words));
        blocks[static_cast<std::size_t>(t)].push_back(words);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_LE(heap.carved_bytes(), most_pages * RegionHeap::kPageSize);
  for (std::size_t t = 0; t < blocks.size(); ++t) {
    ASSERT_EQ(blocks[t].size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const std::uint64_t* words = blocks[t][i];
      EXPECT_EQ(std::count(words, words + sizes[i] / 8, address(words)), static_cast<std::ptrdiff_t>(sizes[i] / 8));
      heap.release(blocks[t][i]);
    }
  }
}

TEST(RegionHeapTest, FreeRunsAreCountedUntilTheyAreTakenOrJoinTheFront) {
  ScopedHeap scoped(64 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  constexpr std::size_t kRun = 50 * RegionHeap::kPageSize;
  void* a = heap.allocate(kRun);
  void* b = heap.allocate(kRun);
  void* c = heap.allocate(kRun);
  heap.release(a);
  EXPECT_EQ(heap.free_run_bytes(), kRun);
  heap.release(b);  // joins a
  EXPECT_EQ(heap.free_run_bytes(), 2 * kRun);
  void* part = heap.allocate(kRun / 2);
  EXPECT_EQ(part, a);
  EXPECT_EQ(heap.free_run_bytes(), 2 * kRun - kRun / 2);
  heap.release(part);
  heap.release(c);  // the last before the front: all of it is front again, none a free run
  EXPECT_EQ(heap.free_run_bytes(), 0u);
  EXPECT_EQ(heap.allocate(3 * kRun), a);
}

TEST(RegionHeapTest, ThreadsAllocatingAndFreeingEachOthersBlocksKeepThemIntact) {
  ScopedHeap scoped(1024 * kMiB);
  ASSERT_TRUE(scoped.reserved);
  RegionHeap& heap = scoped.heap;
  constexpr int kThreads = 8;
  constexpr int kSteps = 20000;
  struct Block {
    std::uint64_t* words;
    std::size_t count;
    std::uint64_t tag;
  };
  std::mutex handover_lock;
  std::vector<Block> handover;
  std::atomic<bool> go{false};
  std::atomic<int> damaged{0};
  std::atomic<int> refused{0};
  // Every word of a small block, and the ends and one word a page of a large one, hold the
  // block's own tag: a block handed out twice, or overlapping another, loses some.
  const auto tagged = [](std::size_t i, std::size_t count) { return i < 16 || i + 16 >= count || i % 512 == 0; };
  const auto check_and_free = [&](const Block& b) {
    for (std::size_t i = 0; i < b.count; ++i) {
      if (tagged(i, b.count) && b.words[i] != b.tag + i) {
        damaged.fetch_add(1);
        break;
      }
    }
    heap.release(b.words);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937_64 random(1234 + t);
      std::vector<Block> mine;
      while (!go.load()) {
      }
      for (int step = 0; step < kSteps; ++step) {
        const unsigned pick = random() % 100;
        std::size_t size = pick < 70 ? 8 + random() % 1200 : pick < 98 ? 1024 + random() % 70000 : random() % (2 * kMiB);
        size = std::max<std::size_t>(size, 8);
        auto* words = static_cast<std::uint64_t*>(heap.allocate(size, pick % 7 == 0 ? 64 : 16));
        if (words == nullptr) {
          refused.fetch_add(1);
          continue;
        }
        const Block b{words, size / 8, (std::uint64_t{static_cast<unsigned>(t)} << 48) | (std::uint64_t(step) << 24)};
        for (std::size_t i = 0; i < b.count; ++i) {
          if (tagged(i, b.count)) words[i] = b.tag + i;
        }
        mine.push_back(b);
        if (random() % 3 == 0) {
          std::lock_guard lock(handover_lock);
          handover.push_back(mine.back());
          mine.pop_back();
        }
        if (!mine.empty() && (mine.size() > 64 || random() % 4 == 0)) {
          const std::size_t at = random() % mine.size();
          check_and_free(mine[at]);
          mine[at] = mine.back();
          mine.pop_back();
        }
        // Going idle now and then gives back this thread's unreached pages while the others carve
        // and free, some from the ends their classes share.
        if (random() % 512 == 0) heap.release_thread_spare();
        if (random() % 2 == 0) {
          Block other{};
          {
            std::lock_guard lock(handover_lock);
            if (!handover.empty()) {
              other = handover.back();
              handover.pop_back();
            }
          }
          if (other.words != nullptr) check_and_free(other);
        }
      }
      for (const Block& b : mine) check_and_free(b);
    });
  }
  go.store(true);
  for (auto& t : threads) t.join();
  for (const Block& b : handover) check_and_free(b);
  EXPECT_EQ(damaged.load(), 0);
  EXPECT_EQ(refused.load(), 0);
}

TEST(RegionHeapTest, AThreadTurningToAnotherHeapDropsWhatItKeptOfTheFirst) {
  auto first = std::make_unique<ScopedHeap>(16 * kMiB);
  ASSERT_TRUE(first->reserved);
  void* block = first->heap.allocate(48);
  first->heap.release(block);  // kept in this thread's list
  first.reset();
  ScopedHeap second(16 * kMiB);
  ASSERT_TRUE(second.reserved);
  void* fresh = second.heap.allocate(48);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(second.heap.owns(fresh));
  std::memset(fresh, 0, 48);
  EXPECT_FALSE(second.heap.reserve(16 * kMiB));  // one region per heap
}

}  // namespace
}  // namespace drevanto::platform::DREVANTO_TEST_FILE_ID
