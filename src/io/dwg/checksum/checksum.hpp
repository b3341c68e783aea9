#pragma once
#include <cstdint>
#include <span>

namespace drevanto::io::dwg {

// The 16-bit CRC of DWG files: reflected polynomial 0xA001 (the CRC-16/ARC table), no
// final XOR. Release 12 seeds it with 0xC0C1; later releases use their own seeds.
// The reader never rejects data on a CRC; the function serves writers and tests that
// build well-formed files.
[[nodiscard]] std::uint16_t crc16(std::span<const std::uint8_t> data, std::uint16_t seed);

inline constexpr std::uint16_t kCrc16SeedR12 = 0xC0C1;

}  // namespace drevanto::io::dwg
