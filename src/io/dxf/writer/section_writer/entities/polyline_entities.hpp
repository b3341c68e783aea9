#pragma once
#include "entities/lw_polyline.hpp"
#include "entities/polyline_2d.hpp"
#include "entities/polyline_3d.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// One LWPOLYLINE record; the extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_lw_polyline(DxfSectionWriter& s, const entities::LwPolyline& e, Handle owner);

// True when a 2D polyline is written as LWPOLYLINE for the writer's target release.
bool polyline2d_as_lw(const entities::Polyline2D& e, DxfVersion target);

// A 2D polyline as LWPOLYLINE or as POLYLINE with VERTEX and SEQEND (invented handles); a 3D
// polyline always as POLYLINE. Both write their extended data after the main record.
[[nodiscard]] WriteResult write_polyline_2d(DxfSectionWriter& s, const entities::Polyline2D& e, Handle owner);
[[nodiscard]] WriteResult write_polyline_3d(DxfSectionWriter& s, const entities::Polyline3D& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
