/*
 * Builds the entities whose geometry is an ACIS body: regions, solids, bodies and the surface
 * kinds. The entry switch picks an entity type from the type code, a builder reads the modeler
 * data from the stream, and the finished entity takes over the common data and joins the chunk.
 * All of them settle their reference point by the same order of preference.
 */
#include <array>
#include <memory>
#include <utility>

#include "entities/body.hpp"
#include "entities/region.hpp"
#include "entities/solid_3d.hpp"
#include "entities/surface.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface.hpp"

namespace drevanto::io::dwg {

namespace {

// The stored point wins unless it is exactly zero; then the centre of the geometry is tried, then
// the placement origin. With none of these the result is the zero vector.
Vector3 reference_point(const Vector3& stored, const entities::AcisData& a) {
  if (stored != Vector3{}) return stored;
  if (auto c = a.geometry_centre()) return *c;
  if (auto o = a.placement_origin()) return *o;
  return {};
}

template <typename T>
bool build(EntityArmInput& in, bool read_history) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  ModelerData m = read_acis_entity(in.stream, family, in.ctx.dxf_version, in.data.has_ds_data);
  T e;
  // Copied out first, because the next line moves `m` away.
  const Vector3 stored = m.point;
  e.acis = acis_from_modeler_data(std::move(m));
  e.point = reference_point(stored, e.acis);
  if (read_history) {
    const Handle h = in.stream.read_handle();
    // A zero handle leaves `history_handle` at its default instead of recording a reference to
    // nothing.
    if (h != 0) e.history_handle = h;
  }
  e.common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::make_shared<T>(std::move(e)));
  return true;
}

// The own codes of the surface classes, from NURBSURFACE (0xFFF5) up to the generic SURFACE.
constexpr std::uint16_t kFirstSurfaceCode = 0xFFF5;
constexpr std::uint16_t kLastSurfaceCode = 0xFFFB;
// Indexed by code minus 0xFFF5, so the order here must follow the codes: 0xFFF8 gives index 3,
// Lofted. The seven entries match the range 0xFFF5 to 0xFFFB exactly.
constexpr std::array<entities::SurfaceKind, 7> kSurfaceKindsByCode = {
    entities::SurfaceKind::Nurbs,    entities::SurfaceKind::Swept,  entities::SurfaceKind::Revolved,
    entities::SurfaceKind::Lofted,   entities::SurfaceKind::Extruded, entities::SurfaceKind::Planar,
    entities::SurfaceKind::Generic,
};

bool build_surface(EntityArmInput& in, entities::SurfaceKind kind) {
  SurfaceData d =
      read_surface(in.stream, in.ctx.reader->dwg_version(), in.ctx.dxf_version, in.data.has_ds_data, kind);
  auto e = std::make_shared<entities::Surface>();
  e->surface_kind = kind;
  const Vector3 stored = d.modeler.point;
  e->acis = acis_from_modeler_data(std::move(d.modeler));
  e->point = reference_point(stored, e->acis);
  e->u_isolines = static_cast<std::int16_t>(d.u_isolines);
  e->v_isolines = static_cast<std::int16_t>(d.v_isolines);
  e->parameters = std::move(d.parameters);
  e->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(e));
  return true;
}

}  // namespace

bool decode_acis_entity_arm(EntityArmInput& in) {
  const bool r2007 = in.ctx.reader->dwg_version() >= DwgVersion::AC21;
  switch (in.type_code) {
    case 37: return build<entities::Region>(in, false);
    // A solid has a history handle to read only from AC21 on and only when its data is not in the
    // data store; a body depends on the version alone, and a region reads none.
    case 38: return build<entities::Solid3D>(in, r2007 && !in.data.has_ds_data);
    case 39: return build<entities::Body>(in, r2007);
    default: break;
  }
  // `type_code` is signed, so 0xFFF5 arrives as -11; without the cast the range test below could
  // not match.
  const auto code = static_cast<std::uint16_t>(in.type_code);
  if (code >= kFirstSurfaceCode && code <= kLastSurfaceCode)
    return build_surface(in, kSurfaceKindsByCode[code - kFirstSurfaceCode]);
  return false;
}

}  // namespace drevanto::io::dwg
