#pragma once
// The fixed header of a release-12 drawing: signature, CRC, region bounds, table descriptors and
// the header variables at their fixed offsets.
#include <array>
#include <cstdint>
#include <span>

#include "document/header_variables.hpp"
#include "io/dwg/r12/r12_records.hpp"

namespace drevanto::io::dwg::r12 {

struct R12TableDescriptor {
  std::uint16_t record_size = 0;
  std::uint16_t count = 0;
  std::uint32_t start = 0;
};

struct R12Header {
  document::HeaderVariables variables;
  std::uint32_t entity_start = 0;
  std::uint32_t entity_end = 0;
  std::uint32_t block_start = 0;
  std::uint32_t block_size = 0;  // low 30 bits of the stored value
  std::uint32_t extra_start = 0;
  std::uint32_t extra_size = 0;  // low 30 bits of the stored value
  std::array<R12TableDescriptor, kTableCount> tables{};  // descriptor order
  // The current layer, text style, linetype and the two UCS names, as indexes into their tables
  // (the linetype's 32767 by layer, 32766 by block; -1 none).
  std::array<std::int16_t, 5> table_indexes{};
  std::int16_t dimstyle_index = -1;  // the current dimension style (-1 none)
  std::uint16_t variable_count = 0;
  std::uint8_t format_byte = 0;  // file byte 0x0B
  std::size_t header_end = 0;
};

inline constexpr std::size_t kMinFileSize = 1741;
inline constexpr std::array<std::uint8_t, 16> kEntitySentinel = {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30,
                                                                  0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01};

// The header CRC's offset for a variable count (204 or 205).
constexpr std::size_t header_crc_offset(std::uint16_t variable_count) { return variable_count == 205 ? 1725 : 1723; }

[[nodiscard]] Result<R12Header> read_header(std::span<const std::uint8_t> file);

}  // namespace drevanto::io::dwg::r12
