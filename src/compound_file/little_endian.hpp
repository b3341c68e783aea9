/*
 * Reads and writes integers byte by byte, so the result does not depend on the byte order of the
 * host.
 */
#pragma once
// Little-endian fields of the compound file and its property sets, and the sector-chain markers
// that the reader and the writer share.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace drevanto::compound_file {

using Bytes = std::span<const std::uint8_t>;

// The four markers are the highest 32-bit values and this is the lowest of them, so `id <
// kDifatSector` tells a real sector id from a marker.
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

// Callers check the bounds first.
inline std::uint16_t u16_at(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
inline std::uint32_t u32_at(Bytes b, std::size_t at) {
  // Each byte is widened before the shift; a promoted int would have a top byte of 0x80 or more
  // shifted into its sign bit.
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint64_t u64_at(Bytes b, std::size_t at) {
  return static_cast<std::uint64_t>(u32_at(b, at)) | (static_cast<std::uint64_t>(u32_at(b, at + 4)) << 32);
}

// The setters overwrite bytes that must already exist and never grow the vector.
inline void set_u16(std::vector<std::uint8_t>& o, std::size_t at, std::uint16_t v) {
  o[at] = static_cast<std::uint8_t>(v);
  o[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void set_u32(std::vector<std::uint8_t>& o, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) o[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void set_u64(std::vector<std::uint8_t>& o, std::size_t at, std::uint64_t v) {
  for (std::size_t i = 0; i < 8; ++i) o[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace drevanto::compound_file
