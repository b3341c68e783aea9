/*
 * Writes the groups that open table and object records, namely handle, reactors, extension
 * dictionary and owner, and the extended data of table records. The helpers that take a
 * DxfSectionWriter ask its admits() about each reactor and dictionary and leave out the refused
 * ones. write_table_head and write_own_object_head take just the text writer, so they write such
 * references as they find them. Table records find their reactors and dictionary in the document
 * by handle, while objects carry theirs themselves.
 */
#include "io/dxf/writer/section_writer/record_heads.hpp"

#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"
#include "objects/object.hpp"

namespace drevanto::io::dxf::writer {

const xdata::ExtendedData* stored_xdata(const document::CadDocument& doc, Handle handle) {
  return doc.extended_data.find(handle);
}

WriteResult write_table_head(DxfTextWriter& w, std::string_view table_name, std::int16_t count,
                             Handle table_handle, const document::CadDocument& doc) {
  DXF_TRY(w.write_string(0, "TABLE"));
  DXF_TRY(w.write_string(2, table_name));
  DXF_TRY(w.write_handle(5, table_handle));
  if (const auto xdict = doc.extension_dictionary_handle(table_handle)) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *xdict));
    DXF_TRY(w.write_string(102, "}"));
  }
  // The owner of a symbol table is the null handle.
  DXF_TRY(w.write_handle(330, 0));
  DXF_TRY(w.write_string(100, "AcDbSymbolTable"));
  return w.write_i16(70, count);
}

WriteResult write_admitted_reactors(DxfSectionWriter& s, std::span<const Handle> reactors, bool keep_zero) {
  DxfTextWriter& w = s.w;
  // The group is opened by the first reactor that passes, so a list that is filtered out whole
  // leaves no empty pair of 102 groups. With keep_zero false and 3B refused, the list 0, 2A, 3B
  // gives the opening 102, one 330 with 2A and the closing 102.
  bool opened = false;
  for (const Handle r : reactors) {
    if ((r == 0 && !keep_zero) || !s.admits(r)) continue;
    if (!opened) {
      DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
      opened = true;
    }
    DXF_TRY(w.write_handle(330, r));
  }
  if (opened) DXF_TRY(w.write_string(102, "}"));
  return {};
}

WriteResult write_record_common(DxfSectionWriter& s, Handle handle, const document::CadDocument& doc) {
  if (const auto* reactors = doc.reactors.find(handle)) DXF_TRY(write_admitted_reactors(s, *reactors, false));
  return write_xdictionary_group(s, handle, doc);
}

WriteResult write_record_head(DxfSectionWriter& s, Handle handle, Handle owner, const document::CadDocument& doc) {
  DXF_TRY(s.w.write_handle(5, handle));
  DXF_TRY(write_record_common(s, handle, doc));
  // The owner shares code 330 with the reactors; the 102 groups around those keep the two apart,
  // so the owner has to stay outside them.
  return s.w.write_handle(330, owner);
}

WriteResult write_xdictionary_group(DxfSectionWriter& s, Handle handle, const document::CadDocument& doc) {
  const auto xdict = doc.extension_dictionary_handle(handle, s.owned_dictionary_index());
  if (!xdict || *xdict == 0 || !s.admits(*xdict)) return {};
  DXF_TRY(s.w.write_string(102, "{ACAD_XDICTIONARY"));
  DXF_TRY(s.w.write_handle(360, *xdict));
  return s.w.write_string(102, "}");
}

WriteResult write_table_record_xdata(DxfTextWriter& w, const document::CadDocument& doc, Handle handle,
                                     std::span<const xdata::ExtendedDataRecord> built) {
  const xdata::ExtendedData* stored = stored_xdata(doc, handle);
  if (built.empty()) {
    if (stored == nullptr) return {};
    return write_xdata(w, stored->records);
  }
  // The merge works on a copy because the document is const here. With nothing stored it starts
  // empty and ends up with the built records alone.
  xdata::ExtendedData merged = stored ? *stored : xdata::ExtendedData{};
  for (const auto& record : built) merged.merge_modeled_record(record);
  return write_xdata(w, merged.records);
}

WriteResult write_own_object_head(DxfTextWriter& w, std::string_view name, const objects::Object& o) {
  DXF_TRY(w.write_string(0, name));
  DXF_TRY(w.write_handle(5, o.handle));
  // The reactors as the record holds them, whichever reader filled it; the end-of-file mend
  // drops those the output does not hold (and a group left empty).
  if (!o.reactors.empty()) {
    DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
    for (const Handle r : o.reactors) DXF_TRY(w.write_handle(330, r));
    DXF_TRY(w.write_string(102, "}"));
  }
  // The extension dictionary goes with the record, or its entries would be orphaned.
  if (o.xdictionary_handle && *o.xdictionary_handle != kNoHandle) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *o.xdictionary_handle));
    DXF_TRY(w.write_string(102, "}"));
  }
  return w.write_handle(330, o.owner);
}

}  // namespace drevanto::io::dxf::writer
