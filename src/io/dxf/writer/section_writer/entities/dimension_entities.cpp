/*
 * Turns a dimension of the model into one DXF record. The kind picks the record name, the type
 * value and the closing subclass groups; a common part in between writes the entity head and the
 * groups that the kinds share. That order matters, because codes such as 13, 40 and 70 are read
 * under the subclass marker that precedes them. Angles are multiplied by kRadToDeg on the way out,
 * apart from the arc-length parameters.
 */
#include "io/dxf/writer/section_writer/entities/dimension_entities.hpp"

#include <cmath>

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {
namespace {

using entities::DimensionKind;

// Angles this small are taken as zero and their optional group is left out.
constexpr double kAngleEpsilon = 1e-12;

WriteResult write_oblique(DxfTextWriter& w, double oblique) {
  if (!(std::fabs(oblique) > kAngleEpsilon)) return {};
  return w.write_double(52, oblique * kRadToDeg);
}

}  // namespace

// The caller must have written the 0 line already and writes the kind's own subclass marker
// afterwards. The definition point, type value and measurement are passed in because they depend
// on the kind; text, style and placement come from `b`.
WriteResult write_dimension_common(DxfSectionWriter& s, const entities::DimensionBase& b,
                                   const Vector3& definition_point, std::int16_t type_value, double measurement,
                                   Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_entity_head(s, b.common, owner));
  DXF_TRY(w.write_string(100, "AcDbDimension"));
  if (!b.block_name.empty()) DXF_TRY(w.write_string(2, b.block_name));
  DXF_TRY(w.write_point3(10, definition_point));
  DXF_TRY(w.write_point3(11, b.text_middle_point));
  const Vector3& ins = b.insertion_point;
  // Compared exactly, with no tolerance: a point with even one tiny nonzero coordinate is written,
  // and only the origin is left out.
  if (ins.x != 0.0 || ins.y != 0.0 || ins.z != 0.0) DXF_TRY(w.write_point3(12, ins));
  // Only the lowest bit of the two stored fields counts. The type values used here (0 to 6, and
  // 70) have neither bit 32 nor bit 128 set, so adding works like setting bits: type 1 with both
  // fields on gives 1 + 32 + 128 = 161.
  const auto flags = static_cast<std::int16_t>(type_value + ((b.single_use_block & 1) != 0 ? 32 : 0) +
                                               ((b.user_text_position & 1) != 0 ? 128 : 0));
  DXF_TRY(w.write_i16(70, flags));
  DXF_TRY(w.write_double(42, measurement));
  DXF_TRY(w.write_double(53, b.text_rotation * kRadToDeg));
  if (std::fabs(b.horizontal_direction) > kAngleEpsilon) {
    DXF_TRY(w.write_double(51, b.horizontal_direction * kRadToDeg));
  }
  DXF_TRY(w.write_i16(71, b.attachment_point));
  DXF_TRY(w.write_i16(72, static_cast<std::int16_t>(b.line_spacing_style)));
  DXF_TRY(w.write_string(3, b.style_name));
  // An override that is present wins even when it is an empty string, and then goes out as an
  // empty group 1. The plain text is used only when there is no override, so at most one group 1
  // is written here.
  if (b.text_override) {
    DXF_TRY(w.write_string(1, *b.text_override));
  } else if (!b.text.empty()) {
    DXF_TRY(w.write_string(1, b.text));
  }
  if (std::fabs(b.line_spacing_factor - 1.0) > 1e-10) DXF_TRY(w.write_double(41, b.line_spacing_factor));
  const Vector3& n = b.normal;
  // The normal is left out only when each component lies within 1e-12 of (0, 0, 1). A flipped
  // normal (0, 0, -1) differs by 2 in z and is written.
  if (std::fabs(n.x) > 1e-12 || std::fabs(n.y) > 1e-12 || std::fabs(n.z - 1.0) > 1e-12) {
    DXF_TRY(w.write_point3(210, n));
  }
  return {};
}

WriteResult write_dimension_common(DxfSectionWriter& s, const entities::DimensionBase& base,
                                   const Vector3& definition_point, std::int16_t type_value, Handle owner) {
  return write_dimension_common(s, base, definition_point, type_value, base.measurement, owner);
}

WriteResult write_dimension(DxfSectionWriter& s, const entities::Dimension& e, Handle owner) {
  DxfTextWriter& w = s.w;
  const entities::DimensionBase& b = e.base;
  // Each case casts to the class that belongs to the reported kind, so the casts are valid only
  // while dimension_kind() agrees with the object's real type.
  switch (e.dimension_kind()) {
    case DimensionKind::Aligned: {
      const auto& d = static_cast<const entities::DimensionAligned&>(e);
      DXF_TRY(w.write_string(0, "DIMENSION"));
      DXF_TRY(write_dimension_common(s, b, d.definition_point, 1, owner));
      DXF_TRY(w.write_string(100, "AcDbAlignedDimension"));
      DXF_TRY(w.write_point3(13, d.first_point));
      DXF_TRY(w.write_point3(14, d.second_point));
      // The optional group 52 comes last, so an aligned dimension without a slant ends at its
      // second point.
      return write_oblique(w, d.extension_line_rotation);
    }
    case DimensionKind::Linear: {
      const auto& d = static_cast<const entities::DimensionLinear&>(e);
      DXF_TRY(w.write_string(0, "DIMENSION"));
      DXF_TRY(write_dimension_common(s, b, d.definition_point, 0, owner));
      DXF_TRY(w.write_string(100, "AcDbAlignedDimension"));
      DXF_TRY(w.write_point3(13, d.first_point));
      DXF_TRY(w.write_point3(14, d.second_point));
      DXF_TRY(w.write_double(50, d.rotation * kRadToDeg));
      DXF_TRY(write_oblique(w, d.extension_line_rotation));
      // A linear dimension carries two markers: its points and angles stand under the aligned one,
      // and the rotated one closes the record with no groups of its own.
      return w.write_string(100, "AcDbRotatedDimension");
    }
    case DimensionKind::Radius: {
      const auto& d = static_cast<const entities::DimensionRadius&>(e);
      DXF_TRY(w.write_string(0, "DIMENSION"));
      DXF_TRY(write_dimension_common(s, b, d.definition_point, 4, owner));
      DXF_TRY(w.write_string(100, "AcDbRadialDimension"));
      DXF_TRY(w.write_point3(15, d.chord_point));
      return w.write_double(40, d.leader_length);
    }
    case DimensionKind::Diameter: {
      const auto& d = static_cast<const entities::DimensionDiameter&>(e);
      DXF_TRY(w.write_string(0, "DIMENSION"));
      DXF_TRY(write_dimension_common(s, b, d.definition_point, 3, owner));
      DXF_TRY(w.write_string(100, "AcDbDiametricDimension"));
      DXF_TRY(w.write_point3(15, d.chord_point));
      return w.write_double(40, d.leader_length);
    }
    case DimensionKind::Angular2Ln: {
      const auto& d = static_cast<const entities::DimensionAngular2Ln&>(e);
      DXF_TRY(w.write_string(0, "DIMENSION"));
      DXF_TRY(write_dimension_common(s, b, d.definition_point, 2, owner));
      DXF_TRY(w.write_string(100, "AcDb2LineAngularDimension"));
      DXF_TRY(w.write_point3(13, d.first_line_start));
      DXF_TRY(w.write_point3(14, d.first_line_end));
      // Only three of the four line ends and points follow here as 13, 14 and 15; the definition
      // point already went out as group 10 in the common part, and the arc point takes 16.
      DXF_TRY(w.write_point3(15, d.second_line_start));
      return w.write_point3(16, d.arc_point);
    }
    case DimensionKind::Angular3Pt: {
      const auto& d = static_cast<const entities::DimensionAngular3Pt&>(e);
      DXF_TRY(w.write_string(0, "DIMENSION"));
      DXF_TRY(write_dimension_common(s, b, d.definition_point, 5, owner));
      DXF_TRY(w.write_string(100, "AcDb3PointAngularDimension"));
      DXF_TRY(w.write_point3(13, d.first_point));
      DXF_TRY(w.write_point3(14, d.second_point));
      return w.write_point3(15, d.vertex);
    }
    case DimensionKind::Ordinate: {
      const auto& d = static_cast<const entities::DimensionOrdinate&>(e);
      DXF_TRY(w.write_string(0, "DIMENSION"));
      // The ordinate is recomputed from the points; the stored measurement is not written.
      DXF_TRY(write_dimension_common(s, b, d.definition_point, d.is_x_type ? 70 : 6, d.measurement(), owner));
      // The type value passed above is 6 for a y ordinate and 70 for an x ordinate, which is 6
      // with bit 64 added.
      DXF_TRY(w.write_string(100, "AcDbOrdinateDimension"));
      DXF_TRY(w.write_point3(13, d.feature_location));
      return w.write_point3(14, d.leader_endpoint);
    }
    case DimensionKind::ArcLength: {
      const auto& d = static_cast<const entities::DimensionArcLength&>(e);
      DXF_TRY(w.write_string(0, "ARC_DIMENSION"));
      // The CAD program files an arc length under the three-point angular type.
      DXF_TRY(write_dimension_common(s, b, d.definition_point, 5, owner));
      DXF_TRY(w.write_string(100, "AcDbArcDimension"));
      DXF_TRY(w.write_point3(13, d.first_point));
      DXF_TRY(w.write_point3(14, d.second_point));
      DXF_TRY(w.write_point3(15, d.arc_center));
      // This is the record's second 70. The first, in the common part, holds the type and flags;
      // this one stands under the arc marker and means something else, as do 71, 40 and 41 below.
      DXF_TRY(w.write_bool(70, d.is_partial));
      // Parameters, written as held.
      DXF_TRY(w.write_double(40, d.start_angle));
      DXF_TRY(w.write_double(41, d.end_angle));
      DXF_TRY(w.write_bool(71, d.has_leader));
      DXF_TRY(w.write_point3(16, d.first_leader_point));
      return w.write_point3(17, d.second_leader_point);
    }
    case DimensionKind::LargeRadial: {
      const auto& d = static_cast<const entities::DimensionLargeRadial&>(e);
      DXF_TRY(w.write_string(0, "LARGE_RADIAL_DIMENSION"));
      DXF_TRY(write_dimension_common(s, b, d.definition_point, 4, owner));
      DXF_TRY(w.write_string(100, "AcDbRadialDimensionLarge"));
      DXF_TRY(w.write_point3(13, d.override_center));
      DXF_TRY(w.write_point3(14, d.jog_point));
      DXF_TRY(w.write_point3(15, d.chord_point));
      // The model keeps the 40 value (the leader length) in `jog_angle`.
      return w.write_double(40, d.jog_angle);
    }
  }
  return {};
}

}  // namespace drevanto::io::dxf::writer
