#include "io/dxf/writer/section_writer/entities/insert_entities.hpp"

#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/entities/text_entities.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer {

WriteResult write_insert(DxfSectionWriter& s, const entities::Insert& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, e.view_rep_handle ? "ACDBVIEWREPBLOCKREFERENCE" : "INSERT"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  const bool array = e.column_count >= 2 || e.row_count >= 2 || e.is_multiple;
  DXF_TRY(w.write_string(100, array ? "AcDbMInsertBlock" : "AcDbBlockReference"));
  if (!e.attributes.empty()) DXF_TRY(w.write_i16(66, 1));
  DXF_TRY(w.write_string(2, e.block_name));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  if (e.x_scale != 1.0) DXF_TRY(w.write_double(41, e.x_scale));
  if (e.y_scale != 1.0) DXF_TRY(w.write_double(42, e.y_scale));
  if (e.z_scale != 1.0) DXF_TRY(w.write_double(43, e.z_scale));
  if (e.rotation != 0.0) DXF_TRY(w.write_double(50, e.rotation * kRadToDeg));
  if (e.column_count >= 2) DXF_TRY(write_count16(w, 70, e.column_count, "columns"));
  if (e.row_count >= 2) DXF_TRY(write_count16(w, 71, e.row_count, "rows"));
  if (e.column_spacing != 0.0) DXF_TRY(w.write_double(44, e.column_spacing));
  if (e.row_spacing != 0.0) DXF_TRY(w.write_double(45, e.row_spacing));
  DXF_TRY(write_extrusion(w, e.normal));
  if (e.view_rep_handle) {
    DXF_TRY(w.write_string(100, "AcDbViewRepBlockReference"));
    DXF_TRY(w.write_handle(330, *e.view_rep_handle));
  }
  DXF_TRY(write_xdata(w, e.common.xdata().records));
  if (e.attributes.empty()) return {};

  const Handle self = e.common.handle;
  for (const auto& attribute : e.attributes) {
    if (attribute.common.handle != 0) {
      DXF_TRY(write_attrib(s, attribute, self));
      continue;
    }
    // The stored attribute stays as it is; its copy carries the invented handle.
    entities::AttributeEntity copy = attribute;
    copy.common.handle = s.take_invented_handle();
    DXF_TRY(write_attrib(s, copy, self));
  }
  DXF_TRY(w.write_string(0, "SEQEND"));
  // The drawing's own sequence end keeps its handle; one without takes an invented handle.
  DXF_TRY(w.write_handle(5, e.seqend_handle.value_or(0) != 0 ? *e.seqend_handle : s.take_invented_handle()));
  DXF_TRY(w.write_handle(330, self));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (s.paper_space != 0) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, e.common.layer));
  return write_owner_style(s, e.common);
}

}  // namespace drevanto::io::dxf::writer
