#pragma once
// The ten symbol tables of a release-12 drawing: fixed-size records with a CRC each, turned into
// records of DXF pairs, and the index-to-name lists entities refer through.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "io/dwg/r12/r12_header.hpp"
#include "io/dwg/r12/r12_records.hpp"

namespace drevanto::io::dwg::r12 {

// R12 stores angles in radians; DXF groups hold degrees.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

using TableRecords = std::array<std::vector<EntityRecord>, kTableCount>;

// The table's bytes; a table without records gives empty data whatever its start.
[[nodiscard]] Result<std::span<const std::uint8_t>> check_table_bounds(std::span<const std::uint8_t> file,
                                                                       const R12TableDescriptor& d);

// The record name of each record (32 bytes at offset 1): the names pass.
[[nodiscard]] std::vector<EntityRecord> read_table_names(TableId table, std::span<const std::uint8_t> data,
                                                         const R12TableDescriptor& d, const TextEncoding& encoding);

// Every record in file order with its pairs.
[[nodiscard]] Result<std::vector<EntityRecord>> read_table_records(TableId table, std::span<const std::uint8_t> data,
                                                                   const R12TableDescriptor& d,
                                                                   const std::vector<std::string>& linetype_names,
                                                                   const TextEncoding& encoding);

[[nodiscard]] Result<std::string> resolve_linetype_index(const std::vector<std::string>& names, std::int16_t index);

[[nodiscard]] R12TableNames collect_table_names(const TableRecords& tables);
// Each list still empty gets its one default name.
[[nodiscard]] R12TableNames ensure_default_records(R12TableNames names);

// Anonymous block names ("*D", "*U" ...) are stored without their number; the table index is
// appended so that two of them never share a name.
[[nodiscard]] std::string block_record_name(std::string stored, std::size_t index);

}  // namespace drevanto::io::dwg::r12
