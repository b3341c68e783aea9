#pragma once
// The entity records of the ENTITIES and BLOCKS sections: one reader per kind behind one dispatch
// table (entity_kinds.def), and the pieces they share (common groups, point accumulators, the
// record loop).
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "document/cad_document.hpp"
#include "entities/attribute_entity.hpp"
#include "entities/entity.hpp"
#include "entities/mtext.hpp"
#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dxf::reader {

// What a record reader is told beyond the stream: the record's type name as read and the document
// (for kinds that look up tables or depend on the release).
struct EntityReadInput {
  std::string_view type_name;
  document::CadDocument& doc;
};

// A reader's result: an entity, or null for nothing to add.
using EntityReadResult = Result<document::EntityPtr>;
using EntityReaderFn = EntityReadResult (*)(SectionReader&, const EntityReadInput&);

// Where a row of the dispatch serves.
// EntitiesAnyCase rows serve the ENTITIES section only, matched in any ASCII letter case once no
// row matches byte for byte.
enum class EntityRowScope : std::uint8_t { Everywhere, EntitiesOnly, EntitiesAnyCase };

struct EntityReaderRow {
  std::string_view name;  // compared byte for byte
  EntityReaderFn read;
  EntityRowScope scope;
};

// The rows of the dispatch table, in table order.
std::span<const EntityReaderRow> entity_reader_rows();
// The row for a type name (exact bytes), or null.
const EntityReaderRow* find_entity_reader(std::string_view type_name);
// The EntitiesAnyCase row for a type name in any letter case, or null.
const EntityReaderRow* find_any_case_entity_reader(std::string_view type_name);

// The ENTITIES section body, up to and including 0/ENDSEC.
[[nodiscard]] Result<void> read_entities_section(SectionReader& sr, document::CadDocument& doc);
// The ACDSDATA section body: the binary ACIS data of its ASM_Data records moved into the solids,
// regions, bodies and surfaces they name.
[[nodiscard]] Result<void> read_acdsdata_section(SectionReader& sr, document::CadDocument& doc);
// The BLOCKS section body; `records_read` counts the blocks closed by ENDBLK.
[[nodiscard]] Result<void> read_blocks_section(SectionReader& sr, document::CadDocument& doc);
// One block after its 0/BLOCK pair: true when ENDBLK closed it, false when the stream ended first
// (nothing of the block is stored then).
[[nodiscard]] Result<bool> read_block(SectionReader& sr, document::CadDocument& doc);

// Applies one of the common groups to `common`; false when the code is not one of them.
[[nodiscard]] Result<bool> read_common_entity_pair(SectionReader& sr, DxfCodePair& pair, entities::EntityCommon& common);
// The common groups as one step of a record loop; codes they do not take are passed over.
[[nodiscard]] inline Result<void> apply_common_entity_pair(SectionReader& sr, DxfCodePair& pair, entities::EntityCommon& common) {
  auto r = read_common_entity_pair(sr, pair, common);
  if (!r) return Unexpected(r.error());
  return {};
}
// Hexadecimal handle text of groups 5, 330 and 348; none when it does not read.
std::optional<Handle> common_handle_text(std::string_view value);

// The record of a type no reader serves; the pairs the common groups do not take are kept raw.
[[nodiscard]] EntityReadResult read_unknown_entity(SectionReader& sr, const EntityReadInput& in);
// WALL and the other entities of applications kept whole: a registered-class entity under the
// record's name as read, its pairs kept as typed values under the subclass marker they follow.
[[nodiscard]] EntityReadResult read_raw_entity_record(SectionReader& sr, const EntityReadInput& in);
// Drops pairs up to the next group-0 pair (given back) or the end of the stream.
[[nodiscard]] Result<void> skip_to_next_entity(SectionReader& sr);

// Calls `take(pair)` for each pair of the record up to the next group-0 pair, which is given back;
// the end of the stream ends the record too. `take` returns Result<void>.
template <class Take>
[[nodiscard]] Result<void> for_each_record_pair(SectionReader& sr, Take&& take) {
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) return {};
    DxfCodePair& p = **next;
    if (p.code == 0) {
      sr.stream.push_back(std::move(p));
      return {};
    }
    if (auto r = take(p); !r) return Unexpected(r.error());
  }
}

// One point or direction gathered from its X, Y and Z codes. It counts only once X and Y are both
// given (Z is then 0 when absent); values that are not reals are ignored.
struct PointAccumulator {
  double v[3] = {0.0, 0.0, 0.0};
  bool seen[3] = {false, false, false};

  void take(const DxfCodePair& p) {
    if (!p.is_real()) return;
    const auto axis = point_axis_of_code(p.code);
    if (!axis) return;
    v[static_cast<int>(*axis)] = p.real;
    seen[static_cast<int>(*axis)] = true;
  }
  bool complete() const { return seen[0] && seen[1]; }
  Vector3 value() const { return {v[0], v[1], seen[2] ? v[2] : 0.0}; }
  void apply_to(Vector3& out) const {
    if (complete()) out = value();
  }
};

// Radians of an angle written in degrees. Of the radian values next to deg * pi/180, the one that
// the writer's own conversion (times 57.29577951308232) turns back into `deg` is taken, so a file
// read and written again keeps its angles to the last digit.
inline double radians_from_written_degrees(double deg) {
  constexpr double kWrittenDegreesPerRadian = 57.29577951308232;
  const double r = deg * kDegreesToRadians;
  if (r * kWrittenDegreesPerRadian == deg || !std::isfinite(r)) return r;
  double up = r, down = r;
  for (int step = 0; step < 4; ++step) {
    up = std::nextafter(up, std::numeric_limits<double>::infinity());
    if (up * kWrittenDegreesPerRadian == deg) return up;
    down = std::nextafter(down, -std::numeric_limits<double>::infinity());
    if (down * kWrittenDegreesPerRadian == deg) return down;
  }
  return r;
}

// Value rules shared by the readers.
inline void take_real(const DxfCodePair& p, double& out) {
  if (p.is_real()) out = p.real;
}
inline void take_angle(const DxfCodePair& p, double& out) {
  if (p.is_real()) out = radians_from_written_degrees(p.real);
}
// Group 370: -1 by layer, -2 by block, -3 default, else the explicit value.
inline void take_line_weight(const DxfCodePair& p, LineWeight& out) {
  if (const auto v = p.as_int16()) out = LineWeight::from_dxf_value(*v);
}
// Group 62 by the colour-number rule.
inline void take_color_index(const DxfCodePair& p, Color& out) {
  if (const auto v = p.as_int16()) out = Color::from_index(*v);
}

// The multi-line text an ATTRIB or ATTDEF carries after its 101 pair, up to the first pair of
// group 0, a negative group or an extended-data group (given back).
[[nodiscard]] Result<entities::MText> read_embedded_mtext(SectionReader& sr);

// One ATTRIB record, as the block reference reader attaches it.
[[nodiscard]] Result<entities::AttributeEntity> read_attribute_record(SectionReader& sr);

// --- per-kind readers (the dispatch table's second column) -----------------------------------

EntityReadResult read_point_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_line_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_circle_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_arc_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_ellipse_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_ray_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_xline_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_solid_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_trace_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_face3d_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_shape_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_text_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_attrib_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_attdef_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_insert_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_polyline_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_lwpolyline_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_dimension_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_arc_dimension_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_viewport_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_mesh_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_mtext_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_leader_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_tolerance_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_light_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_spline_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_helix_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_mline_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_image_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_wipeout_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_underlay_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_solid3d_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_region_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_body_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_hatch_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_mpolygon_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_ole2frame_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_multileader_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_table_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_surface_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_drawing_view_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_section_line_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_camera_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_section_object_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_rtext_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_arc_aligned_text_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_position_marker_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_coordination_model_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_point_cloud_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_point_cloud_ex_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_ole_frame_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_layout_print_config_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_format_entity(SectionReader& sr, const EntityReadInput& in);
// REPEAT, ENDREP, LOAD and JUMP, told apart by the type name.
EntityReadResult read_sequence_entity(SectionReader& sr, const EntityReadInput& in);
// The grip and parameter entities of dynamic blocks that carry no data of their own.
EntityReadResult read_dynamic_block_entity(SectionReader& sr, const EntityReadInput& in);
EntityReadResult read_angular_constraint_entity(SectionReader& sr, const EntityReadInput& in);
// ACAD_PROXY_ENTITY, or the registered-class entity its data carries.
EntityReadResult read_acad_proxy_entity(SectionReader& sr, const EntityReadInput& in);

// The single set bit of a cell value's unit word (bits 0 to 5) or data-type word (bits 0 to 9);
// 0 for any other word.
std::uint8_t unit_type_from_bits(std::uint32_t word);
std::uint16_t value_type_from_bits(std::uint32_t word);

}  // namespace drevanto::io::dxf::reader
