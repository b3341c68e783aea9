// Box, translation and transform of the dimension kinds.
#include <cmath>
#include <initializer_list>

#include "entities/geometry_kinds.hpp"

namespace drevanto::entities::geometry {
namespace {

// The held kind's points: the one copied into the base's definition point first, then the
// others the box and the transforms take. The ordinate's definition point is not among them.
struct DimensionPoints {
  // Null marks the ordinate kind, whose base copy is handled apart by the callers. Test it before
  // following it.
  Vector3* copied = nullptr;
  // Five is the exact need of the arc length kind: two measured points, the arc centre and two
  // leader points. A kind with more needs a larger array, since `of` fills it without a check.
  Vector3* others[5] = {};
  int other_count = 0;

  template <class... P>
  static DimensionPoints of(Vector3* copied, P*... rest) {
    // The comma fold below runs from left to right, so `others` keeps the order of the arguments
    // and `other_count` ends as their number.
    DimensionPoints r;
    r.copied = copied;
    ((r.others[r.other_count++] = rest), ...);
    return r;
  }
};

// The pointers reach into `d` itself: writing through them changes the dimension, and they hold
// only as long as it lives. Each cast relies on `dimension_kind()` naming the real type.
DimensionPoints points_of(Dimension& d) {
  switch (d.dimension_kind()) {
    case DimensionKind::Aligned: {
      auto& k = static_cast<DimensionAligned&>(d);
      return DimensionPoints::of(&k.definition_point, &k.first_point, &k.second_point);
    }
    case DimensionKind::Linear: {
      auto& k = static_cast<DimensionLinear&>(d);
      return DimensionPoints::of(&k.definition_point, &k.first_point, &k.second_point);
    }
    case DimensionKind::Radius: {
      auto& k = static_cast<DimensionRadius&>(d);
      // Here the chord point is the one the base repeats, and the kind's own definition point is
      // just one of the others. The diameter kind below has the two the other way round.
      return DimensionPoints::of(&k.chord_point, &k.definition_point);
    }
    case DimensionKind::Diameter: {
      auto& k = static_cast<DimensionDiameter&>(d);
      return DimensionPoints::of(&k.definition_point, &k.chord_point);
    }
    case DimensionKind::Angular2Ln: {
      auto& k = static_cast<DimensionAngular2Ln&>(d);
      return DimensionPoints::of(&k.definition_point, &k.arc_point, &k.first_line_start, &k.first_line_end,
                                 &k.second_line_start);
    }
    case DimensionKind::Angular3Pt: {
      auto& k = static_cast<DimensionAngular3Pt&>(d);
      return DimensionPoints::of(&k.definition_point, &k.first_point, &k.second_point, &k.vertex);
    }
    case DimensionKind::Ordinate: {
      auto& k = static_cast<DimensionOrdinate&>(d);
      return DimensionPoints::of(nullptr, &k.feature_location, &k.leader_endpoint);
    }
    case DimensionKind::ArcLength: {
      auto& k = static_cast<DimensionArcLength&>(d);
      return DimensionPoints::of(&k.definition_point, &k.first_point, &k.second_point, &k.arc_center,
                                 &k.first_leader_point, &k.second_leader_point);
    }
    case DimensionKind::LargeRadial: {
      auto& k = static_cast<DimensionLargeRadial&>(d);
      return DimensionPoints::of(&k.definition_point, &k.chord_point, &k.jog_point, &k.override_center);
    }
  }
  return {};
}

// Unlike the other kinds, an ordinate's text angle is carried relative to its measuring axis, so
// both angles are rebuilt from transformed directions instead of being mapped one by one.
void transform_ordinate(DimensionOrdinate& d, const Matrix4& m) {
  DimensionBase& b = d.base;
  // Kept before the base is changed: the insertion point and both angles are still expressed in
  // the axes of the old normal.
  const Vector3 old_normal = b.normal;
  const Vector3 new_normal = m.transform_normal(old_normal);
  d.definition_point = m.transform_point(d.definition_point);
  d.feature_location = m.transform_point(d.feature_location);
  d.leader_endpoint = m.transform_point(d.leader_endpoint);
  b.definition_point = d.definition_point;
  b.text_middle_point = m.transform_point(b.text_middle_point);
  b.insertion_point = m.transform_ocs_point(old_normal, new_normal, b.insertion_point);
  b.normal = new_normal;

  const Matrix3 mo = Matrix3::arbitrary_axis(old_normal);
  const Matrix3 mn = Matrix3::arbitrary_axis(new_normal);
  // Takes an angle of the old object plane to a direction in the new one: unit vector, old axes to
  // world, through `m`, then world to the new axes. The result is not of unit length when `m`
  // scales.
  const auto carry = [&](double a) { return mn.wcs_to_ocs(m.transform_direction(mo.ocs_to_wcs({std::cos(a), std::sin(a), 0.0}))); };
  const double theta_old = b.horizontal_direction;
  // The ordinate axis runs at -theta in the object plane.
  const Vector3 d1 = carry(-theta_old);
  double phi1 = -theta_old;
  // A squared length of 1e-24 is a length of 1e-12. If `m` flattens the axis to nothing, the old
  // angle stays, and `phi1` keeps its starting value for the text below. A quarter turn about Z
  // with a horizontal direction of 0 gives d1 = (0, 1, 0), so phi1 = pi/2 and the new direction is
  // -pi/2.
  if (d1.length_squared() > 1e-24) {
    phi1 = std::atan2(d1.y, d1.x);
    b.horizontal_direction = -phi1;
  }
  const Vector3 d2 = carry(b.text_rotation - theta_old);
  if (d2.length_squared() > 1e-24) {
    const double phi2 = std::atan2(d2.y, d2.x);
    // Sine and cosine bring the difference back into -pi to pi: phi2 = 3 and phi1 = -3 give 6,
    // stored as about -0.283. In the quarter turn above both angles are pi/2, so unrotated text
    // stays at 0.
    b.text_rotation = std::atan2(std::sin(phi2 - phi1), std::cos(phi2 - phi1));
  }
  // Taken last, once the points and angles have their new values.
  b.measurement = d.measurement();
}

}  // namespace

BoundingBox3D dimension_box(const Dimension& d) {
  // The const_cast is there because the table holds mutable pointers; this function only reads
  // through them.
  DimensionPoints pts = points_of(const_cast<Dimension&>(d));
  BoxBuilder b;
  // The table's order: for the radius kind the chord point comes first, as it is copied first.
  if (pts.copied) b.add(*pts.copied);
  for (int i = 0; i < pts.other_count; ++i) b.add(*pts.others[i]);
  return b.box();
}

void dimension_translate(Dimension& d, const Vector3& offset) {
  DimensionPoints pts = points_of(d);
  // The copied point is not in this list, so no point is moved twice.
  for (int i = 0; i < pts.other_count; ++i) *pts.others[i] = *pts.others[i] + offset;
  DimensionBase& b = d.base;
  b.text_middle_point = b.text_middle_point + offset;
  if (pts.copied) {
    *pts.copied = *pts.copied + offset;
    b.definition_point = *pts.copied;
  } else {
    // A null `copied` means an ordinate. Its definition point is missing from the table, so it is
    // moved here and then repeated in the base like that of any other kind.
    auto& k = static_cast<DimensionOrdinate&>(d);
    k.definition_point = k.definition_point + offset;
    b.definition_point = k.definition_point;
  }
}

void dimension_transform(Dimension& d, const Matrix4& m) {
  // Must come first: the table of an ordinate has no copied point, and the code below follows that
  // pointer without a test.
  if (d.dimension_kind() == DimensionKind::Ordinate) {
    transform_ordinate(static_cast<DimensionOrdinate&>(d), m);
    return;
  }
  DimensionPoints pts = points_of(d);
  DimensionBase& b = d.base;
  // The angles and the insertion point need both normals, so the old one is saved before the base
  // takes the new one.
  const Vector3 old_normal = b.normal;
  const Vector3 new_normal = m.transform_normal(old_normal);
  *pts.copied = m.transform_point(*pts.copied);
  b.definition_point = *pts.copied;
  b.text_middle_point = m.transform_point(b.text_middle_point);
  b.insertion_point = m.transform_ocs_point(old_normal, new_normal, b.insertion_point);
  b.normal = new_normal;
  b.text_rotation = m.transform_ocs_angle(old_normal, new_normal, b.text_rotation);
  b.horizontal_direction = m.transform_ocs_angle(old_normal, new_normal, b.horizontal_direction);
  b.insertion_rotation = m.transform_ocs_angle(old_normal, new_normal, b.insertion_rotation);
  for (int i = 0; i < pts.other_count; ++i) *pts.others[i] = m.transform_point(*pts.others[i]);
  // The linear kind has two more angles in the object plane, which must turn with the base's
  // angles.
  if (d.dimension_kind() == DimensionKind::Linear) {
    auto& k = static_cast<DimensionLinear&>(d);
    k.rotation = m.transform_ocs_angle(old_normal, new_normal, k.rotation);
    k.extension_line_rotation = m.transform_ocs_angle(old_normal, new_normal, k.extension_line_rotation);
  }
  b.measurement = d.measurement();
}

}  // namespace drevanto::entities::geometry
