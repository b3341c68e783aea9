#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "error/error.hpp"

namespace drevanto::io::dwg {

// Release-2007 pages are stored as n interleaved Reed-Solomon blocks of 255 bytes, k of
// them data and the rest parity. Parity is never checked: only the data is taken.
inline constexpr std::uint32_t kRsBlockSize = 255;
inline constexpr std::uint32_t kRsDataBytesSystem = 239;  // header block and system pages
inline constexpr std::uint32_t kRsDataBytesData = 251;    // data pages

struct Ac21PageLayout {
  std::uint64_t total_size = 0;   // data bytes wanted: the compressed size aligned to 8, times the factor
  std::uint32_t block_count = 0;  // ceil(total / k)
  std::uint64_t stored_size = 0;  // block_count * 255 bytes in the file
};

// Layout of a page of `compressed_size` bytes with correction `factor` and `k` data bytes
// per block; a total outside 8..100,000,007 is refused.
[[nodiscard]] Result<Ac21PageLayout> ac21_page_layout(std::uint64_t compressed_size, std::uint64_t factor,
                                                      std::uint32_t k);

// How many of a page's first `total_size` data bytes the `stored_size` bytes hold before the
// first one they lack. Parity is never read, so a block missing only parity is whole; the
// figure never exceeds `stored_size`.
[[nodiscard]] std::uint64_t rs_held_size(std::uint64_t stored_size, std::uint64_t total_size,
                                         std::uint32_t block_count, std::uint32_t k);

// The first `total_size` data bytes of `block_count` interleaved blocks (byte j of block i
// at position i + j * block_count), cut before the first byte `stored` lacks (`rs_held_size`):
// what a compressed stream can be read from, never a buffer of zeros the file does not hold.
[[nodiscard]] std::vector<std::uint8_t> rs_deinterleave(std::span<const std::uint8_t> stored,
                                                        std::uint64_t total_size, std::uint32_t block_count,
                                                        std::uint32_t k);

// The same data bytes with every byte `stored` holds at its place and the ones it lacks zero,
// cut after the last one held: the form of a page that is not compressed, whose bytes each
// stand alone. At most k bytes per stored byte.
[[nodiscard]] std::vector<std::uint8_t> rs_deinterleave_held(std::span<const std::uint8_t> stored,
                                                             std::uint64_t total_size, std::uint32_t block_count,
                                                             std::uint32_t k);

// De-interleaves a page and, unless its compressed and uncompressed sizes are equal
// (a stored page), expands it with the release-2007 decompressor. The result is at
// most `uncompressed_size` bytes, and never more than the page's data can describe,
// so a corrupt size field cannot force a large zero-filled buffer.
[[nodiscard]] Result<std::vector<std::uint8_t>> decode_ac21_page(std::span<const std::uint8_t> stored,
                                                                 std::uint64_t total_size,
                                                                 std::uint32_t block_count, std::uint32_t k,
                                                                 std::uint64_t compressed_size,
                                                                 std::uint64_t uncompressed_size);

}  // namespace drevanto::io::dwg
