#include "io/dxf/writer/section_writer/entities/insert_entities.hpp"

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer {

WriteResult write_insert(DxfSectionWriter& s, const entities::Insert& e, Handle owner) {
  if (!e.attributes.empty()) {
    return Unexpected(DxfError::not_implemented("DXF output of INSERT attributes"));
  }
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, e.view_rep_handle ? "ACDBVIEWREPBLOCKREFERENCE" : "INSERT"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  const bool array = e.column_count >= 2 || e.row_count >= 2 || e.is_multiple;
  DXF_TRY(w.write_string(100, array ? "AcDbMInsertBlock" : "AcDbBlockReference"));
  DXF_TRY(w.write_string(2, e.block_name));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  if (e.x_scale != 1.0) DXF_TRY(w.write_double(41, e.x_scale));
  if (e.y_scale != 1.0) DXF_TRY(w.write_double(42, e.y_scale));
  if (e.z_scale != 1.0) DXF_TRY(w.write_double(43, e.z_scale));
  if (e.rotation != 0.0) DXF_TRY(w.write_double(50, e.rotation * kRadToDeg));
  if (e.column_count >= 2) DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.column_count)));
  if (e.row_count >= 2) DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.row_count)));
  if (e.column_spacing != 0.0) DXF_TRY(w.write_double(44, e.column_spacing));
  if (e.row_spacing != 0.0) DXF_TRY(w.write_double(45, e.row_spacing));
  DXF_TRY(write_extrusion(w, e.normal));
  if (e.view_rep_handle) {
    DXF_TRY(w.write_string(100, "AcDbViewRepBlockReference"));
    DXF_TRY(w.write_handle(330, *e.view_rep_handle));
  }
  return write_xdata(w, e.common.extended_data.records);
}

}  // namespace drevanto::io::dxf::writer
