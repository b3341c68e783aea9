#include "io/dxf/writer/section_writer/raster_objects.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "objects/color_book.hpp"

namespace drevanto::io::dxf::writer {
namespace {

std::string_view underlay_definition_name(objects::UnderlayDefinition::Format f) {
  switch (f) {
    case objects::UnderlayDefinition::Format::Pdf: return "PDFDEFINITION";
    case objects::UnderlayDefinition::Format::Dwf: return "DWFDEFINITION";
    case objects::UnderlayDefinition::Format::Dgn: return "DGNDEFINITION";
  }
  return "PDFDEFINITION";
}

std::optional<std::string_view> non_empty(const std::string& s) {
  return s.empty() ? std::nullopt : std::optional<std::string_view>(s);
}

// The handle a kept pair names, when its text is the form the writer gives a handle (upper-case
// hexadecimal without leading zeros) and its code is one the writer keeps track of: written as a
// handle, the table's own 5 defines it and its references are checked like any other record's.
std::optional<Handle> kept_pair_handle(std::int32_t code, std::string_view text) {
  if (!DxfTextWriter::notes_handle_code(code) || text.empty() || text.size() > 16 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  Handle h = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    h = (h << 4) | static_cast<Handle>(digit);
  }
  return h;
}

}  // namespace

WriteResult write_image_definition(DxfSectionWriter& s, const objects::ImageDefinition& d) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "IMAGEDEF", d));
  DXF_TRY(w.write_string(100, "AcDbRasterImageDef"));
  DXF_TRY(w.write_i32(90, d.class_version));
  DXF_TRY(w.write_string(1, d.file_path));
  DXF_TRY(w.write_double(10, static_cast<double>(d.width_pixels)));
  DXF_TRY(w.write_double(20, static_cast<double>(d.height_pixels)));
  DXF_TRY(w.write_double(11, d.pixel_size.x));
  DXF_TRY(w.write_double(21, d.pixel_size.y));
  DXF_TRY(w.write_byte(280, d.loaded ? 1 : 0));
  return w.write_byte(281, d.resolution_units);
}

WriteResult write_underlay_definition(DxfSectionWriter& s, const objects::UnderlayDefinition& d,
                                      const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, underlay_definition_name(d.format)));
  DXF_TRY(w.write_handle(5, d.handle));
  const std::vector<Handle>* reactors = &d.reactors;
  if (reactors->empty()) {
    if (const auto* stored = doc.reactors.find(d.handle)) reactors = stored;
  }
  DXF_TRY(write_admitted_reactors(s, *reactors, false));
  DXF_TRY(w.write_handle(330, d.owner));
  DXF_TRY(w.write_string(100, "AcDbUnderlayDefinition"));
  DXF_TRY(w.write_string(1, d.file_name));
  DXF_TRY(w.write_string(2, d.name));
  if (!d.unloaded) return {};
  DXF_TRY(w.write_string(1001, "ACAD"));
  return w.write_string(1000, "NOLOAD");
}

WriteResult write_image_definition_reactor(DxfSectionWriter& s, const objects::ImageDefinitionReactor& r) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "IMAGEDEF_REACTOR", r));
  DXF_TRY(w.write_string(100, "AcDbRasterImageDefReactor"));
  DXF_TRY(w.write_i32(90, 2));
  // A DWG reactor does not store its image apart: the image is its owner.
  return w.write_handle(330, r.image_handle != kNoHandle ? r.image_handle : r.owner);
}

WriteResult write_raster_variables(DxfSectionWriter& s, const objects::RasterVariables& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "RASTERVARIABLES", v));
  DXF_TRY(w.write_string(100, "AcDbRasterVariables"));
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_i16(70, v.display_frame));
  DXF_TRY(w.write_i16(71, v.display_quality));
  return w.write_i16(72, v.units);
}

WriteResult write_wipeout_variables(DxfSectionWriter& s, const objects::WipeoutVariables& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "WIPEOUTVARIABLES", v));
  DXF_TRY(w.write_string(100, "AcDbWipeoutVariables"));
  return w.write_i16(70, v.display_frame);
}

bool keeps_stored_sort_handles(const SectionState& s, const objects::SortEntitiesTable& t, Handle drawing_seed) {
  // Sort handles that are distinct, below the drawing's seed (so apart from every invented handle)
  // and no record's own are kept as stored: a file read and written again keeps them.
  std::unordered_set<Handle> seen;
  for (const auto& e : t.entries())
    if (e.sort == 0 || e.sort >= drawing_seed || s.written_handles.get().contains(e.sort) || !seen.insert(e.sort).second)
      return false;
  return true;
}

bool writes_preserved_sort_pairs(const SectionState& s, const objects::SortEntitiesTable& t) {
  return t.preserved_pairs && t.preserved_pairs_release == static_cast<std::uint8_t>(s.version);
}

std::size_t sort_table_invented_handles(const SectionState& s, const objects::SortEntitiesTable& t, Handle drawing_seed) {
  return writes_preserved_sort_pairs(s, t) || keeps_stored_sort_handles(s, t, drawing_seed) ? 0 : t.entries().size();
}

WriteResult write_sort_entities_table(DxfSectionWriter& s, const objects::SortEntitiesTable& t, Handle drawing_seed) {
  DxfTextWriter& w = s.w;
  if (writes_preserved_sort_pairs(s, t)) {
    // Read at this release: the record goes back as it came, its extended data among its pairs.
    DXF_TRY(w.write_string(0, "SORTENTSTABLE"));
    for (const auto& [code, text] : *t.preserved_pairs) {
      if (const auto h = kept_pair_handle(code, text)) DXF_TRY(w.write_handle(code, *h));
      else DXF_TRY(w.write_string(code, text));
    }
    return {};
  }
  DXF_TRY(write_own_object_head(w, "SORTENTSTABLE", t));
  DXF_TRY(w.write_string(100, "AcDbSortentsTable"));
  DXF_TRY(w.write_handle(330, t.block_owner_handle));
  const auto& entries = t.entries();
  if (keeps_stored_sort_handles(s, t, drawing_seed)) {
    for (const auto& e : entries) {
      DXF_TRY(w.write_handle(331, e.entity));
      DXF_TRY(w.write_handle(5, e.sort));
    }
    return {};
  }
  // Else position k in the order of the stored sort handles (ties in stored order) gets base + k.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return entries[a].sort < entries[b].sort; });
  const Handle base = s.next_invented_handle;
  std::vector<Handle> renumbered(entries.size());
  for (std::size_t k = 0; k < order.size(); ++k) renumbered[order[k]] = base + k;
  s.next_invented_handle = base + entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    DXF_TRY(w.write_handle(331, entries[i].entity));
    DXF_TRY(w.write_handle(5, renumbered[i]));
  }
  return {};
}

WriteResult write_book_color(DxfSectionWriter& s, const objects::BookColor& c) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "DBCOLOR", c));
  DXF_TRY(w.write_string(100, "AcDbColor"));
  DXF_TRY(w.write_i16(62, c.color.approximate_index()));
  if (c.color.is_true_color()) DXF_TRY(w.write_i32(420, static_cast<std::int32_t>(c.color.true_color_value())));
  if (const auto joined = objects::join_color_book_name(non_empty(c.book_name), non_empty(c.color_name)))
    DXF_TRY(w.write_string(430, *joined));
  return {};
}

}  // namespace drevanto::io::dxf::writer
