/*
 * Writes a multiline as one flat record: the head and style, then the groups that hold for the
 * whole entity, then the vertices in order, each followed by its elements' parameter lists.
 * Nothing brackets the nested lists, so a reader finds their ends by the counts written ahead of
 * them.
 */
#include "io/dxf/writer/section_writer/entities/mline_entities.hpp"

#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {

WriteResult write_mline(DxfSectionWriter& s, const entities::MLine& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "MLINE"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbMline"));
  DXF_TRY(w.write_string(2, e.style_name));
  // A missing style handle still gets its group, as handle 0.
  DXF_TRY(w.write_handle(340, e.style_handle.value_or(0)));
  DXF_TRY(w.write_double(40, e.scale));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.justification)));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.written_flags())));
  DXF_TRY(write_count16(w, 72, e.vertices.size(), "multiline vertices"));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(e.style_element_count)));
  DXF_TRY(w.write_point3(10, e.start_point));
  DXF_TRY(w.write_point3(210, e.normal));
  for (const entities::MLineVertex& v : e.vertices) {
    DXF_TRY(w.write_point3(11, v.position));
    DXF_TRY(w.write_point3(12, v.direction));
    DXF_TRY(w.write_point3(13, v.miter));
    // 73 above announced style_element_count, so each vertex has to hold that many segments. A
    // segment with parameters 0 and 2.5 and no fill gives 74 2, 41 0, 41 2.5, 75 0.
    for (const entities::MLineSegment& seg : v.segments) {
      DXF_TRY(write_count16(w, 74, seg.parameters.size(), "element parameters"));
      for (const double p : seg.parameters) DXF_TRY(w.write_double(41, p));
      DXF_TRY(write_count16(w, 75, seg.area_fill_parameters.size(), "area fill parameters"));
      for (const double p : seg.area_fill_parameters) DXF_TRY(w.write_double(42, p));
    }
  }
  return {};
}

}  // namespace drevanto::io::dxf::writer
