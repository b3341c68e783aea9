#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace drevanto::io::dwg {

// Expands the release-2007 compression of `length` bytes of `source` starting at
// `start` into `destination` from index 0. Never fails.
//
// Every read is clamped to `source` (bytes past its end read as zero, and decoding
// ends at the end of `source` even when `length` claims more) and every write to
// `destination` (bytes that would land past its end are dropped). Well-formed data
// decodes exactly as with the padded buffers callers traditionally provided.
//
// Returns the number of bytes the data describes (which may exceed the destination),
// saturating; a caller that sized the destination below the expected size can grow it
// to this figure and decode again.
std::uint64_t decompress_ac21(std::span<const std::uint8_t> source, std::uint64_t start, std::uint64_t length,
                              std::span<std::uint8_t> destination);

// A bound on the bytes `input_size` compressed bytes can describe: literals cost a byte each,
// a back-reference of up to 65,791 bytes costs five.
[[nodiscard]] constexpr std::uint64_t max_ac21_output(std::uint64_t input_size) {
  constexpr std::uint64_t kRatio = 32768;
  if (input_size > (UINT64_MAX - 1024) / kRatio) return UINT64_MAX;
  return input_size * kRatio + 1024;
}

}  // namespace drevanto::io::dwg
