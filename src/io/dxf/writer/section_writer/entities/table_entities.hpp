#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "entities/table.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// The complete ACAD_TABLE record: block-reference part, table data, table-level overrides and
// every cell; the extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_table(DxfSectionWriter& s, const entities::Table& t, Handle owner);

// The words of 93, 94, 95 and 96: the override parts' flag words, else the legacy words.
std::array<std::int32_t, 4> table_override_flags(const entities::Table& t);

// One cell; `range` is the merged range whose top-left cell this is, `in_range` set for every
// cell inside a range.
[[nodiscard]] WriteResult write_table_cell_value(DxfTextWriter& w, DxfVersion v, const entities::TableCell& cell,
                                                 const std::optional<entities::CellRange>& range, bool in_range);

// An AcValue block's groups (without its opening and closing markers). `with_point_size`: 92
// before a point value.
[[nodiscard]] WriteResult write_ac_value(DxfTextWriter& w, DxfVersion v, const entities::FieldValue& value,
                                         bool with_point_size);

}  // namespace drevanto::io::dxf::writer
