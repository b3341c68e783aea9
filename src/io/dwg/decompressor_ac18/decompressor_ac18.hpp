#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace drevanto::io::dwg {

// Expands the LZ77 compression of release-2004-style pages (2004, 2010, 2013, 2018).
// Never fails: damaged input gives a shorter result. The result holds the bytes
// produced, at most `expected_size` of them.
//
// The output buffer is sized from `expected_size` only up to what `input` can really
// expand to (see max_ac18_output), so a corrupt size field cannot force a huge
// allocation from a small page.
[[nodiscard]] std::vector<std::uint8_t> decompress_ac18(std::span<const std::uint8_t> input,
                                                        std::size_t expected_size);

// The same expansion into `out`, at most out.size() bytes of it; returns how many were produced.
// Reads nothing of `out` it has not written, so `out` need not be cleared first.
std::size_t decompress_ac18_into(std::span<const std::uint8_t> input, std::span<std::uint8_t> out);

// The most bytes `input_size` compressed bytes can expand to: a long count adds 255 per
// input byte, and no opcode yields more per byte than that.
[[nodiscard]] constexpr std::uint64_t max_ac18_output(std::uint64_t input_size) {
  constexpr std::uint64_t kRatio = 256;
  if (input_size > (UINT64_MAX - 64) / kRatio) return UINT64_MAX;
  return input_size * kRatio + 64;
}

}  // namespace drevanto::io::dwg
