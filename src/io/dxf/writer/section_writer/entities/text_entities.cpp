#include "io/dxf/writer/section_writer/entities/text_entities.hpp"

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {

WriteResult write_text(DxfSectionWriter& s, const entities::Text& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "TEXT"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbText"));
  DXF_TRY(write_thickness(w, e.thickness));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  DXF_TRY(w.write_double(40, e.height));
  DXF_TRY(w.write_string(1, e.value));
  if (e.rotation != 0.0) DXF_TRY(w.write_double(50, e.rotation * kRadToDeg));
  if (e.width_factor != 1.0) DXF_TRY(w.write_double(41, e.width_factor));
  if (e.oblique_angle != 0.0) DXF_TRY(w.write_double(51, e.oblique_angle * kRadToDeg));
  DXF_TRY(w.write_string(7, e.style));
  if (e.generation_flags != 0) DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.generation_flags)));
  DXF_TRY(w.write_i16(72, e.horizontal_alignment));
  if (e.alignment_point) DXF_TRY(w.write_point3(11, *e.alignment_point));
  DXF_TRY(write_extrusion(w, e.normal));
  DXF_TRY(w.write_string(100, "AcDbText"));
  return w.write_i16(73, e.vertical_alignment);
}

}  // namespace drevanto::io::dxf::writer
