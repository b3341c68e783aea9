#pragma once
#include <span>
#include <unordered_set>

#include "entities/hatch.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dxf::writer {

// One HATCH record, or an MPOLYGON record when the hatch's MPolygon flag is set; the extended
// data follows from write_entity_record. The hatch's second (MPolygon) path list is not written.
[[nodiscard]] WriteResult write_hatch(DxfSectionWriter& s, const entities::Hatch& e, Handle owner);

// One boundary path: 92 flags, 93 edge count (not for polyline paths), the edges, then 97 and
// 330 the source handles the output holds.
[[nodiscard]] WriteResult write_hatch_loops(DxfSectionWriter& s, const entities::BoundaryPath& path);

// One edge, or the body of a polyline path. Spline fit data is written from AC1024 on.
[[nodiscard]] WriteResult write_hatch_boundary_paths(DxfTextWriter& w, DxfVersion target,
                                                     const entities::BoundaryEdge& edge);

// The 450-470 gradient groups, or nothing when the gradient is off.
[[nodiscard]] WriteResult write_hatch_gradient(DxfTextWriter& w, const entities::Hatch& e);

// The associativity of a HATCH: with an empty set, some path lists a source handle; otherwise
// some path lists a non-zero source handle that the set holds.
bool hatch_has_written_source(std::span<const entities::BoundaryPath> paths,
                              const HandleSet& written_handles);

}  // namespace drevanto::io::dxf::writer
