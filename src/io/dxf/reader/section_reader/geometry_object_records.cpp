// The objects that carry geometry: spatial filters (block clipping) and geographic data.
#include <optional>
#include <string>
#include <vector>

#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// A boolean counts as 1 or 0. An integer outside the 32-bit range gives none instead of being
// narrowed, so 2147483648 leaves the caller with its earlier value or its own fallback.
std::optional<std::int32_t> geometry_int32(const DxfCodePair& p) {
  if (p.is_bool()) return p.boolean ? 1 : 0;
  if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= INT32_MAX) return static_cast<std::int32_t>(p.integer);
  return std::nullopt;
}

// Only integer and boolean pairs get as far as as_int16; a real or text value gives none, and each
// caller decides what none means.
std::optional<std::int16_t> geometry_int16(const DxfCodePair& p) {
  if (!(p.is_integer() || p.is_bool())) return std::nullopt;
  return p.as_int16();
}

// An integer counts as set only when it is nonzero and fits in 16 bits, so 1 and -1 are true while
// 65536 is false. Any other kind of value is false as well.
bool geodata_flag(const DxfCodePair& p) {
  if (p.is_bool()) return p.boolean;
  return p.is_integer() && p.integer >= INT16_MIN && p.integer <= INT16_MAX && p.integer != 0;
}

// Twelve values, four columns of three, as a 4x4 row-major matrix with (0, 0, 0, 1) last.
void spatial_filter_matrix(const double* v, std::array<double, 16>& m) {
  // The source runs down the columns and the target along the rows: v[3], the top of the second
  // column, lands in m[1], and the last column v[9], v[10], v[11] lands in m[3], m[7], m[11].
  for (std::size_t col = 0; col < 4; ++col)
    for (std::size_t row = 0; row < 3; ++row) m[row * 4 + col] = v[col * 3 + row];
  m[12] = m[13] = m[14] = 0.0;
  m[15] = 1.0;
}

}  // namespace

ObjectReadResult read_spatial_filter_object(SectionReader& sr, const ObjectReadInput&) {
  objects::SpatialFilter f;
  f.display_boundary = true;
  std::optional<double> pending_x;
  bool front_clip_flag = false;
  // Only the first 24 values are used; later ones cost nothing.
  double matrix[24];
  std::size_t matrix_values = 0;
  ObjectFrameReader frame;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // The frame reader sees each pair before the switch does. A pair it claims ends the step here,
    // so the cases below get only what it leaves.
    auto framed = frame.take(sr, p, f);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 10:
        if (p.is_real()) pending_x = p.real;
        break;
      case 20:
        if (p.is_real() && pending_x) f.boundary.push_back({*pending_x, p.real});
        // The X is dropped even when this Y was unusable, so it can never be joined to the Y of a
        // later point.
        pending_x.reset();
        break;
      case 11: take_real(p, f.origin.x); break;
      case 21: take_real(p, f.origin.y); break;
      case 31: take_real(p, f.origin.z); break;
      case 210: take_real(p, f.normal.x); break;
      case 220: take_real(p, f.normal.y); break;
      case 230: take_real(p, f.normal.z); break;
      case 40:
        if (!p.is_real()) break;
        // Code 40 serves both the front clip distance and the matrices. With a nonzero 72 read
        // beforehand, the first 40 is the distance and the next 24 fill the matrices; without it,
        // the first 40 is already matrix value 0. The check on matrix_values keeps a late 72 from
        // diverting a value out of the middle of a matrix.
        if (front_clip_flag && !f.front_clip && matrix_values == 0) f.front_clip = p.real;
        else if (matrix_values < 24) matrix[matrix_values++] = p.real;
        break;
      case 41:
        if (p.is_real()) f.back_clip = p.real;
        break;
      case 71: {
        const auto v = geometry_int16(p);
        // Only a readable zero turns the boundary off; an unreadable value leaves it shown, like a
        // record with no 71 at all.
        f.display_boundary = !v || *v != 0;
        break;
      }
      case 72: {
        const auto v = geometry_int16(p);
        front_clip_flag = v && *v != 0;
        break;
      }
      case 330:
        if (const auto h = parse_hex_u64(p.value)) f.owner = *h;
        break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  // A matrix is written only from a full set of twelve, since the slots past matrix_values were
  // never initialised. With 15 values the first matrix is filled and the second keeps its default.
  if (matrix_values >= 12) spatial_filter_matrix(matrix, f.inverse_block_transform);
  if (matrix_values >= 24) spatial_filter_matrix(matrix + 12, f.clip_bound_transform);
  return boxed_object(std::move(f));
}

ObjectReadResult read_geodata_object(SectionReader& sr, const ObjectReadInput&) {
  objects::GeoData g;
  // This also decides how code 303 is read until a 90 pair replaces it, so the 90 has to come
  // before the 303 pairs to affect them.
  g.class_version = 2;
  bool civil = false;
  ObjectFrameReader frame;
  // The mesh point and face being assembled, each value with its "valid" mark.
  std::optional<double> sx, sy, dx;
  std::optional<std::int32_t> f1, f2;
  // Inside the civil block a value that is not real is stored as 0 and does not leave the field as
  // it was.
  auto civil_real = [](const DxfCodePair& p) { return p.is_real() ? p.real : 0.0; };
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, g);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 3:
        // The local flag gates the civil cases and falls again at the end marker, while
        // civil_flag_1 stays set to record that the block was present.
        if (p.value == "CIVIL3D_DATA_BEGIN") civil = g.civil_flag_1 = true;
        break;
      case 4:
        if (p.value == "CIVIL3D_DATA_END") civil = false;
        break;
      case 10: take_real(p, g.design_point.x); break;
      case 20: take_real(p, g.design_point.y); break;
      case 30: take_real(p, g.design_point.z); break;
      case 11: take_real(p, g.reference_point.x); break;
      case 21: take_real(p, g.reference_point.y); break;
      case 31: take_real(p, g.reference_point.z); break;
      case 12: take_real(p, g.north_direction.x); break;
      case 22: take_real(p, g.north_direction.y); break;
      // A value that is not real empties its slot, which makes the 24 case skip the whole point
      // instead of pairing it with an old coordinate.
      case 13: sx = p.is_real() ? std::optional<double>(p.real) : std::nullopt; break;
      case 23: sy = p.is_real() ? std::optional<double>(p.real) : std::nullopt; break;
      case 14:
        // Codes 14 and 24 mean civil point 1 inside the civil block and the second half of a mesh
        // point outside it.
        if (civil) g.civil_point_1.x = civil_real(p);
        else dx = p.is_real() ? std::optional<double>(p.real) : std::nullopt;
        break;
      case 24:
        if (civil) {
          g.civil_point_1.y = civil_real(p);
        } else {
          // The 24 pair completes a point: 13=1, 23=2, 14=3, 24=4 gives {{1, 2}, {3, 4}}. If a
          // part is absent nothing is added, and the slots are emptied either way so the next
          // point starts fresh.
          if (p.is_real() && sx && sy && dx) g.mesh_points.push_back({{*sx, *sy}, {*dx, p.real}});
          sx.reset(), sy.reset(), dx.reset();
        }
        break;
      case 15:
        if (civil) g.civil_point_2.x = civil_real(p);
        break;
      case 25:
        if (civil) g.civil_point_2.y = civil_real(p);
        break;
      case 16:
        if (civil) g.civil_point_3.x = civil_real(p);
        break;
      case 26:
        if (civil) g.civil_point_3.y = civil_real(p);
        break;
      case 17:
        if (civil) g.civil_point_4.x = civil_real(p);
        break;
      case 27:
        if (civil) g.civil_point_4.y = civil_real(p);
        break;
      case 54:
        if (civil) g.civil_double_1 = civil_real(p);
        break;
      case 140:
        if (civil) g.civil_double_2 = civil_real(p);
        break;
      case 40: take_real(p, g.horizontal_unit_scale); break;
      case 41: take_real(p, g.vertical_unit_scale); break;
      case 70:
        if (const auto v = geometry_int16(p)) g.coordinate_type = *v;
        break;
      case 90:
        if (const auto v = geometry_int32(p)) g.class_version = *v;
        break;
      case 91:
        if (const auto v = geometry_int32(p)) g.horizontal_units = *v;
        break;
      case 92:
        if (const auto v = geometry_int32(p)) g.vertical_units = *v;
        break;
      case 95:
        if (const auto v = geometry_int32(p)) g.scale_estimation_method = *v;
        break;
      case 93:
        if (civil) g.civil_int_1 = geometry_int32(p).value_or(0);
        break;
      case 94:
        if (civil) g.civil_int_2 = geometry_int32(p).value_or(0);
        break;
      case 97: f1 = geometry_int32(p); break;
      case 98: f2 = geometry_int32(p); break;
      case 99:
        // A face is stored when its third index arrives, and only if all three were readable.
        // Clearing the first two keeps them out of the next face.
        if (const auto v = geometry_int32(p); v && f1 && f2) g.mesh_faces.push_back({*f1, *f2, *v});
        f1.reset(), f2.reset();
        break;
      case 141: take_real(p, g.user_scale_factor); break;
      case 142: take_real(p, g.sea_level_elevation); break;
      case 143: take_real(p, g.coordinate_projection_radius); break;
      case 210: take_real(p, g.up_direction.x); break;
      case 220: take_real(p, g.up_direction.y); break;
      case 230: take_real(p, g.up_direction.z); break;
      case 292:
        if (civil) g.civil_flag_2 = geodata_flag(p);
        break;
      case 293:
        if (civil) g.civil_flag_3 = geodata_flag(p);
        break;
      case 294: g.sea_level_correction = geodata_flag(p); break;
      // This replaces the whole definition while 303 appends to it, so the pieces join correctly
      // only when the 301 comes first and the 303 pairs follow in order.
      case 301: g.coordinate_system_definition = p.value; break;
      case 302: g.geo_rss_tag = p.value; break;
      case 303:
        // In class version 1 the 303 pair is a text of its own, and a repeated one overwrites the
        // last; in other versions it continues the coordinate system definition.
        if (g.class_version == 1) g.legacy_text_a = p.value;
        else g.coordinate_system_definition += p.value;
        break;
      case 304: g.legacy_text_b = p.value; break;
      case 305: g.observation_from_tag = p.value; break;
      case 306: g.observation_to_tag = p.value; break;
      case 307: g.observation_coverage_tag = p.value; break;
      case 330: g.host_block = parse_handle(p.value); break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(g));
}

}  // namespace drevanto::io::dxf::reader
