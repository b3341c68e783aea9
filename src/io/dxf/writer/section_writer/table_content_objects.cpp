/*
 * Writes table contents, fields and field lists as DXF groups. A table goes out from the outside
 * in: columns first, then rows with their cells and each cell's contents, and last the table-wide
 * format, merged ranges and style. Columns, rows and cells each produce three BEGIN/END blocks in
 * turn, for linked data, format, and style with size. The same codes recur in nearly every block,
 * so the markers and the order of the groups carry the meaning. Formats, custom data and values
 * have shared writers, and the DXF version alters how values and fields are written.
 */
#include "io/dxf/writer/section_writer/table_content_objects.hpp"

#include <array>
#include <utility>
#include <vector>

#include "io/dxf/writer/section_writer/entities/table_entities.hpp"
#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer {

namespace {

// Counts are written as their low 32 bits.
std::int32_t table_list_count(std::size_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n)); }
// Keeps the bit pattern of an unsigned word in a signed group: 0xFFFFFFFF is written as -1, and a
// reader gets the flags back by casting.
std::int32_t table_word(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// The content format groups; `F` is a ContentFormat or a content's flattened format.
template <typename F>
WriteResult write_content_format_block(DxfTextWriter& w, const F& f) {
  // Works on both types because their members have the same names. Table formats pass their nested
  // content format, cell contents pass the record that holds these members directly.
  DXF_TRY(w.write_string(300, "CONTENTFORMAT"));
  DXF_TRY(w.write_string(1, "CONTENTFORMAT_BEGIN"));
  DXF_TRY(w.write_i32(90, table_word(f.override_flags)));
  DXF_TRY(w.write_i32(91, table_word(f.property_flags)));
  DXF_TRY(w.write_i32(92, table_word(f.value_data_type)));
  DXF_TRY(w.write_i32(93, table_word(f.value_unit_type)));
  DXF_TRY(w.write_string(300, f.value_format));
  DXF_TRY(w.write_double(40, f.rotation));
  DXF_TRY(w.write_double(140, f.scale));
  DXF_TRY(w.write_i32(94, table_word(f.alignment)));
  DXF_TRY(w.write_aci_color(62, f.color));
  // Exactly one text style group is written. A handle wins over a name, and with neither a null
  // handle fills the place.
  if (f.text_style) {
    DXF_TRY(w.write_handle(340, *f.text_style));
  } else if (!f.text_style_name.empty()) {
    DXF_TRY(w.write_string(7, f.text_style_name));
  } else {
    DXF_TRY(w.write_handle(340, 0));
  }
  DXF_TRY(w.write_double(144, f.text_height));
  return w.write_string(309, "CONTENTFORMAT_END");
}

// The edge goes out on 95 ahead of the block, because the block itself does not say which border
// it describes.
WriteResult write_grid_format(DxfTextWriter& w, std::uint32_t edge, const objects::TableBorder& b) {
  DXF_TRY(w.write_i32(95, table_word(edge)));
  DXF_TRY(w.write_string(302, "GRIDFORMAT"));
  DXF_TRY(w.write_string(1, "GRIDFORMAT_BEGIN"));
  // In the record's own order: the override word, then the line type word.
  DXF_TRY(w.write_i32(90, table_word(b.override_flags)));
  DXF_TRY(w.write_i32(91, b.border_type));
  DXF_TRY(w.write_aci_color(62, b.color));
  DXF_TRY(w.write_i32(92, b.line_weight.dxf_value()));
  // A border without a line type gets a null handle, so the number of groups stays the same.
  DXF_TRY(w.write_handle(340, b.line_type.value_or(0)));
  DXF_TRY(w.write_bool(93, b.invisible));
  DXF_TRY(w.write_double(40, b.spacing));
  return w.write_string(309, "GRIDFORMAT_END");
}

// The flags on 95 close each geometry, after the two points and the four extents on 43 to 46.
WriteResult write_table_geometry(DxfTextWriter& w, const objects::CellContentGeometry& g) {
  DXF_TRY(w.write_point3(10, g.first_point));
  DXF_TRY(w.write_point3(11, g.second_point));
  DXF_TRY(w.write_double(43, g.extents[0]));
  DXF_TRY(w.write_double(44, g.extents[1]));
  DXF_TRY(w.write_double(45, g.extents[2]));
  DXF_TRY(w.write_double(46, g.extents[3]));
  return w.write_i32(95, table_word(g.flags));
}

// Writes two blocks in a row: what the content holds, then how it is formatted.
WriteResult write_cell_content(DxfTextWriter& w, DxfVersion v, const objects::CellContentData& c) {
  const objects::CellContentDataExtras& x = c.rare();
  DXF_TRY(w.write_string(302, "CONTENT"));
  DXF_TRY(w.write_string(1, "CELLCONTENT_BEGIN"));
  DXF_TRY(w.write_i32(90, c.kind));
  // The kind decides which payload follows 90: 1 gives a value, 2 a field handle, 3 and above a
  // block handle. Kind 0 has no payload, and the attribute count comes next. A missing field or
  // block handle is written as 0.
  if (c.kind == 1) {
    DXF_TRY(w.write_string(300, "VALUE"));
    DXF_TRY(write_ac_value(w, v, x.value, true));
    DXF_TRY(w.write_string(304, "ACVALUE_END"));
  } else if (c.kind == 2) {
    DXF_TRY(w.write_handle(340, x.field.value_or(0)));
  } else if (c.kind >= 3) {
    DXF_TRY(w.write_handle(340, x.block.value_or(0)));
  }
  DXF_TRY(w.write_i32(91, table_list_count(x.attributes.size())));
  for (const auto& a : x.attributes) {
    DXF_TRY(w.write_handle(330, a.handle));
    DXF_TRY(w.write_string(301, a.text));
    DXF_TRY(w.write_i32(92, table_word(a.number)));
  }
  DXF_TRY(w.write_string(309, "CELLCONTENT_END"));
  DXF_TRY(w.write_string(1, "FORMATTEDCELLCONTENT_BEGIN"));
  // The 170 group tells the reader whether a format block follows, so the flag and the block must
  // depend on the same test.
  const bool set = content_format_is_set(c);
  DXF_TRY(w.write_i16(170, set ? 1 : 0));
  if (set) DXF_TRY(write_content_format_block(w, x));
  return w.write_string(309, "FORMATTEDCELLCONTENT_END");
}

}  // namespace

// Tests each member that write_content_format_block writes. A member added there must be added
// here too, or it is lost whenever the others hold their defaults. The defaults are not all zero:
// scale is 1.0, text height 0.18 and colour ByBlock. The reals are compared exactly, so a height
// of 0.2 is enough to have the block written.
bool content_format_is_set(const objects::CellContentData& content) {
  const objects::CellContentDataExtras& c = content.rare();
  return c.override_flags != 0 || c.property_flags != 0 || c.value_data_type != 0 || c.value_unit_type != 0 ||
         !c.value_format.empty() || c.rotation != 0.0 || c.scale != 1.0 || c.alignment != 0 ||
         c.color.kind() != Color::Kind::ByBlock || c.text_style.has_value() || !c.text_style_name.empty() ||
         c.text_height != 0.18;
}

// Used for field values, where the end marker depends on the version. Cell contents and custom
// data write 304 themselves at every version, so they call write_ac_value directly.
WriteResult write_field_value(DxfTextWriter& w, DxfVersion v, const entities::FieldValue& value) {
  DXF_TRY(write_ac_value(w, v, value, false));
  if (v >= DxfVersion::AC1021) DXF_TRY(w.write_string(304, "ACVALUE_END"));
  return {};
}

// An empty list still gives the complete block with a count of 0. Each item is its key on 300
// followed by a value closed with its own end marker.
WriteResult write_custom_data(DxfTextWriter& w, DxfVersion v, std::span<const objects::TableCustomData> items) {
  DXF_TRY(w.write_string(301, "CUSTOMDATA"));
  DXF_TRY(w.write_string(1, "DATAMAP_BEGIN"));
  DXF_TRY(w.write_i32(90, table_list_count(items.size())));
  for (const auto& item : items) {
    DXF_TRY(w.write_string(300, item.key));
    DXF_TRY(w.write_string(301, "DATAMAP_VALUE"));
    DXF_TRY(write_ac_value(w, v, item.value, true));
    DXF_TRY(w.write_string(304, "ACVALUE_END"));
  }
  return w.write_string(309, "DATAMAP_END");
}

// `kind` is used just for a missing format, to fill the 90 group; a present format writes its own
// style type instead. The callers here pass 1 for a cell, 2 for a row, 3 for a column and 4 for
// the whole table. The 170 group then says whether the format groups follow.
WriteResult write_table_format(DxfTextWriter& w, const objects::TableFormat* format, std::int32_t kind) {
  DXF_TRY(w.write_string(1, "TABLEFORMAT_BEGIN"));
  if (!format) {
    DXF_TRY(w.write_i32(90, kind));
    DXF_TRY(w.write_i16(170, 0));
    return w.write_string(309, "TABLEFORMAT_END");
  }
  const objects::TableFormat& f = *format;
  DXF_TRY(w.write_i32(90, f.style_type));
  DXF_TRY(w.write_i16(170, 1));
  DXF_TRY(w.write_i32(91, table_word(f.property_override_flags)));
  DXF_TRY(w.write_i32(92, table_word(f.merge_flags)));
  DXF_TRY(w.write_aci_color(62, f.background_color));
  DXF_TRY(w.write_i32(93, table_word(f.content_layout_flags)));
  DXF_TRY(write_content_format_block(w, f.content_format));
  DXF_TRY(w.write_i16(171, static_cast<std::int16_t>(f.margin_override_flags)));
  // The margins are left out when no override is flagged; the reader learns this from the 171
  // value. All six share code 40, so order alone identifies them: stored values 1, 2, 3, 4, 5, 6
  // come out as 2, 1, 4, 3, 5, 6.
  if (f.margin_override_flags != 0) {
    DXF_TRY(w.write_string(301, "MARGIN"));
    DXF_TRY(w.write_string(1, "CELLMARGIN_BEGIN"));
    // Stored left, top, right, bottom; written top, left, bottom, right.
    for (const std::size_t i : {1u, 0u, 3u, 2u, 4u, 5u}) DXF_TRY(w.write_double(40, f.margins[i]));
    DXF_TRY(w.write_string(309, "CELLMARGIN_END"));
  }
  // The count on 94 precedes the blocks, so the edges are counted first with the same bit test
  // that later selects them. With border_edges 5 and one extra border the count is 3: edges 1 and
  // 4 from the array, then the extra one with the edge it carries.
  std::size_t grid_count = f.extra_borders.size();
  for (std::size_t e = 0; e < 4; ++e)
    if (f.border_edges & (1u << e)) ++grid_count;
  DXF_TRY(w.write_i32(94, table_list_count(grid_count)));
  for (std::size_t e = 0; e < 4; ++e)
    if (f.border_edges & (1u << e)) DXF_TRY(write_grid_format(w, 1u << e, f.borders[e]));
  for (const auto& [edge, border] : f.extra_borders) DXF_TRY(write_grid_format(w, edge, border));
  return w.write_string(309, "TABLEFORMAT_END");
}

// Each cell writes its linked data with its contents, then its format, then its style and
// geometry.
WriteResult write_linked_table_cell(DxfTextWriter& w, DxfVersion v, const objects::TableCellData& c) {
  const objects::TableCellExtras& x = c.rare();
  DXF_TRY(w.write_string(300, "CELL"));
  DXF_TRY(w.write_string(1, "LINKEDTABLEDATACELL_BEGIN"));
  DXF_TRY(w.write_i32(90, table_word(c.flags)));
  DXF_TRY(w.write_string(300, c.tooltip));
  DXF_TRY(w.write_i32(91, table_word(c.custom_data)));
  DXF_TRY(write_custom_data(w, v, x.custom_data_items));
  // The flag on 92 announces the link groups. Without linked data they are skipped and the content
  // count on 95 follows directly.
  DXF_TRY(w.write_i32(92, x.has_linked_data ? 1 : 0));
  if (x.has_linked_data) {
    DXF_TRY(w.write_handle(340, x.data_link.value_or(0)));
    DXF_TRY(w.write_i32(93, table_word(x.linked_row_count)));
    DXF_TRY(w.write_i32(94, table_word(x.linked_column_count)));
    DXF_TRY(w.write_i32(96, table_word(x.linked_extra)));
  }
  DXF_TRY(w.write_i32(95, table_list_count(c.contents.size())));
  for (const auto& content : c.contents) DXF_TRY(write_cell_content(w, v, content));
  DXF_TRY(w.write_string(309, "LINKEDTABLEDATACELL_END"));
  DXF_TRY(w.write_string(1, "FORMATTEDTABLEDATACELL_BEGIN"));
  DXF_TRY(w.write_string(300, "CELLTABLEFORMAT"));
  DXF_TRY(write_table_format(w, x.format.get(), 1));
  DXF_TRY(w.write_string(309, "FORMATTEDTABLEDATACELL_END"));
  DXF_TRY(w.write_string(1, "TABLECELL_BEGIN"));
  DXF_TRY(w.write_i32(90, table_word(c.style_id)));
  // The geometries to write, by reference: the cell's list, else its single one, else its contents'.
  std::vector<const objects::CellContentGeometry*> geometries;
  // The sources are alternatives and are never merged: a cell with its own list ignores both the
  // single geometry and those of its contents. The pointers refer into the cell, which stays
  // unchanged during the call.
  if (!x.geometries.empty()) {
    for (const auto& g : x.geometries) geometries.push_back(&g);
  } else if (x.geometry) {
    geometries.push_back(&*x.geometry);
  } else {
    for (const auto& content : c.contents)
      if (content.rare().geometry) geometries.push_back(&*content.rare().geometry);
  }
  // A single non-default value is enough to write the whole geometry part. A cell with only a
  // width of 2.5 writes 91 as 1, 91 as 0 for the flags, 40 as 2.5, 41 as 0, a null handle and a
  // count of 0. The first 91 is the presence flag and the second the geometry flags, so their
  // order matters.
  const bool has_geometry = !geometries.empty() || x.geometry_handle.has_value() || x.geometry_flags != 0 ||
                            x.width != 0.0 || x.height != 0.0;
  DXF_TRY(w.write_i32(91, has_geometry ? 1 : 0));
  if (has_geometry) {
    DXF_TRY(w.write_i32(91, table_word(x.geometry_flags)));
    DXF_TRY(w.write_double(40, x.width));
    DXF_TRY(w.write_double(41, x.height));
    DXF_TRY(w.write_handle(330, x.geometry_handle.value_or(0)));
    DXF_TRY(w.write_i32(92, table_list_count(geometries.size())));
    for (const auto* g : geometries) DXF_TRY(write_table_geometry(w, *g));
  }
  return w.write_string(309, "TABLECELL_END");
}

// Builds the object subclass by subclass, each opened by its 100 marker. The codes 90 to 92 and
// 300 are used again under several of them, so moving a group across a marker would change its
// meaning.
WriteResult write_table_content(DxfSectionWriter& s, const objects::TableContent& o) {
  DxfTextWriter& w = s.w;
  const DxfVersion v = s.version;
  const objects::TableContentData& d = o.data;
  DXF_TRY(write_own_object_head(w, "TABLECONTENT", o));
  DXF_TRY(w.write_string(100, "AcDbLinkedData"));
  DXF_TRY(w.write_string(1, d.name));
  DXF_TRY(w.write_string(300, d.description));
  DXF_TRY(w.write_string(100, "AcDbLinkedTableData"));
  DXF_TRY(w.write_i32(90, table_list_count(d.columns.size())));
  // Each column is self-contained: its three blocks are finished before the next column starts.
  for (const auto& col : d.columns) {
    DXF_TRY(w.write_string(300, "COLUMN"));
    DXF_TRY(w.write_string(1, "LINKEDTABLEDATACOLUMN_BEGIN"));
    DXF_TRY(w.write_string(300, col.name));
    DXF_TRY(w.write_i32(91, table_word(col.custom_data)));
    DXF_TRY(write_custom_data(w, v, col.custom_data_items));
    DXF_TRY(w.write_string(309, "LINKEDTABLEDATACOLUMN_END"));
    DXF_TRY(w.write_string(1, "FORMATTEDTABLEDATACOLUMN_BEGIN"));
    DXF_TRY(w.write_string(300, "COLUMNTABLEFORMAT"));
    DXF_TRY(write_table_format(w, col.format, 3));
    DXF_TRY(w.write_string(309, "FORMATTEDTABLEDATACOLUMN_END"));
    DXF_TRY(w.write_string(1, "TABLECOLUMN_BEGIN"));
    DXF_TRY(w.write_i32(90, table_word(col.style_id)));
    DXF_TRY(w.write_double(40, col.width));
    DXF_TRY(w.write_string(309, "TABLECOLUMN_END"));
  }
  DXF_TRY(w.write_i32(91, table_list_count(d.rows.size())));
  for (const auto& row : d.rows) {
    DXF_TRY(w.write_string(301, "ROW"));
    DXF_TRY(w.write_string(1, "LINKEDTABLEDATAROW_BEGIN"));
    // The cells are nested inside the row's linked data block, between their count and the row's
    // custom data. The row's format and height come after that block is closed.
    DXF_TRY(w.write_i32(90, table_list_count(row.cells.size())));
    for (const auto& cell : row.cells) DXF_TRY(write_linked_table_cell(w, v, cell));
    DXF_TRY(w.write_i32(91, table_word(row.custom_data)));
    DXF_TRY(write_custom_data(w, v, row.custom_data_items));
    DXF_TRY(w.write_string(309, "LINKEDTABLEDATAROW_END"));
    DXF_TRY(w.write_string(1, "FORMATTEDTABLEDATAROW_BEGIN"));
    DXF_TRY(w.write_string(300, "ROWTABLEFORMAT"));
    DXF_TRY(write_table_format(w, row.format, 2));
    DXF_TRY(w.write_string(309, "FORMATTEDTABLEDATAROW_END"));
    DXF_TRY(w.write_string(1, "TABLEROW_BEGIN"));
    DXF_TRY(w.write_i32(90, table_word(row.style_id)));
    DXF_TRY(w.write_double(40, row.height));
    DXF_TRY(w.write_string(309, "TABLEROW_END"));
  }
  DXF_TRY(w.write_i32(92, table_list_count(d.owned_handles.size())));
  for (const Handle h : d.owned_handles) DXF_TRY(w.write_handle(360, h));
  // From here on the groups concern the table as a whole, which is why the format is written with
  // kind 4 and 90 now counts merged ranges.
  DXF_TRY(w.write_string(100, "AcDbFormattedTableData"));
  DXF_TRY(w.write_string(300, "TABLEFORMAT"));
  DXF_TRY(write_table_format(w, d.format, 4));
  DXF_TRY(w.write_i32(90, table_list_count(d.merged_ranges.size())));
  // A merged range goes out as two corners, row before column: top left on 91 and 92, bottom right
  // on 93 and 94.
  for (const auto& r : d.merged_ranges) {
    DXF_TRY(w.write_i32(91, static_cast<std::int32_t>(r.top_row)));
    DXF_TRY(w.write_i32(92, static_cast<std::int32_t>(r.left_column)));
    DXF_TRY(w.write_i32(93, static_cast<std::int32_t>(r.bottom_row)));
    DXF_TRY(w.write_i32(94, static_cast<std::int32_t>(r.right_column)));
  }
  DXF_TRY(w.write_string(100, "AcDbTableContent"));
  return w.write_handle(340, d.table_style);
}

// Child fields go out on 360, an owning reference in DXF, while the other objects use 331, a plain
// pointer. Swapping the codes would change who owns what.
WriteResult write_field(DxfSectionWriter& s, const objects::Field& f) {
  DxfTextWriter& w = s.w;
  const DxfVersion v = s.version;
  DXF_TRY(write_own_object_head(w, "FIELD", f));
  DXF_TRY(w.write_string(100, "AcDbField"));
  DXF_TRY(w.write_string(1, f.evaluator_id));
  DXF_TRY(w.write_string(2, f.field_code));
  DXF_TRY(w.write_i32(90, table_list_count(f.child_fields.size())));
  for (const Handle h : f.child_fields) DXF_TRY(w.write_handle(360, h));
  DXF_TRY(w.write_i32(97, table_list_count(f.object_handles.size())));
  for (const Handle h : f.object_handles) DXF_TRY(w.write_handle(331, h));
  // Before AC1021 the format has a group of its own on 4, taken from the field or, if that is
  // empty, from its value. From AC1021 on the group is left out.
  if (v < DxfVersion::AC1021) DXF_TRY(w.write_string(4, !f.format.empty() ? f.format : f.value.rare().format_string));
  DXF_TRY(w.write_i32(91, f.evaluation_option_flags));
  DXF_TRY(w.write_i32(92, f.filing_option_flags));
  DXF_TRY(w.write_i32(94, f.field_state_flags));
  DXF_TRY(w.write_i32(95, f.evaluation_status_flags));
  DXF_TRY(w.write_i32(96, f.evaluation_error_code));
  DXF_TRY(w.write_string(300, f.evaluation_error_message));
  // Counts the keyed entries alone. The field's own value follows them under the fixed key on 7
  // and is not part of this number.
  DXF_TRY(w.write_i32(93, table_list_count(f.data_set.size())));
  for (const auto& entry : f.data_set) {
    DXF_TRY(w.write_string(6, entry.key));
    DXF_TRY(write_field_value(w, v, entry.value));
  }
  DXF_TRY(w.write_string(7, "ACFD_FIELD_VALUE"));
  DXF_TRY(write_field_value(w, v, f.value));
  DXF_TRY(w.write_string(301, f.value_string));
  DXF_TRY(w.write_i32(98, f.value_string_length));
  // The extended data has to be last, after all groups of the object's own subclasses.
  return write_xdata(w, f.xdata.records);
}

// The count covers the handles alone, not the optional flag between them. The flag is written just
// when set, so its absence means false. The closing AcDbFieldList subclass has no groups of its
// own.
WriteResult write_field_list(DxfSectionWriter& s, const objects::FieldList& l) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "FIELDLIST", l));
  DXF_TRY(w.write_string(100, "AcDbIdSet"));
  DXF_TRY(w.write_i32(90, table_list_count(l.fields.size())));
  if (l.flag) DXF_TRY(w.write_bool(290, true));
  for (const Handle h : l.fields) DXF_TRY(w.write_handle(330, h));
  return w.write_string(100, "AcDbFieldList");
}

}  // namespace drevanto::io::dxf::writer
