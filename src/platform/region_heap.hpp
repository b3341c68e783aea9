#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

namespace drevanto::platform {

// The program's heap: one region of address space reserved up front, which no block ever leaves.
// It counts nothing itself: `CappedHeap` holds its live bytes against the memory cap.
//
// A run is short and most of its cost is fresh memory: the region asks for 2 MiB pages, and the
// system clears a whole one the first time any byte of it is touched. So everything is packed
// into as few pages as possible. Every thread carves from one front: small blocks live in spans
// of a few pages, each span holding blocks of one size class, and large blocks are runs of 4 KiB
// pages from the same front (a freed run joins its free neighbours and is reused first). An
// allocator with a segment of its own per thread, or a page per size class per thread, clears
// pages of 2 MiB that each thread only begins to fill.
//
// A thread's first blocks of a class, two pages of them, are carved in pieces of 2 KiB from ends
// of spans the class shares, under its lock; only a thread that goes on asking for the class takes
// spans of its own. A thread that asks for a few blocks each of fifty classes then holds no part
// span of each (on fifteen threads, such spans held 1.5-2 MB).
//
// Freed blocks are kept for reuse, never handed back to the system. Each thread keeps the freed
// blocks of a class in a list of its own (no lock, no atomic); a list that grows long gives a
// batch to a list shared by all threads, which a thread out of blocks takes from before it carves
// fresh memory, so blocks freed on one thread serve the others. When no fresh pages are left, the
// spans whose blocks all wait in the shared lists go back to the free runs, so memory freed in one
// size serves any other (`reclaim_spans`).
//
// Thread safety: allocate and release may be called from any thread at once. A thread's lists
// belong to one heap at a time; a thread that turns to another heap drops its lists (a test's
// concern only: the program has one heap).
class RegionHeap {
 public:
  static constexpr std::size_t kPageSize = 4096;
  // Requests up to this size are served from spans; larger ones take runs of pages. Runs are
  // shared by all threads and join their free neighbours, while every thread keeps a span and a
  // list of freed blocks of each class it uses: classes of tens of KiB held a few hundred KiB per
  // thread that no other size or thread could use, 2 MiB and more on fifteen threads.
  static constexpr std::size_t kLargestSmall = 4096;

  constexpr RegionHeap() noexcept = default;
  RegionHeap(const RegionHeap&) = delete;
  RegionHeap& operator=(const RegionHeap&) = delete;
  // Trivial, so that the program's heap outlives every other static object; `unreserve` is the
  // way back for tests.
  ~RegionHeap() = default;

  // Reserves `capacity` bytes of address space (rounded up to 2 MiB, at most 2^44). False, with
  // nothing reserved, when the system refuses or a region is already reserved.
  [[nodiscard]] bool reserve(std::size_t capacity) noexcept;
  // Gives the region back. No block may be used after it, and no other thread may be using the heap.
  void unreserve() noexcept;
  [[nodiscard]] bool reserved() const noexcept { return base_ != nullptr; }

  // A block of at least `size` bytes aligned to `alignment` (a power of two); null when the
  // region cannot hold it, or for an alignment above 2^31.
  [[nodiscard]] void* allocate(std::size_t size, std::size_t alignment = 16) noexcept;
  // The usable size of the block that allocate(size, alignment) hands out (0: none), known before
  // it is made, so that a caller can count it first.
  [[nodiscard]] static std::size_t block_size(std::size_t size, std::size_t alignment = 16) noexcept;
  // What a block of allocate(size, alignment) counts against a cap (0: none): the size asked,
  // rounded up to the 16 bytes every block is aligned to. A class of at most 1 KiB counts its
  // size, which is that; larger blocks keep how much of their class or run they leave unused,
  // so that the count is the same on release (`counted_size(block)`).
  [[nodiscard]] static std::size_t counted_size(std::size_t size, std::size_t alignment = 16) noexcept;
  [[nodiscard]] std::size_t counted_size(const void* block) const noexcept;
  // Takes back a block that allocate returned; null is ignored.
  void release(void* block) noexcept;
  // Hands what the calling thread keeps ready for blocks to come to all threads: full batches of
  // its freed blocks to the shared lists, and the pages of its spans that no block has reached to
  // the free runs. For a thread that goes idle: what it kept would otherwise wait for it, and the
  // threads still at work would carve fresh pages instead.
  void release_thread_spare() noexcept;

  [[nodiscard]] bool owns(const void* block) const noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const auto base = reinterpret_cast<std::uintptr_t>(base_);
    return at - base < capacity_;
  }
  // The bytes usable in a live block: its class or run size, at least what was asked.
  [[nodiscard]] std::size_t usable_size(const void* block) const noexcept;
  // The highest the front has reached, in bytes from the region's start: what the heap has touched
  // at most.
  [[nodiscard]] std::size_t carved_bytes() const noexcept { return carved_high_.load(std::memory_order_relaxed); }
  // The region past the highest the front has reached: bytes the heap has never touched.
  [[nodiscard]] std::byte* untouched() const noexcept { return base_ + carved_bytes(); }
  [[nodiscard]] std::size_t untouched_size() const noexcept { return capacity_ - carved_bytes(); }
  // The bytes of the free runs below the front: touched before, and taken again before fresh ones.
  [[nodiscard]] std::size_t free_run_bytes() const noexcept {
    return static_cast<std::size_t>(free_run_pages_.load(std::memory_order_relaxed)) * kPageSize;
  }

  // The size classes: 16-byte steps to 1 KiB, then four per doubling to kLargestSmall.
  static constexpr std::size_t kClassCount = 72;

 private:
  // What the side table says of a page. Values 1..kClassCount: a page of a span of that class.
  enum PageKind : std::uint8_t { kUncarved = 0, kRunUsed = 0xFE, kRunFree = 0xFD, kRunInside = 0xFC };
  static constexpr std::uint32_t kNoPage = 0xFFFFFFFFu;
  static constexpr int kBins = 32;

  struct Central {
    std::mutex lock;
    // Batches of freed blocks: each batch is a list through the blocks' first word, the next
    // batch hangs from its first block's second word.
    void* batches = nullptr;
    std::atomic<std::uint32_t> count{0};
    // Uncarved ends of the spans threads carve their first blocks of the class from. Each is a
    // list entry in its first block: the next end, then where it stops.
    void* ends = nullptr;
    std::atomic<bool> has_ends{false};
  };

  [[nodiscard]] void* allocate_in_class(unsigned cls) noexcept;
  [[nodiscard]] void* refill(unsigned cls) noexcept;
  [[nodiscard]] void* take_shared(unsigned cls) noexcept;
  [[nodiscard]] void* take_end(unsigned cls) noexcept;
  // The class's first shared end, taken off its list: its first block and where it stops; two
  // nulls when the class shares none.
  [[nodiscard]] static std::pair<std::byte*, std::byte*> pop_end(Central& central) noexcept;
  // A span of `pages` pages for the class, its first page; kNoPage when the region is full.
  [[nodiscard]] std::uint32_t take_span(unsigned cls, std::uint32_t pages) noexcept;
  void flush(unsigned cls) noexcept;
  [[nodiscard]] void* allocate_run(std::size_t size, std::size_t alignment) noexcept;
  // Gives the spans whose every block waits in a shared list (after the calling thread's own
  // lists joined them) back to the free runs. True when it gave any back.
  bool reclaim_spans() noexcept;
  void release_run(std::uint32_t page) noexcept;

  // Under pages_lock_.
  [[nodiscard]] std::uint32_t take_run(std::uint32_t pages, std::uint32_t align_pages) noexcept;
  void mark_used(std::uint32_t first, std::uint32_t pages) noexcept;
  void add_free(std::uint32_t first, std::uint32_t pages) noexcept;
  void unlink_free(std::uint32_t first) noexcept;
  void give_back(std::uint32_t first, std::uint32_t pages) noexcept;

  [[nodiscard]] std::byte* page_address(std::uint32_t page) const noexcept {
    return base_ + static_cast<std::size_t>(page) * kPageSize;
  }
  [[nodiscard]] std::uint32_t page_of(const void* block) const noexcept {
    return static_cast<std::uint32_t>((static_cast<const std::byte*>(block) - base_) / kPageSize);
  }

  std::byte* base_ = nullptr;
  std::size_t capacity_ = 0;
  std::uint32_t page_count_ = 0;
  std::uint64_t id_ = 0;
  // Side tables, a mapping of their own in small pages (touched a few bytes per span or run):
  // the kind of every page, and for the first and last page of a run its length, for the first
  // page of a free run its neighbours in its bin.
  std::byte* side_ = nullptr;
  std::size_t side_size_ = 0;
  std::uint8_t* kinds_ = nullptr;
  std::uint32_t* lengths_ = nullptr;
  std::uint32_t* next_ = nullptr;
  std::uint32_t* prev_ = nullptr;
  // For every page of a span, the span's first page; for that first page, the span's pages.
  std::uint32_t* span_first_ = nullptr;
  std::uint32_t* span_pages_ = nullptr;
  // For a span's first page, a count while spans are reclaimed.
  std::uint32_t* span_free_ = nullptr;
  // What a block leaves unused of what it counts: for the first page of a used run, in bytes; for
  // a span of a class above 1 KiB, four bytes per page, one per block (fewer than four blocks fit
  // a page), in steps of 16 bytes.
  std::uint32_t* slack_ = nullptr;
  std::mutex reclaim_lock_;
  // Batches handed to the shared lists, and their number when a reclaim last gave nothing back: a
  // region full of spans that live blocks pin is not searched again before more blocks are freed
  // (each search walks every free block).
  std::atomic<std::uint64_t> flushes_{0};
  std::atomic<std::uint64_t> fruitless_reclaim_at_{UINT64_MAX};

  std::mutex pages_lock_;
  std::uint32_t front_ = 0;
  std::uint32_t bin_mask_ = 0;
  std::array<std::uint32_t, kBins> bin_heads_{};
  std::atomic<std::size_t> carved_high_{0};
  // Written under pages_lock_, read without it.
  std::atomic<std::uint64_t> free_run_pages_{0};

  std::array<Central, kClassCount + 1> central_{};
};

}  // namespace drevanto::platform
