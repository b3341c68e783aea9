#include "io/dxf/writer/section_writer/context_data_objects.hpp"

#include "io/dxf/writer/section_writer/entities/multileader_entities.hpp"

namespace drevanto::io::dxf::writer {

namespace {

using objects::ContextDataKind;

std::string_view record_name(ContextDataKind kind) {
  switch (kind) {
    case ContextDataKind::AnnotationScale: return "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::MText: return "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::MultiLeader: return "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS";
  }
  return "ACDB_OBJECTCONTEXTDATA_CLASS";
}

WriteResult write_mtext_body(DxfTextWriter& w, const objects::MTextContextData& m) {
  DXF_TRY(w.write_i32(70, m.attachment));
  DXF_TRY(w.write_point3(10, m.insertion_point));
  DXF_TRY(w.write_point3(11, m.x_direction));
  for (int k = 0; k < 4; ++k) DXF_TRY(w.write_double(40 + k, m.sizes[static_cast<std::size_t>(k)]));
  DXF_TRY(w.write_i32(71, m.column_type));
  if (m.column_type == 0 || !m.columns) return {};
  const objects::MTextColumnData& c = *m.columns;
  DXF_TRY(w.write_i32(72, c.count));
  DXF_TRY(w.write_double(44, c.width));
  DXF_TRY(w.write_double(45, c.gutter));
  DXF_TRY(w.write_bool(73, c.auto_height));
  DXF_TRY(w.write_bool(74, c.flow_reversed));
  if (m.column_type == 2 && !c.auto_height)
    for (const double height : c.heights) DXF_TRY(w.write_double(46, height));
  return {};
}

}  // namespace

WriteResult write_object_context_data(DxfSectionWriter& s, const objects::ObjectContextData& o) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, record_name(o.context_kind)));
  DXF_TRY(w.write_handle(5, o.handle));
  if (!o.reactors.empty()) {
    DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
    for (const Handle r : o.reactors) DXF_TRY(w.write_handle(330, r));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(w.write_handle(330, o.owner));
  DXF_TRY(w.write_string(100, "AcDbObjectContextData"));
  DXF_TRY(w.write_i16(70, o.class_version));
  DXF_TRY(w.write_bool(290, o.is_default));
  DXF_TRY(w.write_string(100, "AcDbAnnotScaleObjectContextData"));
  DXF_TRY(w.write_handle(340, o.scale_handle));
  switch (o.context_kind) {
    case ContextDataKind::AnnotationScale: return {};
    case ContextDataKind::MText:
      if (const auto* m = std::get_if<objects::MTextContextData>(&o.data)) return write_mtext_body(w, *m);
      return {};
    case ContextDataKind::MultiLeader:
      DXF_TRY(w.write_string(100, "AcDbMLeaderObjectContextData"));
      if (const auto* c = std::get_if<entities::MultiLeaderContext>(&o.data))
        return write_mleader_context(w, s.version, *c);
      return {};
  }
  return {};
}

}  // namespace drevanto::io::dxf::writer
