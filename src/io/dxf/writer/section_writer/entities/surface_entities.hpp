#pragma once
#include <optional>
#include <unordered_map>
#include <vector>

#include "entities/surface.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// Curves a lofted surface refers to by handle, as embedded entities.
using LoftCurveMap = std::unordered_map<Handle, entities::EmbeddedEntity>;

// PLANESURFACE, EXTRUDEDSURFACE, LOFTEDSURFACE, REVOLVEDSURFACE, SWEPTSURFACE, NURBSURFACE and
// SURFACE: the model as for 3DSOLID, the isolines, then the construction data the surface holds.
[[nodiscard]] WriteResult write_surface(DxfSectionWriter& s, const entities::Surface& e, Handle owner);

// The sweep options of extruded and swept surfaces, groups 42 to 49, 290 to 296, 70, 71 and 11.
[[nodiscard]] WriteResult write_sweep_options(DxfTextWriter& w, const entities::SweepOptions& o);

// The embedded curves when there are any; else the curves of every handle, or none at all when
// one handle is not in the map.
std::vector<entities::EmbeddedEntity> collect_loft_curves(const std::vector<entities::EmbeddedEntity>& embedded,
                                                          const std::vector<Handle>& handles,
                                                          const LoftCurveMap& map);
// The embedded path, else the map's curve for the path handle.
std::optional<entities::EmbeddedEntity> resolve_loft_path(const std::optional<entities::EmbeddedEntity>& embedded,
                                                          const std::optional<Handle>& handle,
                                                          const LoftCurveMap& map);

}  // namespace drevanto::io::dxf::writer
