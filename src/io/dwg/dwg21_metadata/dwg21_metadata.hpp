#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "error/error.hpp"

namespace drevanto::io::dwg {

// The 0x110-byte metadata block of a release-2007 file header: 34 little-endian 64-bit
// words. Only the words named below are used; the rest are kept unread.
struct Dwg21CompressedMetadata {
  static constexpr std::size_t kSize = 0x110;
  std::array<std::uint8_t, kSize> bytes{};

  // Fails with InvalidFormat when fewer than 0x110 bytes are given; copies the first 0x110.
  [[nodiscard]] static Result<Dwg21CompressedMetadata> from_bytes(std::span<const std::uint8_t> data);

  std::uint64_t word(std::size_t index) const;

  std::uint64_t pages_map_crc_compressed() const { return word(2); }
  std::uint64_t pages_map_correction_factor() const { return word(3); }
  std::uint64_t pages_map_crc_seed() const { return word(4); }
  std::uint64_t pages_map_offset() const { return word(7); }
  std::uint64_t pages_map_size_compressed() const { return word(10); }
  std::uint64_t pages_map_size_uncompressed() const { return word(11); }
  std::uint64_t pages_map_crc_uncompressed() const { return word(16); }
  std::uint64_t sections_map_crc_uncompressed() const { return word(21); }
  std::uint64_t sections_map_size_compressed() const { return word(22); }
  std::uint64_t sections_map_id() const { return word(24); }
  std::uint64_t sections_map_size_uncompressed() const { return word(25); }
  std::uint64_t sections_map_crc_compressed() const { return word(26); }
  std::uint64_t sections_map_correction_factor() const { return word(27); }
  std::uint64_t sections_map_crc_seed() const { return word(28); }
  std::uint64_t crc_seed() const { return word(30); }
  std::uint64_t crc_seed_encoded() const { return word(31); }
  std::uint64_t random_seed() const { return word(32); }
  std::uint64_t header_crc64() const { return word(33); }

  friend bool operator==(const Dwg21CompressedMetadata&, const Dwg21CompressedMetadata&) = default;
};

}  // namespace drevanto::io::dwg
