#pragma once
#include "entities/arc.hpp"
#include "entities/circle.hpp"
#include "entities/ellipse.hpp"
#include "entities/line.hpp"
#include "entities/point.hpp"
#include "entities/ray.hpp"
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

}  // namespace drevanto::io::dxf::writer
