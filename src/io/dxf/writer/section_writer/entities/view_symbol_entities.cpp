/*
 * Writes section lines and drawing-view borders, each as one record that starts with the shared
 * entity head and continues with its subclass groups. Several codes repeat within a record, so
 * only the order of the writes tells their values apart.
 */
#include "io/dxf/writer/section_writer/entities/view_symbol_entities.hpp"

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {

WriteResult write_section_symbol(DxfSectionWriter& s, const entities::SectionSymbol& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "SECTIONLINE"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbViewSymbol"));
  // Group 70 occurs three times in this record: twice in the AcDbViewSymbol part, around the
  // handles and the scale, and once after the AcDbSectionSymbol marker.
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.view_symbol_value_1)));
  DXF_TRY(w.write_handle(340, e.style_handle));
  DXF_TRY(w.write_double(40, e.scale));
  DXF_TRY(w.write_handle(330, e.owner_view_handle));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.view_symbol_value_2)));
  DXF_TRY(w.write_string(100, "AcDbSectionSymbol"));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.section_symbol_value)));
  DXF_TRY(w.write_i32(90, e.value_1));
  DXF_TRY(w.write_i32(90, e.value_2));
  // The count comes from the stored field and not from the size of the list, so code that changes
  // the points has to keep point_count equal to it.
  DXF_TRY(w.write_i32(90, e.point_count));
  for (const entities::SectionSymbolPoint& p : e.points) {
    DXF_TRY(w.write_point3(10, p.position));
    DXF_TRY(w.write_double(40, p.value));
    DXF_TRY(w.write_string(1, p.label));
    DXF_TRY(w.write_point3(11, p.end_point));
    DXF_TRY(w.write_i16(280, p.flag));
  }
  return {};
}

WriteResult write_view_border(DxfSectionWriter& s, const entities::ViewBorder& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "DRAWINGVIEW"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbViewBorder"));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.flags)));
  DXF_TRY(w.write_point2(10, e.first_corner));
  DXF_TRY(w.write_point2(10, e.second_corner));
  DXF_TRY(w.write_handle(330, e.view_rep_handle));
  // Four 40 groups in a row: the two values, then x and y of the point.
  DXF_TRY(w.write_double(40, e.first_value));
  DXF_TRY(w.write_double(40, e.second_value));
  DXF_TRY(w.write_double(40, e.point.x));
  DXF_TRY(w.write_double(40, e.point.y));
  return w.write_handle(340, e.viewport_handle);
}

}  // namespace drevanto::io::dxf::writer
