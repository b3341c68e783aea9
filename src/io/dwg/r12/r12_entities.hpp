#pragma once
// The entity regions of a release-12 drawing: framed runs of variable-length records, each turned
// into the DXF pairs of its kind.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "io/dwg/r12/r12_records.hpp"

namespace drevanto::io::dwg::r12 {

enum class R12EntityKind : std::uint8_t {
#define R12_ENTITY(num, id, name) id = num,
#include "io/dwg/r12/r12_entity_kinds.def"
#undef R12_ENTITY
};

// The DXF type name of a stored type byte (1 to 24), or none.
[[nodiscard]] std::optional<std::string_view> entity_type_name(std::uint8_t type);

struct RegionFrame {
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  std::uint32_t prelude = 0;  // the least start the region may have
  std::array<std::uint8_t, 16> start_sentinel{};
};

inline constexpr std::array<std::uint8_t, 16> kBlockSentinel = {0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C,
                                                                 0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26};
inline constexpr std::array<std::uint8_t, 16> kExtraSentinel = {0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6,
                                                                 0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17};

// One decoded entity with its offset in its region (BLOCK records are matched to their table
// record by it).
struct RegionRecord {
  std::uint32_t offset = 0;
  EntityRecord record;
};

// Every live record of one region in file order; erased records are skipped.
[[nodiscard]] Result<std::vector<RegionRecord>> read_entities(std::span<const std::uint8_t> file,
                                                              const RegionFrame& frame, const R12TableNames& names,
                                                              const TextEncoding& encoding);

// The type-specific fields of one record after its common fields.
[[nodiscard]] Result<void> read_entity_body(ByteCursor& c, EntityRecord& rec, R12EntityKind kind,
                                            const R12TableNames& names, std::uint16_t options, std::uint8_t flags,
                                            double elevation, const TextEncoding& encoding);

// Extended-data bytes to the pairs 1000 to 1071.
[[nodiscard]] Result<void> read_xdata(std::span<const std::uint8_t> bytes, EntityRecord& rec,
                                      const R12TableNames& names, const TextEncoding& encoding);

}  // namespace drevanto::io::dwg::r12
