/*
 * Writes the ENTITIES section by looking up each listed handle in the document and passing the
 * entity on with its block record as owner. The paper_space field of the section writer is shared
 * state that tells the record code which list it is in.
 */
#include "io/dxf/writer/section_writer/entities_section.hpp"

#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"

namespace drevanto::io::dxf::writer {

WriteResult write_entity_list(DxfSectionWriter& s, const document::CadDocument& doc,
                              std::span<const Handle> handles, Handle owner) {
  for (const Handle h : handles) {
    const entities::Entity* e = doc.get_entity(h);
    if (e == nullptr) continue;
    DXF_TRY(write_entity_record(s, *e, owner));
  }
  return {};
}

WriteResult write_entities_section(DxfSectionWriter& s, const document::CadDocument& doc) {
  DXF_TRY(s.w.write_string(0, "SECTION"));
  DXF_TRY(s.w.write_string(2, "ENTITIES"));
  s.paper_space = 0;
  if (const tables::BlockRecord* model = doc.model_space()) {
    DXF_TRY(write_entity_list(s, doc, model->entity_handles, model->handle));
  }
  if (const tables::BlockRecord* paper = doc.paper_space()) {
    s.paper_space = 1;
    auto written = write_entity_list(s, doc, paper->entity_handles, paper->handle);
    // Reset before the result is checked, since DXF_TRY may return and leave the flag set.
    s.paper_space = 0;
    DXF_TRY(std::move(written));
  }
  return s.w.write_string(0, "ENDSEC");
}

}  // namespace drevanto::io::dxf::writer
