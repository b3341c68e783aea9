// ACAD_TABLE: the decoded table data turned into the one `Table` model both layouts share.
#include <memory>
#include <utility>

#include "entities/table.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_table.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"

namespace drevanto::io::dwg {

namespace {

// Gives an empty string in three cases: no handle, no name table, or a handle the table does not
// hold. Callers therefore need no null check of their own.
std::string text_style_name(const TableNames* names, const std::optional<Handle>& h) {
  if (!h || names == nullptr) return {};
  const auto it = names->text_style_names.find(*h);
  return it == names->text_style_names.end() ? std::string() : it->second;
}

// The older layout's cell override block, as the DXF cell override groups hold it.
entities::CellStyleOverride style_override_from(const TableFormat& f, const TableNames* names) {
  entities::CellStyleOverride o;
  o.flags = static_cast<std::int32_t>(f.property_override_flags);
  o.alignment = static_cast<std::uint16_t>(f.content_format.alignment);
  o.fill_color = f.background_color;
  o.text_color = f.content_format.color;
  // The sense is reversed: the decoded format says whether the fill is on, the override whether it
  // is off.
  o.fill_disabled = !f.fill;
  o.text_style = text_style_name(names, f.content_format.text_style);
  o.text_height = f.content_format.text_height;
  // The order must match f.borders: index 0 is top, 1 right, 2 bottom and 3 left. Reordering this
  // array would put colours and line weights on the wrong edges.
  entities::CellBorder* edges[4] = {&o.top_border, &o.right_border, &o.bottom_border, &o.left_border};
  for (std::size_t e = 0; e < 4; ++e) {
    edges[e]->color = f.borders[e].color;
    edges[e]->line_weight = f.borders[e].line_weight;
    edges[e]->hidden = f.borders[e].invisible;
  }
  return o;
}

// Takes the content apart: attribute texts and the value are moved out, so c must not be read for
// them afterwards.
entities::CellContent content_from(CellContentData& c) {
  entities::CellContent out;
  out.has_value = c.kind == 1;
  // A content without parts builds one without parts.
  if (!c.extras) return out;
  CellContentDataExtras& x = *c.extras;
  entities::CellContentExtras& o = out.rare_mut();
  // A handle is taken over only when the kind calls for it: 2 for a field, 4 for a block. For
  // other kinds both members keep their defaults.
  if (c.kind == 2) o.field_handle = x.field;
  if (c.kind == 4) o.block_handle = x.block;
  o.attributes.reserve(x.attributes.size());
  for (auto& a : x.attributes) o.attributes.push_back(entities::TableAttribute{std::move(a.text), a.handle});
  // Has to run before the value is moved on the next line. The value's own text wins; only when it
  // is empty does value_string stand in, and that may be empty too.
  o.text = !x.value.text.empty() ? x.value.text : x.value.value_string;
  o.value = std::move(x.value);
  return out;
}

entities::TableCell cell_from(TableCellData& c, bool old_layout, const TableNames* names) {
  entities::TableCell out;
  out.contents.reserve(c.contents.size());
  for (auto& content : c.contents) out.contents.push_back(content_from(content));
  const TableCellExtras& x = c.rare();
  out.rotation = x.rotation;
  out.block_scale = x.block_scale;
  out.virtual_edge = static_cast<std::uint8_t>(x.virtual_edge);
  // Only the older layout stores flags, merge state, autofit, spans and overrides in the cell; in
  // the other branch those members keep their defaults. There the cell type is derived: 2 when the
  // first content has kind 4, otherwise 1, also for a cell without contents.
  if (old_layout) {
    out.cell_type = c.cell_type;
    out.flags = c.cell_flags;
    out.merged = c.merged ? 1 : 0;
    out.autofit = c.autofit ? 1 : 0;
    out.column_span = static_cast<std::int32_t>(c.column_span);
    out.row_span = static_cast<std::int32_t>(c.row_span);
    if (x.format) {
      out.override_flags = static_cast<std::int32_t>(x.format->property_override_flags);
      out.style_override = style_override_from(*x.format, names);
    }
  } else {
    // Linked data: spans come from the merged ranges.
    out.cell_type = !c.contents.empty() && c.contents.front().kind == 4 ? 2 : 1;
  }
  return out;
}

entities::TableStyleOverride table_override_from(const TableOverrides& o, const TableNames* names) {
  entities::TableStyleOverride out;
  out.flags = static_cast<std::int32_t>(o.flags);
  // A suppression flag that is absent counts as false, while an absent flow direction leaves the
  // model's default in place.
  out.title_suppressed = o.title_suppressed.value_or(false);
  out.header_suppressed = o.header_suppressed.value_or(false);
  if (o.flow_direction) out.flow_direction = static_cast<std::uint16_t>(*o.flow_direction);
  out.horizontal_cell_margin = o.horizontal_cell_margin;
  out.vertical_cell_margin = o.vertical_cell_margin;
  out.text_colors = o.row_colors;
  out.fill_flags = o.row_fill_none;
  out.background_colors = o.row_fill_colors;
  out.alignments = o.row_alignments;
  out.text_style_handles = o.row_text_styles;
  out.text_style_names.reserve(o.row_text_styles.size());
  // One name is pushed for each handle, even when it is empty, so entry i of the names always
  // belongs to entry i of the handles.
  for (const Handle h : o.row_text_styles) out.text_style_names.push_back(text_style_name(names, handle_if_set(h)));
  out.text_heights = o.row_heights;
  return out;
}

template <typename T>
std::optional<entities::TableBorderOverrides<T>> borders_from(std::optional<BorderOverrides<T>>& in) {
  if (!in) return std::nullopt;
  // The values are moved out of the decoded block, so each block can be converted only once.
  return entities::TableBorderOverrides<T>{in->flags, std::move(in->values)};
}

}  // namespace

// Takes the data by value because it is consumed on the way: strings and lists are moved out, and
// rows and columns are released while the table grows.
entities::Table table_from_data(TableEntityData d, bool old_layout, const TableNames* names) {
  // The origin and the 3 by 3 size are only starting values; the insertion point, columns and rows
  // are all replaced below.
  entities::Table t = entities::Table::make(Vector3{}, 3, 3);
  t.insertion_point = d.insert.insert_point;
  t.normal = d.insert.normal;
  t.horizontal_direction = d.horizontal_direction;
  t.value_flags = d.value_flags;
  t.data_version = d.data_version;
  t.block_record_handle = handle_if_set(d.insert.block_handle);
  t.style_handle = handle_if_set(d.content.table_style);
  t.name = std::move(d.content.name);
  t.description = std::move(d.content.description);
  // The table is held once, not twice.
  t.columns.clear();
  t.columns.reserve(d.content.columns.size());
  for (auto& c : d.content.columns) {
    entities::TableColumn col;
    col.name = c.name.str();
    col.width = c.width;
    t.columns.push_back(std::move(col));
  }
  // Assigning a new vector gives the storage back, where clear() would keep the capacity.
  d.content.columns = std::vector<TableColumnData>();
  t.rows.clear();
  t.rows.reserve(d.content.rows.size());
  for (auto& r : d.content.rows) {
    entities::TableRow row;
    row.height = r.height;
    row.cells.reserve(r.cells.size());
    for (auto& c : r.cells) {
      row.cells.push_back(cell_from(c, old_layout, names));
      // Releases what cell_from copied instead of moved, such as the text and the format block,
      // before the next cell is built.
      c = TableCellData{};
    }
    r.cells = std::vector<TableCellData>();
    t.rows.push_back(std::move(row));
  }
  d.content.rows = std::vector<TableRowData>();
  t.merged_ranges = std::move(d.content.merged_ranges);
  if (d.table_overrides) t.table_style_override = table_override_from(*d.table_overrides, names);
  t.border_color_overrides = borders_from(d.border_color_overrides);
  t.border_line_weight_overrides = borders_from(d.border_line_weight_overrides);
  t.border_visibility_overrides = borders_from(d.border_visibility_overrides);
  // Runs last, once rows, columns and merged ranges are all in place.
  t.normalize_merged_ranges();
  return t;
}

void decode_table_entity_arm(EntityArmInput& in) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  TableEntityData data = read_table(in.stream, family, in.ctx.reader->dxf_version());
  // Versions before AC24 take the older layout; AC24 itself already takes the newer one.
  auto table = std::make_shared<entities::Table>(table_from_data(std::move(data), family < DwgVersion::AC24, in.ctx.names));
  table->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(table));
}

}  // namespace drevanto::io::dwg
