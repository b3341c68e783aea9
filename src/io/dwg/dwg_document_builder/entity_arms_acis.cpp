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

// The payload and display data of the modeler record, as the entity keeps them.
entities::AcisData acis_from_modeler(ModelerData& m) {
  entities::AcisData a;
  a.sat_text = std::move(m.sat_text);
  a.sab_data = std::move(m.sab_data);
  a.materials = std::move(m.materials);
  a.wires = std::move(m.wires);
  a.silhouettes = std::move(m.silhouettes);
  // The format byte is the binary flag; the entity's marker is that byte plus one (1 SAT, 2 SAB).
  a.is_sab = m.is_binary;
  a.version = static_cast<std::uint8_t>(m.is_binary ? 2 : 1);
  a.dwg_point = m.point;
  a.dwg_value = m.isoline_count;
  a.dwg_flag_1 = m.wireframe_present;
  a.dwg_flag_2 = m.point_present;
  a.dwg_flag_3 = m.isolines_present;
  a.dwg_flag_4 = m.trailing_empty;
  if (m.trailing_acis) {
    entities::AcisData& t = *m.trailing_acis;
    a.dwg_extension = t.is_sab ? std::move(t.sab_data) : std::vector<std::uint8_t>(t.sat_text.begin(), t.sat_text.end());
  }
  return a;
}

Vector3 reference_point(const ModelerData& m, const entities::AcisData& a) {
  if (m.point != Vector3{}) return m.point;
  if (auto c = a.geometry_centre()) return *c;
  if (auto o = a.placement_origin()) return *o;
  return {};
}

template <typename T>
bool build(EntityArmInput& in, bool read_history) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  ModelerData m = read_acis_entity(in.stream, family, in.ctx.dxf_version, in.data.has_ds_data);
  T e;
  e.acis = acis_from_modeler(m);
  e.point = reference_point(m, e.acis);
  if (read_history) {
    const Handle h = in.stream.read_handle();
    if (h != 0) e.history_handle = h;
  }
  e.common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::make_shared<T>(std::move(e)));
  return true;
}

// The own codes of the surface classes, from NURBSURFACE (0xFFF5) up to the generic SURFACE.
constexpr std::uint16_t kFirstSurfaceCode = 0xFFF5;
constexpr std::uint16_t kLastSurfaceCode = 0xFFFB;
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
  e->acis = acis_from_modeler(d.modeler);
  e->point = reference_point(d.modeler, e->acis);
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
    case 38: return build<entities::Solid3D>(in, r2007 && !in.data.has_ds_data);
    case 39: return build<entities::Body>(in, r2007);
    default: break;
  }
  const auto code = static_cast<std::uint16_t>(in.type_code);
  if (code >= kFirstSurfaceCode && code <= kLastSurfaceCode)
    return build_surface(in, kSurfaceKindsByCode[code - kFirstSurfaceCode]);
  return false;
}

}  // namespace drevanto::io::dwg
