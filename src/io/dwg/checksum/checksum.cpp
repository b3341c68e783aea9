/*
 * Computes a 16-bit CRC one byte at a time from a table built at compile time.
 */
#include "io/dwg/checksum/checksum.hpp"

#include <array>

namespace drevanto::io::dwg {
namespace {

constexpr std::array<std::uint16_t, 256> build_table() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t c = static_cast<std::uint16_t>(i);
    // A set low bit folds in the polynomial as it is shifted out; entry 1 ends as 0xC0C1.
    for (int b = 0; b < 8; ++b) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
    t[i] = c;
  }
  return t;
}

constexpr auto kTable = build_table();

}  // namespace

// Empty data returns the seed, and a result passed as the next seed continues the CRC over further
// data.
std::uint16_t crc16(std::span<const std::uint8_t> data, std::uint16_t seed) {
  std::uint16_t crc = seed;
  for (const std::uint8_t b : data) crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ b) & 0xFF]);
  return crc;
}

}  // namespace drevanto::io::dwg
