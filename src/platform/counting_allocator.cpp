/*
 * Heap calls that charge the counter first, then ask the system, and take the charge back if it
 * refuses. Two ways of accounting share the counter: alloc, realloc and release go by the size the
 * caller names, alloc_block and release_block by the usable size read from the block. A block must
 * therefore be released by the pair that made it, or the total drifts.
 */
#include "platform/counting_allocator.hpp"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace drevanto::platform {

std::size_t usable_block_size(void* block) noexcept { return ::malloc_usable_size(block); }

bool CountingAllocator::count(std::uint64_t n) noexcept {
  if (counter_.try_add(n)) return true;
  on_cap_exceeded_();
  return false;
}

void* CountingAllocator::system_alloc(std::size_t size, std::size_t alignment, bool zeroed) noexcept {
  switch (alloc_path(size, alignment)) {
    case AllocPath::Plain: return zeroed ? std::calloc(size, 1) : std::malloc(size);
    case AllocPath::Aligned: {
      void* block = nullptr;
      // posix_memalign rejects alignments below the pointer size: 2 bytes aligned to 4 come here
      // and are asked for at 8.
      const std::size_t a = alignment < 8 ? 8 : alignment;
      if (::posix_memalign(&block, a, size) != 0) return nullptr;
      if (zeroed && block != nullptr) std::memset(block, 0, size);
      return block;
    }
    case AllocPath::Refused: return nullptr;
  }
  return nullptr;
}

void* CountingAllocator::alloc(std::size_t size, std::size_t alignment) noexcept {
  if (!count(size)) return nullptr;
  void* block = system_alloc(size, alignment, false);
  if (block == nullptr) counter_.sub(size);
  return block;
}

void* CountingAllocator::alloc_zeroed(std::size_t size, std::size_t alignment) noexcept {
  if (!count(size)) return nullptr;
  void* block = system_alloc(size, alignment, true);
  if (block == nullptr) counter_.sub(size);
  return block;
}

void* CountingAllocator::realloc(void* block, std::size_t old_size, std::size_t alignment,
                                 std::size_t new_size) noexcept {
  // Growing from 100 to 160 bytes charges 60 up front; shrinking from 160 to 100 takes 60 off only
  // once the move has succeeded.
  const std::size_t growth = new_size > old_size ? new_size - old_size : 0;
  if (growth != 0 && !count(growth)) return nullptr;
  const AllocPath path = alloc_path(new_size, alignment);
  void* moved = nullptr;
  if (path == AllocPath::Plain) {
    moved = std::realloc(block, new_size);
  } else if (path == AllocPath::Aligned) {
    // std::realloc would not promise this alignment, so the block is moved by hand and the old one
    // freed last, leaving it intact on failure.
    moved = system_alloc(new_size, alignment, false);
    if (moved != nullptr) {
      std::memcpy(moved, block, new_size < old_size ? new_size : old_size);
      std::free(block);
    }
  }
  if (moved == nullptr) {
    if (growth != 0) counter_.sub(growth);
    return nullptr;
  }
  if (new_size < old_size) counter_.sub(old_size - new_size);
  return moved;
}

void CountingAllocator::release(void* block, std::size_t size, std::size_t /*alignment*/) noexcept {
  // Both paths hand out blocks that free() takes back.
  std::free(block);
  counter_.sub(size);
}

void* CountingAllocator::alloc_block(std::size_t size, std::size_t alignment) noexcept {
  void* block = alloc(size, alignment);
  if (block == nullptr) return nullptr;
  // If 100 bytes were asked and 104 are usable, 4 more are charged here, matching what
  // release_block subtracts.
  const std::size_t usable = usable_block_size(block);
  if (usable > size && !count(usable - size)) {
    std::free(block);
    counter_.sub(size);
    return nullptr;
  }
  return block;
}

void CountingAllocator::release_block(void* block) noexcept {
  if (block == nullptr) return;
  // Must be read before the free, after which the block cannot be asked.
  const std::size_t usable = usable_block_size(block);
  std::free(block);
  counter_.sub(usable);
}

}  // namespace drevanto::platform
