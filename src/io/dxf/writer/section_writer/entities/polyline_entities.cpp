#include "io/dxf/writer/section_writer/entities/polyline_entities.hpp"

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {

WriteResult write_lw_polyline(DxfSectionWriter& s, const entities::LwPolyline& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "LWPOLYLINE"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbPolyline"));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(e.vertices.size())));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>((e.closed ? 1 : 0) | (e.linetype_generation ? 128 : 0))));
  DXF_TRY(w.write_double(38, e.elevation));
  DXF_TRY(write_thickness(w, e.thickness));
  if (e.constant_width != 0.0) DXF_TRY(w.write_double(43, e.constant_width));
  for (const entities::LwVertex& v : e.vertices) {
    DXF_TRY(w.write_point2(10, v.location));
    DXF_TRY(w.write_double(40, v.start_width));
    DXF_TRY(w.write_double(41, v.end_width));
    DXF_TRY(w.write_double(42, v.bulge));
    if (v.id != 0) DXF_TRY(w.write_i32(91, v.id));
  }
  return write_extrusion(w, e.normal);
}

}  // namespace drevanto::io::dxf::writer
