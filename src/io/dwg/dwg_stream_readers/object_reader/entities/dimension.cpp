/*
 * Reads the bodies of dimension records. Each type-specific reader first calls the common one,
 * which leaves the stream at the first field of that type, and then reads its own points and
 * values. The order of the points differs between types and does not follow their numbers, so it
 * cannot be carried over from one reader to the next.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

// Fields the version lacks are not read and keep their defaults: before AC15 the line spacing
// style stays 1 and the factor 1.0.
DimensionCommonBody read_common_dimension_data(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionCommonBody c;
  if (version >= DwgVersion::AC24) c.class_version = rc(r);
  c.normal = bd3(r);
  c.text_midpoint = rd2(r);
  c.elevation = bd(r);
  c.flags = rc(r);
  c.user_text = t(r);
  c.text_rotation = bd(r);
  c.horizontal_direction = bd(r);
  c.insert_scale = bd3(r);
  c.insert_rotation = bd(r);
  if (version >= DwgVersion::AC15) {
    c.attachment_point = bs(r);
    c.line_spacing_style = bs(r);
    c.line_spacing_factor = bd(r);
    c.actual_measurement = bd(r);
  }
  if (version >= DwgVersion::AC21) {
    c.flag_73 = b(r);
    c.flip_arrow_1 = b(r);
    c.flip_arrow_2 = b(r);
  }
  // Stored for all versions, behind the gated fields, so a wrong gate above would shift this
  // point.
  c.clone_insert_point = rd2(r);
  c.style_handle = h(r);
  c.block_handle = h(r);
  return c;
}

DimensionOrdinateBody read_dimension_ordinate(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionOrdinateBody d;
  d.common = read_common_dimension_data(r, version);
  d.point_10 = bd3(r);
  d.point_13 = bd3(r);
  d.point_14 = bd3(r);
  // Only the value 1 gives true; 0, 2 or 3 all give false.
  d.is_ordinate_type_x = rc(r) == 1;
  return d;
}

// The aligned layout plus one more angle at the end.
DimensionLinearBody read_dimension_linear(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionLinearBody d;
  d.common = read_common_dimension_data(r, version);
  d.point_13 = bd3(r);
  d.point_14 = bd3(r);
  d.point_10 = bd3(r);
  d.ext_line_rotation = bd(r);
  d.dim_rotation = bd(r);
  return d;
}

DimensionAlignedBody read_dimension_aligned(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionAlignedBody d;
  d.common = read_common_dimension_data(r, version);
  d.point_13 = bd3(r);
  d.point_14 = bd3(r);
  d.point_10 = bd3(r);
  d.ext_line_rotation = bd(r);
  return d;
}

DimensionAngular3PointBody read_dimension_angular_3pt(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionAngular3PointBody d;
  d.common = read_common_dimension_data(r, version);
  d.point_10 = bd3(r);
  d.point_13 = bd3(r);
  d.point_14 = bd3(r);
  d.point_15 = bd3(r);
  return d;
}

DimensionAngular2LineBody read_dimension_angular_2ln(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionAngular2LineBody d;
  d.common = read_common_dimension_data(r, version);
  // Stored as a pair of raw doubles without z, and ahead of the other points.
  d.point_16 = rd2(r);
  d.point_13 = bd3(r);
  d.point_14 = bd3(r);
  d.point_15 = bd3(r);
  d.point_10 = bd3(r);
  return d;
}

// Radius and diameter records share one layout.
DimensionRadialBody read_dimension_radius(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionRadialBody d;
  d.common = read_common_dimension_data(r, version);
  d.point_10 = bd3(r);
  d.point_15 = bd3(r);
  // Follows directly on the two points; this layout has no points 13 and 14.
  d.leader_length = bd(r);
  return d;
}

DimensionLargeRadialBody read_dimension_large_radial(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionLargeRadialBody d;
  d.common = read_common_dimension_data(r, version);
  d.definition_point = bd3(r);
  d.second_point = bd3(r);
  d.length = bd(r);
  // The length sits between the two pairs of points, so the four cannot be read in one run.
  d.third_point = bd3(r);
  d.fourth_point = bd3(r);
  return d;
}

DimensionArcBody read_dimension_arc(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimensionArcBody d;
  d.common = read_common_dimension_data(r, version);
  d.point_10 = bd3(r);
  d.point_13 = bd3(r);
  d.point_14 = bd3(r);
  d.point_15 = bd3(r);
  // The two flags gate nothing: both parameters and the last two points are read whatever their
  // values.
  d.flag_70 = b(r);
  d.parameter_40 = bd(r);
  d.parameter_41 = bd(r);
  d.flag_71 = b(r);
  d.point_16 = bd3(r);
  d.point_17 = bd3(r);
  return d;
}

}  // namespace drevanto::io::dwg
