#pragma once
#include "entities/arc.hpp"
#include "entities/block.hpp"
#include "entities/block_end.hpp"
#include "entities/circle.hpp"
#include "entities/ellipse.hpp"
#include "entities/face_3d.hpp"
#include "entities/line.hpp"
#include "entities/point.hpp"
#include "entities/ray.hpp"
#include "entities/solid.hpp"
#include "entities/xline.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// Complete records (0 line, head, kind groups) of the point, line and curve kinds; the extended
// data follows from write_entity_record.
[[nodiscard]] WriteResult write_point(DxfSectionWriter& s, const entities::Point& e, Handle owner);
[[nodiscard]] WriteResult write_line(DxfSectionWriter& s, const entities::Line& e, Handle owner);
[[nodiscard]] WriteResult write_circle(DxfSectionWriter& s, const entities::Circle& e, Handle owner);
[[nodiscard]] WriteResult write_arc(DxfSectionWriter& s, const entities::Arc& e, Handle owner);
[[nodiscard]] WriteResult write_ellipse(DxfSectionWriter& s, const entities::Ellipse& e, Handle owner);
[[nodiscard]] WriteResult write_ray(DxfSectionWriter& s, const entities::Ray& e, Handle owner);
[[nodiscard]] WriteResult write_xline(DxfSectionWriter& s, const entities::XLine& e, Handle owner);
// "SOLID", or "TRACE" when the trace flag is set.
[[nodiscard]] WriteResult write_solid(DxfSectionWriter& s, const entities::Solid& e, Handle owner);
[[nodiscard]] WriteResult write_face3d(DxfSectionWriter& s, const entities::Face3D& e, Handle owner);
// Block delimiters met as entities (the BLOCKS section writes its brackets from the block records).
[[nodiscard]] WriteResult write_block(DxfSectionWriter& s, const entities::Block& e, Handle owner);
[[nodiscard]] WriteResult write_block_end(DxfSectionWriter& s, const entities::BlockEnd& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
