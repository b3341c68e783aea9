#include "platform/region_heap.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>

namespace drevanto::platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// Page indices are 32 bits, one value kept for "none".
constexpr std::size_t kLargestRegion = std::size_t{1} << 43;
constexpr std::size_t kLargestAlignment = std::size_t{1} << 31;
constexpr unsigned kClasses = RegionHeap::kClassCount;

// Class 0 is unused: a page kind of 0 means "not carved".
constexpr std::array<std::uint32_t, kClasses + 1> kClassSizes = [] {
  std::array<std::uint32_t, kClasses + 1> sizes{};
  for (unsigned c = 1; c <= 64; ++c) sizes[c] = 16 * c;
  for (unsigned m = 0; m < kClasses - 64; ++m) {
    const unsigned k = 10 + m / 4;
    sizes[65 + m] = (1u << k) + (m % 4 + 1) * (1u << (k - 2));
  }
  return sizes;
}();
static_assert(kClassSizes[64] == 1024 && kClassSizes[65] == 1280 && kClassSizes[kClasses] == RegionHeap::kLargestSmall);

// Pages per span: 16 KiB, so that a thread's partly used span of each class costs little (the
// uncarved rest of it lies in a 2 MiB page that is resident as a whole).
constexpr std::array<std::uint32_t, kClasses + 1> kSpanPages = [] {
  std::array<std::uint32_t, kClasses + 1> pages{};
  for (unsigned c = 1; c <= kClasses; ++c) pages[c] = 4;
  return pages;
}();

// A thread's first span of a class holds one block in as few pages as hold it, each next one twice
// as many pages up to the class's full span: a short run that asks for a few blocks each of many
// sizes touches a page or two per size, not a full span of each.
constexpr std::array<std::uint32_t, kClasses + 1> kFirstSpanPages = [] {
  std::array<std::uint32_t, kClasses + 1> pages{};
  for (unsigned c = 1; c <= kClasses; ++c) pages[c] = static_cast<std::uint32_t>((kClassSizes[c] + 4095) / 4096);
  return pages;
}();
constexpr unsigned kSpanDoublings = 4;
static_assert((kFirstSpanPages[kClasses] << kSpanDoublings) >= kSpanPages[kClasses]);
static_assert((kFirstSpanPages[1] << kSpanDoublings) >= kSpanPages[1]);

// Blocks moved to the shared list at once: about 128 KiB, from 2 to 256 blocks. A thread keeps
// at most twice that of a class.
constexpr std::array<std::uint32_t, kClasses + 1> kBatch = [] {
  std::array<std::uint32_t, kClasses + 1> batch{};
  for (unsigned c = 1; c <= kClasses; ++c) batch[c] = std::clamp<std::uint32_t>((128u << 10) / kClassSizes[c], 2, 256);
  return batch;
}();

// Blocks a thread carves from the ends its class shares before it takes spans of its own: two
// pages of them. A thread that asks for a few blocks of a class then touches no page of its own
// for them; on fifteen threads, the part spans of the classes each thread used held 1.5-2 MB.
constexpr std::array<std::uint32_t, kClasses + 1> kSharedBlocks = [] {
  std::array<std::uint32_t, kClasses + 1> blocks{};
  for (unsigned c = 1; c <= kClasses; ++c) blocks[c] = std::max<std::uint32_t>(1, 8192 / kClassSizes[c]);
  return blocks;
}();

// Blocks taken from the shared ends at once, under the class's lock: 2 KiB of them, at least one.
// A lock per block cost the largest drawings 2-5 % on fifteen threads.
constexpr std::array<std::uint32_t, kClasses + 1> kSharedPiece = [] {
  std::array<std::uint32_t, kClasses + 1> blocks{};
  for (unsigned c = 1; c <= kClasses; ++c) blocks[c] = std::max<std::uint32_t>(1, 2048 / kClassSizes[c]);
  return blocks;
}();
// The shared spans are one page each, so that a piece or an end never reaches into a page that a
// thread going idle would give back.
static_assert(std::all_of(kFirstSpanPages.begin() + 1, kFirstSpanPages.end(), [](std::uint32_t p) { return p == 1; }));

// The class of a request of at most kLargestSmall bytes with the default alignment.
constexpr unsigned class_of(std::size_t size) noexcept {
  if (size <= 1024) return size <= 16 ? 1 : static_cast<unsigned>((size + 15) >> 4);
  const unsigned k = static_cast<unsigned>(std::bit_width(size - 1)) - 1;
  const std::size_t step = std::size_t{1} << (k - 2);
  const unsigned j = static_cast<unsigned>((size - (std::size_t{1} << k) + step - 1) / step);
  return 64 + (k - 10) * 4 + j;
}
static_assert(class_of(0) == 1 && class_of(17) == 2 && class_of(1024) == 64 && class_of(1025) == 65 &&
              class_of(1280) == 65 && class_of(1281) == 66 && class_of(RegionHeap::kLargestSmall) == kClasses);

struct ClassCache {
  void* free = nullptr;
  std::byte* bump = nullptr;
  std::byte* end = nullptr;
  std::byte* span_end = nullptr;  // past the last page of the span bump carves from
  std::uint32_t count = 0;
  std::uint32_t spans = 0;  // spans this thread took, up to kSpanDoublings
  std::uint32_t shared = 0;  // blocks this thread carved from the class's shared ends
};

struct ThreadCache {
  std::uint64_t heap_id = 0;
  std::array<ClassCache, kClasses + 1> classes{};
};

// Zero-initialised, without a constructor or destructor: a thread's first allocation needs no
// set-up, and a thread that ends leaves its blocks behind (a handful of threads per run).
constinit thread_local ThreadCache t_cache{};

constinit std::atomic<std::uint64_t> g_heap_ids{0};

void*& next_of(void* block) noexcept { return *static_cast<void**>(block); }
void*& batch_next_of(void* block) noexcept { return static_cast<void**>(block)[1]; }

unsigned bin_of(std::uint32_t pages) noexcept { return static_cast<unsigned>(std::bit_width(pages)) - 1; }

void* map_anonymous(std::size_t size) noexcept {
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}

}  // namespace

bool RegionHeap::reserve(std::size_t capacity) noexcept {
  if (base_ != nullptr || capacity == 0 || capacity > kLargestRegion) return false;
  capacity = (capacity + kLargePage - 1) & ~(kLargePage - 1);
  // Aligned to 2 MiB, so that every large page of the region is whole.
  auto* mapped = static_cast<std::byte*>(map_anonymous(capacity + kLargePage));
  if (mapped == nullptr) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::size_t head = ((start + kLargePage - 1) & ~(kLargePage - 1)) - start;
  if (head != 0) ::munmap(mapped, head);
  if (kLargePage - head != 0) ::munmap(mapped + head + capacity, kLargePage - head);
  std::byte* base = mapped + head;
  (void)::madvise(base, capacity, MADV_HUGEPAGE);
  // A child the process forks does not get the region: a fork copied the page tables of the
  // whole heap, and the program's only child (which lets go of a replaced file) needs none of it.
  (void)::madvise(base, capacity, MADV_DONTFORK);

  const std::size_t pages = capacity / kPageSize;
  const std::size_t kinds_size = (pages + 63) & ~std::size_t{63};
  const std::size_t side_size = kinds_size + 7 * pages * sizeof(std::uint32_t);
  auto* side = static_cast<std::byte*>(map_anonymous(side_size));
  if (side == nullptr) {
    ::munmap(base, capacity);
    return false;
  }
  (void)::madvise(side, side_size, MADV_DONTFORK);
  side_ = side;
  side_size_ = side_size;
  kinds_ = reinterpret_cast<std::uint8_t*>(side);
  lengths_ = reinterpret_cast<std::uint32_t*>(side + kinds_size);
  next_ = lengths_ + pages;
  prev_ = next_ + pages;
  span_first_ = prev_ + pages;
  span_pages_ = span_first_ + pages;
  span_free_ = span_pages_ + pages;
  slack_ = span_free_ + pages;
  bin_heads_.fill(kNoPage);
  bin_mask_ = 0;
  free_run_pages_.store(0, std::memory_order_relaxed);
  front_ = 0;
  carved_high_.store(0, std::memory_order_relaxed);
  flushes_.store(0, std::memory_order_relaxed);
  fruitless_reclaim_at_.store(UINT64_MAX, std::memory_order_relaxed);
  for (Central& c : central_) {
    c.batches = nullptr;
    c.count.store(0, std::memory_order_relaxed);
    c.ends = nullptr;
    c.has_ends.store(false, std::memory_order_relaxed);
  }
  page_count_ = static_cast<std::uint32_t>(pages);
  capacity_ = capacity;
  id_ = g_heap_ids.fetch_add(1, std::memory_order_relaxed) + 1;
  base_ = base;
  return true;
}

void RegionHeap::unreserve() noexcept {
  if (base_ == nullptr) return;
  ::munmap(base_, capacity_);
  ::munmap(side_, side_size_);
  base_ = nullptr;
  side_ = nullptr;
  kinds_ = nullptr;
  lengths_ = next_ = prev_ = span_first_ = span_pages_ = span_free_ = slack_ = nullptr;
  capacity_ = 0;
  page_count_ = 0;
  id_ = 0;
}

namespace {

constexpr unsigned kRunClass = 0;
constexpr unsigned kRefused = kClasses + 1;

// The class that serves a request, kRunClass for a run of pages, kRefused for none.
unsigned class_for(std::size_t size, std::size_t alignment) noexcept {
  if (alignment <= 16) [[likely]] return size <= RegionHeap::kLargestSmall ? class_of(size) : kRunClass;
  if (alignment > kLargestAlignment || !std::has_single_bit(alignment)) return kRefused;
  if (alignment <= RegionHeap::kPageSize && size <= RegionHeap::kLargestSmall) {
    // Spans start on a page, so a class whose size the alignment divides gives aligned blocks.
    for (unsigned cls = class_of(std::max(size, alignment)); cls <= kClasses; ++cls) {
      if (kClassSizes[cls] % alignment == 0) return cls;
    }
  }
  return kRunClass;
}

std::size_t run_pages(std::size_t size) noexcept {
  return std::max<std::size_t>(1, (size + RegionHeap::kPageSize - 1) / RegionHeap::kPageSize);
}

// The size asked as a block counts it: at least one byte, rounded up to 16.
constexpr std::size_t asked_size(std::size_t size) noexcept { return size == 0 ? 16 : (size + 15) & ~std::size_t{15}; }

// Classes up to this one count their whole size (16-byte steps: the size asked, rounded).
constexpr unsigned kLargestExactClass = 64;
static_assert(kClassSizes[kLargestExactClass] == 1024 && RegionHeap::kPageSize / kClassSizes[kLargestExactClass + 1] < 4);

}  // namespace

void* RegionHeap::allocate(std::size_t size, std::size_t alignment) noexcept {
  const unsigned cls = class_for(size, alignment);
  if (cls <= kLargestExactClass && cls != kRunClass) [[likely]] return allocate_in_class(cls);
  if (cls - 1u < kClasses) {
    auto* const block = static_cast<std::byte*>(allocate_in_class(cls));
    if (block != nullptr) {
      const std::uint32_t span = span_first_[page_of(block)];
      const std::size_t index = static_cast<std::size_t>(block - page_address(span)) / kClassSizes[cls];
      reinterpret_cast<std::uint8_t*>(slack_ + span)[index] =
          static_cast<std::uint8_t>((kClassSizes[cls] - asked_size(size)) / 16);
    }
    return block;
  }
  if (cls == kRunClass) {
    void* const block = allocate_run(size, alignment);
    if (block != nullptr) {
      const std::uint32_t first = page_of(block);
      slack_[first] = static_cast<std::uint32_t>(static_cast<std::size_t>(lengths_[first]) * kPageSize - asked_size(size));
    }
    return block;
  }
  return nullptr;
}

std::size_t RegionHeap::block_size(std::size_t size, std::size_t alignment) noexcept {
  const unsigned cls = class_for(size, alignment);
  if (cls - 1u < kClasses) [[likely]] return kClassSizes[cls];
  if (cls == kRunClass && size <= kLargestRegion) return run_pages(size) * kPageSize;
  return 0;
}

std::size_t RegionHeap::counted_size(std::size_t size, std::size_t alignment) noexcept {
  const unsigned cls = class_for(size, alignment);
  if (cls <= kLargestExactClass && cls != kRunClass) [[likely]] return kClassSizes[cls];
  if (cls - 1u < kClasses || (cls == kRunClass && size <= kLargestRegion)) return asked_size(size);
  return 0;
}

std::size_t RegionHeap::counted_size(const void* block) const noexcept {
  if (block == nullptr || !owns(block)) return 0;
  const std::uint32_t page = page_of(block);
  const std::uint8_t kind = kinds_[page];
  if (kind - 1u < kLargestExactClass) [[likely]] return kClassSizes[kind];
  if (kind - 1u < kClasses) {
    const std::uint32_t span = span_first_[page];
    const std::size_t index = static_cast<std::size_t>(static_cast<const std::byte*>(block) - page_address(span)) /
                              kClassSizes[kind];
    return kClassSizes[kind] - std::size_t{reinterpret_cast<const std::uint8_t*>(slack_ + span)[index]} * 16;
  }
  if (kind == kRunUsed) return static_cast<std::size_t>(lengths_[page]) * kPageSize - slack_[page];
  return 0;
}

void* RegionHeap::allocate_in_class(unsigned cls) noexcept {
  ThreadCache& t = t_cache;
  if (t.heap_id != id_) [[unlikely]] {
    t = ThreadCache{};
    t.heap_id = id_;
  }
  ClassCache& c = t.classes[cls];
  if (void* block = c.free) {
    c.free = next_of(block);
    --c.count;
    return block;
  }
  const std::size_t size = kClassSizes[cls];
  if (static_cast<std::size_t>(c.end - c.bump) >= size) {
    void* block = c.bump;
    c.bump += size;
    return block;
  }
  return refill(cls);
}

void* RegionHeap::refill(unsigned cls) noexcept {
  ClassCache& c = t_cache.classes[cls];
  Central& central = central_[cls];
  if (central.count.load(std::memory_order_relaxed) != 0) {
    void* batch = nullptr;
    {
      std::lock_guard lock(central.lock);
      batch = central.batches;
      if (batch != nullptr) {
        central.batches = batch_next_of(batch);
        central.count.fetch_sub(1, std::memory_order_relaxed);
      }
    }
    if (batch != nullptr) {
      c.free = next_of(batch);
      c.count = kBatch[cls] - 1;
      return batch;
    }
  }
  if (c.shared < kSharedBlocks[cls]) return take_shared(cls);
  if (central.has_ends.load(std::memory_order_relaxed)) {
    if (void* block = take_end(cls)) return block;
  }
  const std::uint32_t pages = std::min(kSpanPages[cls], kFirstSpanPages[cls] << c.spans);
  if (c.spans < kSpanDoublings) ++c.spans;
  const std::uint32_t first = take_span(cls, pages);
  if (first == kNoPage) return nullptr;
  const std::size_t size = kClassSizes[cls];
  std::byte* start = page_address(first);
  c.bump = start + size;
  c.end = start + (pages * kPageSize / size) * size;
  c.span_end = start + static_cast<std::size_t>(pages) * kPageSize;
  return start;
}

std::uint32_t RegionHeap::take_span(unsigned cls, std::uint32_t pages) noexcept {
  std::uint32_t first = kNoPage;
  for (int attempt = 0;; ++attempt) {
    {
      std::lock_guard lock(pages_lock_);
      first = take_run(pages, 1);
      if (first != kNoPage) {
        std::fill_n(kinds_ + first, pages, static_cast<std::uint8_t>(cls));
        break;
      }
    }
    if (attempt != 0) return kNoPage;
    reclaim_spans();
  }
  std::fill_n(span_first_ + first, pages, first);
  span_pages_[first] = pages;
  return first;
}

std::pair<std::byte*, std::byte*> RegionHeap::pop_end(Central& central) noexcept {
  std::lock_guard lock(central.lock);
  auto* const block = static_cast<std::byte*>(central.ends);
  if (block == nullptr) return {nullptr, nullptr};
  central.ends = next_of(block);
  central.has_ends.store(central.ends != nullptr, std::memory_order_relaxed);
  return {block, static_cast<std::byte*>(batch_next_of(block))};
}

namespace {

// The thread carves on from `block` up to `end`, within the one page of a shared span: a thread
// going idle has no pages of it to give back.
void carve_shared(ClassCache& c, std::byte* base, std::byte* block, std::byte* end, std::size_t size) noexcept {
  c.bump = block + size;
  c.end = end;
  c.span_end = base + ((static_cast<std::size_t>(end - base) + RegionHeap::kPageSize - 1) & ~(RegionHeap::kPageSize - 1));
}

}  // namespace

// A piece of the ends the class shares, else of a fresh span whose rest becomes an end: this
// thread carves on from the piece, its first block returned.
void* RegionHeap::take_shared(unsigned cls) noexcept {
  ClassCache& c = t_cache.classes[cls];
  Central& central = central_[cls];
  const std::size_t size = kClassSizes[cls];
  const std::size_t most = std::min(kSharedPiece[cls], kSharedBlocks[cls] - c.shared) * size;
  auto [block, stop] = pop_end(central);
  if (block == nullptr) {
    const std::uint32_t pages = kFirstSpanPages[cls];
    const std::uint32_t first = take_span(cls, pages);
    if (first == kNoPage) return nullptr;
    block = page_address(first);
    stop = block + (pages * kPageSize / size) * size;
  }
  std::byte* const piece_end = block + std::min(most, static_cast<std::size_t>(stop - block));
  if (static_cast<std::size_t>(stop - piece_end) >= size) {
    std::lock_guard lock(central.lock);
    next_of(piece_end) = central.ends;
    batch_next_of(piece_end) = stop;
    central.ends = piece_end;
    central.has_ends.store(true, std::memory_order_relaxed);
  }
  c.shared += static_cast<std::uint32_t>(static_cast<std::size_t>(piece_end - block) / size);
  carve_shared(c, base_, block, piece_end, size);
  return block;
}

// A shared end, to carve on as this thread's own span.
void* RegionHeap::take_end(unsigned cls) noexcept {
  const auto [block, stop] = pop_end(central_[cls]);
  if (block == nullptr) return nullptr;
  carve_shared(t_cache.classes[cls], base_, block, stop, kClassSizes[cls]);
  return block;
}

void RegionHeap::release_thread_spare() noexcept {
  ThreadCache& t = t_cache;
  if (t.heap_id != id_ || base_ == nullptr) return;
  for (unsigned cls = 1; cls <= kClasses; ++cls) {
    ClassCache& c = t.classes[cls];
    while (c.count >= kBatch[cls]) flush(cls);
    if (c.span_end == nullptr) continue;
    // The pages of the span that no block has reached yet.
    const std::size_t reached = static_cast<std::size_t>(c.bump - base_);
    std::byte* const first = base_ + ((reached + kPageSize - 1) & ~(kPageSize - 1));
    if (first >= c.span_end) continue;
    const auto pages = static_cast<std::uint32_t>(static_cast<std::size_t>(c.span_end - first) / kPageSize);
    if (first < c.end) {
      // Blocks are still to be carved, so no reclaim took the span: it ends where carving stops.
      const std::uint32_t span = span_first_[page_of(first) - 1];
      std::atomic_ref<std::uint32_t>(span_pages_[span]).store(page_of(first) - span, std::memory_order_relaxed);
    }
    {
      std::lock_guard lock(pages_lock_);
      give_back(page_of(first), pages);
    }
    c.end = std::min(c.end, first);
    c.span_end = first;
  }
}

void RegionHeap::release(void* block) noexcept {
  if (block == nullptr || !owns(block)) return;
  const std::uint32_t page = page_of(block);
  const std::uint8_t kind = kinds_[page];
  if (kind - 1u < kClasses) [[likely]] {
    ThreadCache& t = t_cache;
    if (t.heap_id != id_) [[unlikely]] {
      t = ThreadCache{};
      t.heap_id = id_;
    }
    ClassCache& c = t.classes[kind];
    next_of(block) = c.free;
    c.free = block;
    if (++c.count >= 2 * kBatch[kind]) flush(kind);
    return;
  }
  if (kind == kRunUsed && page_address(page) == block) release_run(page);
}

void RegionHeap::flush(unsigned cls) noexcept {
  ClassCache& c = t_cache.classes[cls];
  void* head = c.free;
  void* last = head;
  for (std::uint32_t i = 1; i < kBatch[cls]; ++i) last = next_of(last);
  c.free = next_of(last);
  next_of(last) = nullptr;
  c.count -= kBatch[cls];
  Central& central = central_[cls];
  std::lock_guard lock(central.lock);
  batch_next_of(head) = central.batches;
  central.batches = head;
  central.count.fetch_add(1, std::memory_order_relaxed);
  flushes_.fetch_add(1, std::memory_order_relaxed);
}

std::size_t RegionHeap::usable_size(const void* block) const noexcept {
  if (block == nullptr || !owns(block)) return 0;
  const std::uint32_t page = page_of(block);
  const std::uint8_t kind = kinds_[page];
  if (kind - 1u < kClasses) return kClassSizes[kind];
  if (kind == kRunUsed) return static_cast<std::size_t>(lengths_[page]) * kPageSize;
  return 0;
}

void* RegionHeap::allocate_run(std::size_t size, std::size_t alignment) noexcept {
  if (size > capacity_) return nullptr;
  const auto pages = static_cast<std::uint32_t>(run_pages(size));
  const auto align_pages = static_cast<std::uint32_t>(alignment > kPageSize ? alignment / kPageSize : 1);
  for (int attempt = 0;; ++attempt) {
    {
      std::lock_guard lock(pages_lock_);
      const std::uint32_t first = take_run(pages, align_pages);
      if (first != kNoPage) {
        mark_used(first, pages);
        return page_address(first);
      }
    }
    if (attempt != 0) return nullptr;
    reclaim_spans();
  }
}

bool RegionHeap::reclaim_spans() noexcept {
  std::lock_guard reclaiming(reclaim_lock_);
  const std::uint64_t flushes = flushes_.load(std::memory_order_relaxed);
  if (flushes == fruitless_reclaim_at_.load(std::memory_order_relaxed)) return false;
  ThreadCache& t = t_cache;
  if (t.heap_id != id_) {
    t = ThreadCache{};
    t.heap_id = id_;
  }
  // The pages of our own spans that no block has reached go back first.
  release_thread_spare();
  bool gave_back = false;
  for (unsigned cls = 1; cls <= kClasses; ++cls) {
    ClassCache& c = t.classes[cls];
    const std::size_t size = kClassSizes[cls];
    // Every free block of the class that no other thread holds: the shared batches and our own list.
    void* all = c.free;
    c.free = nullptr;
    c.count = 0;
    void* batches = nullptr;
    {
      Central& central = central_[cls];
      std::lock_guard lock(central.lock);
      batches = central.batches;
      central.batches = nullptr;
      central.count.store(0, std::memory_order_relaxed);
    }
    while (batches != nullptr) {
      void* const batch = batches;
      batches = batch_next_of(batch);
      void* last = batch;
      while (next_of(last) != nullptr) last = next_of(last);
      next_of(last) = all;
      all = batch;
    }
    if (all == nullptr) continue;
    for (void* b = all; b != nullptr; b = next_of(b)) span_free_[span_first_[page_of(b)]] = 0;
    for (void* b = all; b != nullptr; b = next_of(b)) ++span_free_[span_first_[page_of(b)]];
    // A span whose blocks are all here is free: its blocks leave the lists, its pages the class.
    void* kept = nullptr;
    std::uint32_t kept_count = 0;
    std::uint32_t free_spans = kNoPage;  // listed through span_free_ once they are counted
    for (void* b = all; b != nullptr;) {
      void* const next = next_of(b);
      const std::uint32_t span = span_first_[page_of(b)];
      // A span being carved may shrink meanwhile (its thread going idle): either length leaves
      // it unfree, as its uncarved blocks are in no list.
      const std::uint32_t pages = std::atomic_ref<std::uint32_t>(span_pages_[span]).load(std::memory_order_relaxed);
      const auto blocks = static_cast<std::uint32_t>(pages * kPageSize / size);
      if (span_free_[span] < blocks) {
        next_of(b) = kept;
        kept = b;
        ++kept_count;
      } else if (span_free_[span] == blocks) {
        span_free_[span] = blocks + 1;  // taken once
        span_pages_[span] = static_cast<std::uint32_t>((blocks * size + kPageSize - 1) / kPageSize);
        // The list runs through the span's first block, free like the others.
        reinterpret_cast<std::uint32_t*>(page_address(span))[2] = free_spans;
        free_spans = span;
      }
      b = next;
    }
    while (free_spans != kNoPage) {
      const std::uint32_t span = free_spans;
      free_spans = reinterpret_cast<std::uint32_t*>(page_address(span))[2];
      gave_back = true;
      std::lock_guard lock(pages_lock_);
      give_back(span, span_pages_[span]);
    }
    // What is left goes back in whole batches, the rest to our own list.
    while (kept_count >= kBatch[cls]) {
      void* const head = kept;
      void* last = head;
      for (std::uint32_t i = 1; i < kBatch[cls]; ++i) last = next_of(last);
      kept = next_of(last);
      next_of(last) = nullptr;
      kept_count -= kBatch[cls];
      Central& central = central_[cls];
      std::lock_guard lock(central.lock);
      batch_next_of(head) = central.batches;
      central.batches = head;
      central.count.fetch_add(1, std::memory_order_relaxed);
    }
    c.free = kept;
    c.count = kept_count;
  }
  if (!gave_back) fruitless_reclaim_at_.store(flushes, std::memory_order_relaxed);
  return gave_back;
}

void RegionHeap::release_run(std::uint32_t page) noexcept {
  std::lock_guard lock(pages_lock_);
  give_back(page, lengths_[page]);
}

std::uint32_t RegionHeap::take_run(std::uint32_t pages, std::uint32_t align_pages) noexcept {
  // The page index whose address the alignment divides, from `page` on.
  const std::uint64_t base_page = reinterpret_cast<std::uintptr_t>(base_) / kPageSize;
  const auto aligned = [&](std::uint64_t page) {
    return ((base_page + page + align_pages - 1) & ~std::uint64_t{align_pages - 1}) - base_page;
  };
  const std::uint64_t need = std::uint64_t{pages} + align_pages - 1;

  // A free run first: the best fit among a few of the bin that may hold one, else the first run
  // of the next bin that holds any (all of them fit).
  if (bin_mask_ != 0 && need < kNoPage) {
    const unsigned bin = bin_of(static_cast<std::uint32_t>(need));
    std::uint32_t best = kNoPage;
    std::uint32_t best_length = kNoPage;
    int looked = 0;
    for (std::uint32_t p = bin_heads_[bin]; p != kNoPage && looked < 16; p = next_[p], ++looked) {
      const std::uint32_t length = lengths_[p];
      if (length >= need && length < best_length) {
        best = p;
        best_length = length;
        if (length == need) break;
      }
    }
    if (best == kNoPage) {
      const std::uint64_t higher = std::uint64_t{bin_mask_} & ~((std::uint64_t{2} << bin) - 1);
      if (higher != 0) {
        best = bin_heads_[std::countr_zero(higher)];
        best_length = lengths_[best];
      }
    }
    if (best != kNoPage) {
      unlink_free(best);
      const auto start = static_cast<std::uint32_t>(aligned(best));
      if (start > best) add_free(best, start - best);
      const std::uint32_t tail = best + best_length - (start + pages);
      if (tail != 0) add_free(start + pages, tail);
      return start;
    }
  }

  const std::uint64_t start = aligned(front_);
  if (start > page_count_ || page_count_ - start < pages) return kNoPage;
  const std::uint32_t gap = static_cast<std::uint32_t>(start) - front_;
  const std::uint32_t gap_first = front_;
  front_ = static_cast<std::uint32_t>(start + pages);
  if (gap != 0) add_free(gap_first, gap);
  const std::size_t carved = static_cast<std::size_t>(front_) * kPageSize;
  if (carved > carved_high_.load(std::memory_order_relaxed)) carved_high_.store(carved, std::memory_order_relaxed);
  return static_cast<std::uint32_t>(start);
}

void RegionHeap::mark_used(std::uint32_t first, std::uint32_t pages) noexcept {
  kinds_[first] = kRunUsed;
  lengths_[first] = pages;
  if (pages > 1) kinds_[first + pages - 1] = kRunInside;
}

void RegionHeap::add_free(std::uint32_t first, std::uint32_t pages) noexcept {
  const std::uint32_t last = first + pages - 1;
  kinds_[first] = kRunFree;
  kinds_[last] = kRunFree;
  lengths_[first] = pages;
  lengths_[last] = pages;
  const unsigned bin = bin_of(pages);
  const std::uint32_t head = bin_heads_[bin];
  prev_[first] = kNoPage;
  next_[first] = head;
  if (head != kNoPage) prev_[head] = first;
  bin_heads_[bin] = first;
  bin_mask_ |= 1u << bin;
  free_run_pages_.store(free_run_pages_.load(std::memory_order_relaxed) + pages, std::memory_order_relaxed);
}

void RegionHeap::unlink_free(std::uint32_t first) noexcept {
  const unsigned bin = bin_of(lengths_[first]);
  const std::uint32_t before = prev_[first];
  const std::uint32_t after = next_[first];
  if (before != kNoPage) {
    next_[before] = after;
  } else {
    bin_heads_[bin] = after;
    if (after == kNoPage) bin_mask_ &= ~(1u << bin);
  }
  if (after != kNoPage) prev_[after] = before;
  free_run_pages_.store(free_run_pages_.load(std::memory_order_relaxed) - lengths_[first], std::memory_order_relaxed);
  // Not free any more, whatever the caller makes of it.
  kinds_[first] = kRunInside;
  kinds_[first + lengths_[first] - 1] = kRunInside;
}

void RegionHeap::give_back(std::uint32_t first, std::uint32_t pages) noexcept {
  // Runs tile the carved pages, so the page before a run is the last of its left neighbour and
  // the page after it the first of its right one; a free neighbour is marked so at both ends.
  if (first > 0 && kinds_[first - 1] == kRunFree) {
    const std::uint32_t length = lengths_[first - 1];
    first -= length;
    pages += length;
    unlink_free(first);
  }
  std::uint32_t end = first + pages;
  if (end < front_ && kinds_[end] == kRunFree) {
    const std::uint32_t length = lengths_[end];
    unlink_free(end);
    pages += length;
    end += length;
  }
  if (end == front_) {
    front_ = first;
    kinds_[first] = kUncarved;
    return;
  }
  add_free(first, pages);
}

}  // namespace drevanto::platform
