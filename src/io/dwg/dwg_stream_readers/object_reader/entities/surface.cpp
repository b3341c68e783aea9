/*
 * Reads a surface record: the modeler body, two isoline counts, then the parameters that belong to
 * the surface kind. The readers of the kinds share helpers for matrices, sweep options and
 * embedded curves. All of them advance the same reader, so the order of calls is the record layout
 * and a wrong step shifts everything behind it. Stream errors stay in the reader, and a curve that
 * cannot be taken is left out of the result.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface.hpp"

#include <cassert>
#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/embedded_entity/embedded_entity.hpp"

namespace drevanto::io::dwg {

namespace {

namespace ent = entities;

// The modeler-body type values of a kept curve.
bool is_modeler_curve_type(std::int32_t t) { return t == 15 || t == 16; }

ent::ExtrudedSurfaceParameters read_extruded_surface(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  ent::ExtrudedSurfaceParameters p;
  p.sweep_options = read_sweep_options(r);
  p.sweep_vector = fields::bd3(r);
  p.transform = read_transform_matrix(r);
  p.profile = read_surface_profile(r, family, release);
  return p;
}

// Reads up to `count` curves. One that cannot be taken is skipped, so `out` may end up shorter
// than `count` and an index in it need not match the position in the record.
void read_lofted_profiles(DwgMergedReader& r, DwgVersion family, DxfVersion release, std::int64_t count,
                          std::vector<ent::EmbeddedEntity>& out) {
  reserve_list(r, out, count);
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i)
    if (auto e = read_surface_profile(r, family, release)) out.push_back(std::move(*e));
}

ent::LoftedSurfaceParameters read_lofted_surface(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  using namespace fields;
  ent::LoftedSurfaceParameters p;
  p.transform = read_transform_matrix(r);
  // Both counts and the path bit stand ahead of the option fields, while the curves they announce
  // come after them, so they are held until then.
  const std::int64_t sections = array_count(r, bs(r));
  const std::int64_t guides = array_count(r, bs(r));
  const bool has_path = b(r);
  p.start_draft_angle = bd(r);
  p.end_draft_angle = bd(r);
  p.start_draft_magnitude = bd(r);
  p.end_draft_magnitude = bd(r);
  p.arc_length_parameterization = b(r);
  p.no_twist = b(r);
  p.align_direction = b(r);
  p.simple_surfaces = b(r);
  p.closed_surfaces = b(r);
  p.solid = b(r);
  p.ruled_surface = b(r);
  p.virtual_guide = b(r);
  p.plane_normal_option = bl(r);
  // The curves have no markers that tell the groups apart: cross sections, guides and path are
  // separated only by the counts and by this order.
  read_lofted_profiles(r, family, release, sections, p.cross_sections);
  read_lofted_profiles(r, family, release, guides, p.guides);
  if (has_path) p.path = read_surface_profile(r, family, release);
  return p;
}

ent::RevolvedSurfaceParameters read_revolved_surface(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  using namespace fields;
  ent::RevolvedSurfaceParameters p;
  p.draft_angle = bd(r);
  p.start_draft_distance = bd(r);
  p.end_draft_distance = bd(r);
  p.twist_angle = bd(r);
  p.solid = b(r);
  p.close_to_axis = b(r);
  p.axis_point = bd3(r);
  p.axis_vector = bd3(r);
  p.revolve_angle = bd(r);
  p.start_angle = bd(r);
  // The transform stands behind the scalar fields here, whereas the lofted record starts with it.
  p.transform = read_transform_matrix(r);
  p.profile = read_surface_profile(r, family, release);
  return p;
}

ent::SweptSurfaceParameters read_swept_surface(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  ent::SweptSurfaceParameters p;
  p.sweep_options = read_sweep_options(r);
  // Both matrices come before both curves, each pair with the profile first and the path second.
  p.profile_transform = read_transform_matrix(r);
  p.path_transform = read_transform_matrix(r);
  p.profile = read_surface_profile(r, family, release);
  p.path = read_surface_profile(r, family, release);
  return p;
}

ent::NurbsSurfaceParameters read_nurbs_surface(DwgMergedReader& r) {
  using namespace fields;
  ent::NurbsSurfaceParameters p;
  p.cv_hull_display = static_cast<std::uint16_t>(bs(r));
  p.flag = b(r);
  p.point_10 = bd3(r);
  p.point_11 = bd3(r);
  p.point_12 = bd3(r);
  p.point_13 = bd3(r);
  return p;
}

}  // namespace

ent::Matrix16 read_transform_matrix(DwgMergedReader& r) {
  ent::Matrix16 m{};
  // Turns the column-wise stream into a row-major array: k = 1 goes to m[4] (row 1, column 0) and
  // k = 4 goes to m[1] (row 0, column 1).
  for (std::size_t k = 0; k < 16; ++k) m[(k % 4) * 4 + k / 4] = fields::bd(r);
  return m;
}

ent::SweepOptions read_sweep_options(DwgMergedReader& r) {
  using namespace fields;
  ent::SweepOptions o;
  o.draft_angle = bd(r);
  o.draft_start_distance = bd(r);
  o.draft_end_distance = bd(r);
  o.twist_angle = bd(r);
  o.scale_factor = bd(r);
  o.align_angle = bd(r);
  o.solid = b(r);
  o.alignment_option = static_cast<std::uint16_t>(bs(r));
  o.second_option = static_cast<std::uint16_t>(bs(r));
  o.align_start = b(r);
  o.bank = b(r);
  o.base_point_set = b(r);
  o.sweep_entity_transform_computed = b(r);
  o.path_entity_transform_computed = b(r);
  o.twist_reference_vector = bd3(r);
  // Both matrices are read whatever the two "computed" bits say; those bits do not gate them.
  o.sweep_entity_transform = read_transform_matrix(r);
  o.path_entity_transform = read_transform_matrix(r);
  return o;
}

// The type value decides how the rest is framed, and it is handed on to the embedded entity in
// both branches.
std::optional<ent::EmbeddedEntity> read_surface_profile(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  using namespace fields;
  const std::int32_t t = bl(r);
  if (is_modeler_curve_type(t)) {
    // A set bit means that no ACIS data follows. The result is still an entity, with default ACIS
    // data and the type value kept, so this branch does not return none.
    const bool empty = b(r);
    std::optional<ent::AcisData> payload;
    if (!empty) payload = read_acis_data_blocks(r, false, 0);
    return ent::EmbeddedEntity::of_acis(payload ? std::move(*payload) : ent::AcisData{}, t);
  }
  const std::int64_t bits = array_count(r, bl(r));
  // The length is usable only while the reader is free of errors; going on would copy bits by a
  // count that failed its check.
  if (r.any_error()) return std::nullopt;
  return read_embedded_entity(r, t, static_cast<std::uint64_t>(bits), family, release);
}

SurfaceData read_surface(DwgMergedReader& r, DwgVersion family, DxfVersion release, bool has_ds_data,
                         ent::SurfaceKind kind) {
  SurfaceData out;
  // Unlike a solid's, a surface's data goes on after the modeler body, so a trailing payload
  // behind a clear trailing flag is read too: left unread it would shift every later field.
  auto modeler = read_modeler_data(r, family, release, has_ds_data, true, false, false, 0);
  // Checked only in builds with assertions. With NDEBUG defined, a missing body leaves the default
  // modeler data and reading goes on with the isolines.
  assert(modeler && "database surface decoding retains unrecognized legacy payloads");
  if (modeler) out.modeler = std::move(*modeler);
  // BS comes out signed; the cast keeps the bit pattern, so a count above 32767 does not turn
  // negative.
  out.u_isolines = static_cast<std::uint16_t>(fields::bs(r));
  out.v_isolines = static_cast<std::uint16_t>(fields::bs(r));
  // Generic and planar surfaces end after the isolines and leave the parameters at their default.
  switch (kind) {
    case ent::SurfaceKind::Generic:
    case ent::SurfaceKind::Planar: break;
    case ent::SurfaceKind::Extruded: out.parameters = read_extruded_surface(r, family, release); break;
    case ent::SurfaceKind::Lofted: out.parameters = read_lofted_surface(r, family, release); break;
    case ent::SurfaceKind::Revolved: out.parameters = read_revolved_surface(r, family, release); break;
    case ent::SurfaceKind::Swept: out.parameters = read_swept_surface(r, family, release); break;
    case ent::SurfaceKind::Nurbs:
      // For earlier releases no bits are taken here and the parameters stay at their default.
      if (release >= DxfVersion::AC1027) out.parameters = read_nurbs_surface(r);
      break;
  }
  return out;
}

}  // namespace drevanto::io::dwg
