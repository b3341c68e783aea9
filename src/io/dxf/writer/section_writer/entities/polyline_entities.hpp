#pragma once
#include "entities/lw_polyline.hpp"
#include "entities/polyface_mesh.hpp"
#include "entities/polygon_mesh.hpp"
#include "entities/polyline.hpp"
#include "entities/polyline_2d.hpp"
#include "entities/polyline_3d.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// One LWPOLYLINE record; the extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_lw_polyline(DxfSectionWriter& s, const entities::LwPolyline& e, Handle owner);

// True when a 2D polyline is written as one LWPOLYLINE for the target: from release 2000 on, when
// only the closed and linetype-generation flags are set, it is not curve-fit and no vertex has a
// flag. (The CAD program's own files keep the POLYLINE form; the light-weight one is our choice.)
bool polyline2d_as_lw(const entities::Polyline2D& e, DxfVersion target);

// A 2D polyline as LWPOLYLINE or as POLYLINE with VERTEX (own handle, else an invented one) and
// SEQEND (its kept handle, else an invented one); a 3D polyline always as POLYLINE. Both write
// their extended data after the main record.
[[nodiscard]] WriteResult write_polyline_2d(DxfSectionWriter& s, const entities::Polyline2D& e, Handle owner);
[[nodiscard]] WriteResult write_polyline_3d(DxfSectionWriter& s, const entities::Polyline3D& e, Handle owner);

// The plain polyline as a 3D POLYLINE whose vertices and SEQEND take invented handles.
[[nodiscard]] WriteResult write_polyline(DxfSectionWriter& s, const entities::Polyline& e, Handle owner);

// The meshes as POLYLINE with their VERTEX sub-records (own handle, else an invented one) and a
// SEQEND; each writes its extended data before the first VERTEX.
[[nodiscard]] WriteResult write_polyface_mesh(DxfSectionWriter& s, const entities::PolyfaceMesh& e, Handle owner);
[[nodiscard]] WriteResult write_polygon_mesh(DxfSectionWriter& s, const entities::PolygonMesh& e, Handle owner);

// The SEQEND handle an insert or a polyline kind keeps from its source when it is written with a
// SEQEND record; 0 when it keeps none (then one is invented) or writes none.
Handle kept_seqend_handle(const entities::Entity& e, DxfVersion target = DxfVersion::Unknown);

}  // namespace drevanto::io::dxf::writer
