/*
 * Turns DIMENSION records into dimension entities and appends them to the chunk's entity list. The
 * type code picks an arm. The arm reads the matching body from the stream, builds the entity,
 * fills the points and angles of its kind, and hands it to finish. There the shared base data, the
 * record's common data and the push to the list are handled in one place. The function that fills
 * the base is also callable from outside, for dimensions decoded elsewhere. A code with no arm
 * returns false with the stream and the common data untouched, so the caller can still try another
 * decoder.
 */
#include "io/dwg/dwg_document_builder/entity_arms_dimension.hpp"

#include <memory>
#include <type_traits>
#include <utility>

namespace drevanto::io::dwg {

// Overwrites the listed base fields but leaves base.definition_point and base.common alone. The
// arms set the definition point themselves, since which body point supplies it depends on the
// kind, and finish moves the common data in.
void apply_common_dimension_data(entities::DimensionBase& base, const DimensionCommonBody& data,
                                 const TableNames* names) {
  base.version = data.class_version;
  // The flag word is kept whole next to the two values derived from it. With flags = 3, bit 0
  // gives user_text_position 0 and bit 1 gives single_use_block 1; with flags = 0 the results are
  // 1 and 0.
  base.dimension_flags = data.flags;
  // Bit 0 set keeps the text at its default place; bit 1 marks a block of this dimension alone.
  base.user_text_position = (data.flags & 1) != 0 ? 0 : 1;
  base.single_use_block = (data.flags & 2) != 0 ? 1 : 0;
  base.normal = data.normal;
  // The midpoint supplies only x and y; its z is the separate elevation value of the record.
  base.text_middle_point = {data.text_midpoint.x, data.text_midpoint.y, data.elevation};
  base.text = data.user_text;
  base.text_rotation = data.text_rotation;
  base.horizontal_direction = data.horizontal_direction;
  base.insertion_scale = data.insert_scale;
  base.insertion_rotation = data.insert_rotation;
  base.line_spacing_factor = data.line_spacing_factor;
  // This is the stored measurement. For an ordinate dimension finish recomputes it afterwards, so
  // the stored number does not have the last word there.
  base.measurement = data.actual_measurement;
  base.line_spacing_style = static_cast<std::uint16_t>(data.line_spacing_style);
  base.dwg_flag = data.flag_73 ? 1 : 0;
  base.flip_arrow1 = data.flip_arrow_1 ? 1 : 0;
  base.flip_arrow2 = data.flip_arrow_2 ? 1 : 0;
  base.attachment_point = entities::normalize_attachment_point(data.attachment_point);
  base.insertion_point = {data.clone_insert_point.x, data.clone_insert_point.y, 0.0};
  base.style_name = dim_style_name_or_standard(names, data.style_handle);
  base.block_name = block_name_or_anonymous(names, data.block_handle);
}

namespace {

// Takes over both dim and in.common, so an arm calls it once and last, after every field of its
// kind is set. The order inside matters too: the base copy has to come before refresh_measurement,
// which needs the horizontal direction and would otherwise have its result overwritten by the
// stored measurement.
template <typename Kind>
void finish(EntityArmInput& in, std::shared_ptr<Kind> dim, const DimensionCommonBody& data) {
  apply_common_dimension_data(dim->base, data, in.ctx.names);
  // The ordinate value follows from the points and the horizontal direction, not from the file.
  if constexpr (std::is_same_v<Kind, entities::DimensionOrdinate>) dim->refresh_measurement();
  // The decoded common data replaces the constructor's.
  dim->base.common = std::move(in.common);
  // The move leaves dim empty, so any further change to the entity has to go above this line.
  push_shared_entity(in.chunk.entities, std::move(dim));
}

}  // namespace

bool decode_dimension_entity_arm(EntityArmInput& in) {
  using namespace entities;
  const DwgVersion family = in.ctx.reader->dwg_version();
  DwgMergedReader& r = in.stream;
  // The cast compares codes as unsigned 16-bit values, so a code held as -19 matches the label
  // 0xFFED and -18 matches 0xFFEE. Without it a negative code would never reach those two arms.
  switch (static_cast<std::uint16_t>(in.type_code)) {
    case 20: {
      auto body = read_dimension_ordinate(r, family);
      auto d = std::make_shared<DimensionOrdinate>(
          DimensionOrdinate::make(body.point_13, body.point_14, body.is_ordinate_type_x));
      d->definition_point = body.point_10;
      // The definition point is stored twice, on the entity and on its base, and both copies have
      // to be set to the same point. The arms below follow the same rule where the kind has its
      // own field.
      d->base.definition_point = body.point_10;
      finish(in, std::move(d), body.common);
      return true;
    }
    case 21: {
      auto body = read_dimension_linear(r, family);
      auto d = std::make_shared<DimensionLinear>(DimensionLinear::make(body.point_13, body.point_14));
      d->definition_point = body.point_10;
      d->base.definition_point = body.point_10;
      // A linear dimension carries its own rotation besides the extension line rotation; the
      // aligned arm below sets only the latter.
      d->rotation = body.dim_rotation;
      d->extension_line_rotation = body.ext_line_rotation;
      finish(in, std::move(d), body.common);
      return true;
    }
    case 22: {
      auto body = read_dimension_aligned(r, family);
      auto d = std::make_shared<DimensionAligned>(DimensionAligned::make(body.point_13, body.point_14));
      d->definition_point = body.point_10;
      d->base.definition_point = body.point_10;
      d->extension_line_rotation = body.ext_line_rotation;
      finish(in, std::move(d), body.common);
      return true;
    }
    case 23: {
      auto body = read_dimension_angular_3pt(r, family);
      // The angular kinds start from a default object, so each of their points has to be assigned
      // here; nothing is passed to a make function.
      auto d = std::make_shared<DimensionAngular3Pt>();
      d->definition_point = body.point_10;
      d->first_point = body.point_13;
      d->second_point = body.point_14;
      d->vertex = body.point_15;
      d->base.definition_point = body.point_10;
      finish(in, std::move(d), body.common);
      return true;
    }
    case 24: {
      auto body = read_dimension_angular_2ln(r, family);
      auto d = std::make_shared<DimensionAngular2Ln>();
      // Only x and y are taken for the arc point and z is set to 0, unlike the other points of
      // this arm, which are copied whole.
      d->arc_point = {body.point_16.x, body.point_16.y, 0.0};
      d->first_line_start = body.point_13;
      d->first_line_end = body.point_14;
      d->second_line_start = body.point_15;
      d->definition_point = body.point_10;
      d->base.definition_point = body.point_10;
      finish(in, std::move(d), body.common);
      return true;
    }
    case 25: {
      // Radius and diameter records are read by the same function into the same body. The two arms
      // differ in the entity they build and in the point they give the base.
      auto body = read_dimension_diameter(r, family);
      auto d = std::make_shared<DimensionRadius>(DimensionRadius::make(body.point_10, body.point_15));
      d->base.definition_point = body.point_10;
      d->leader_length = body.leader_length;
      finish(in, std::move(d), body.common);
      return true;
    }
    case 26: {
      auto body = read_dimension_diameter(r, family);
      // The diameter holds its far chord point first (DXF 15), then the definition point.
      auto d = std::make_shared<DimensionDiameter>(DimensionDiameter::make(body.point_10, body.point_15));
      // The base takes point_15 here, the second argument of make, where the radius arm takes
      // point_10. Merging the two arms would have to keep this difference.
      d->base.definition_point = body.point_15;
      d->leader_length = body.leader_length;
      finish(in, std::move(d), body.common);
      return true;
    }
    case 0xFFED: {  // LARGE_RADIAL_DIMENSION
      auto body = read_dimension_large_radial(r, family);
      auto d = std::make_shared<DimensionLargeRadial>();
      d->definition_point = body.definition_point;
      d->base.definition_point = body.definition_point;
      // The body of this kind has general field names: second_point is the chord point, length the
      // jog angle, third_point the jog point and fourth_point the override center.
      d->chord_point = body.second_point;
      d->jog_angle = body.length;
      d->jog_point = body.third_point;
      d->override_center = body.fourth_point;
      finish(in, std::move(d), body.common);
      return true;
    }
    case 0xFFEE: {  // ARC_DIMENSION
      auto body = read_dimension_arc(r, family);
      auto d = std::make_shared<DimensionArcLength>();
      d->definition_point = body.point_10;
      d->base.definition_point = body.point_10;
      d->first_point = body.point_13;
      d->second_point = body.point_14;
      d->arc_center = body.point_15;
      d->is_partial = body.flag_70;
      d->start_angle = body.parameter_40;
      d->end_angle = body.parameter_41;
      d->has_leader = body.flag_71;
      d->first_leader_point = body.point_16;
      d->second_leader_point = body.point_17;
      finish(in, std::move(d), body.common);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace drevanto::io::dwg
