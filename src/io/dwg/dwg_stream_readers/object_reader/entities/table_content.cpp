// Linked table data: columns, rows, cells with their contents, owned handles, merged ranges.
// Every count is bounded by the record at its item's least size and every loop stops at the
// reader's first error, so nested counts add up instead of multiplying.
#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

using namespace fields;

namespace {

// Least sizes of the items, in bits per stream (main, text, handle).
constexpr std::int64_t kFormatLeast = least::kBL + least::kBS;
// One BL stands for the whole value, since before AC21 a value can be as short as its data type
// word.
constexpr ItemBits kCustomItemLeast{least::kBL, least::kT, 0};
constexpr ItemBits kAttributeLeast{least::kBL, least::kT, least::kH};
// Kind, attribute count and the BS format flag. The value or handle is left out, because an
// unknown kind carries neither.
constexpr ItemBits kContentLeast{2 * least::kBL + least::kBS, 0, 0};
constexpr ItemBits kGeometryLeast{10 * least::kBD + least::kBL, 0, 0};
// The seven BLs are flags, custom data, custom item count, link flag, content count, style id and
// geometry flag. Linked and geometry fields are not counted, as a cell may lack them; too high a
// figure here would bound valid cell counts too tightly.
constexpr ItemBits kCellLeast{7 * least::kBL + kFormatLeast, least::kT, 0};
constexpr ItemBits kColumnLeast{3 * least::kBL + kFormatLeast + least::kBD, least::kT, 0};
constexpr ItemBits kRowLeast{3 * least::kBL + kFormatLeast + least::kBD + least::kBL, 0, 0};
constexpr ItemBits kHandleLeast{0, 0, least::kH};
constexpr ItemBits kRangeLeast{4 * least::kBL, 0, 0};

// Reads key and value pairs for cells, columns and rows. The error check comes before each item,
// so the item in which an error arises is still appended and the list may end with a partly read
// entry.
std::vector<TableCustomData> read_custom_items(DwgMergedReader& r, DwgVersion family) {
  std::vector<TableCustomData> items;
  const std::int64_t n = list_count(r, bl(r), kCustomItemLeast);
  reserve_list(r, items, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
    TableCustomData item;
    item.key = t(r);
    item.value = read_field_value(r, family, true);
    grow_list(items, n);
    items.push_back(std::move(item));
  }
  return items;
}

// Copies the format field by field into the content's extras and leaves the value, handles,
// attributes and geometry there untouched. A field added to ContentFormat reaches cell contents
// only if it is copied here too.
void apply_content_format(CellContentDataExtras& c, const ContentFormat& f) {
  c.text_style = f.text_style;
  c.value_format = f.value_format;
  c.rotation = f.rotation;
  c.scale = f.scale;
  c.text_height = f.text_height;
  c.color = f.color;
  c.override_flags = f.override_flags;
  c.property_flags = f.property_flags;
  c.value_data_type = f.value_data_type;
  c.value_unit_type = f.value_unit_type;
  c.alignment = f.alignment;
}

CellContentGeometry read_geometry(DwgMergedReader& r) {
  CellContentGeometry g;
  // Braced lists evaluate left to right, so the three reads arrive as x, y, z. A call with
  // ordinary parentheses would not promise that order.
  g.first_point = {bd(r), bd(r), bd(r)};
  g.second_point = {bd(r), bd(r), bd(r)};
  for (double& e : g.extents) e = bd(r);
  g.flags = static_cast<std::uint32_t>(bl(r));
  return g;
}

// The formats of one table's cells, each held once: a cell takes the copy of a recent cell
// whose format is the same.
class CellFormats {
 public:
  // Compares by content against the recent formats, and returns null for an absent one. The result
  // is const because several cells may point to the same object.
  std::shared_ptr<const TableFormat> share(std::optional<TableFormat> format) {
    if (!format) return nullptr;
    for (const auto& held : recent_)
      if (same_table_format(*held, *format)) return held;
    auto made = std::make_shared<const TableFormat>(std::move(*format));
    // Drops the entry added first; a match does not move an entry back. With eight held, a ninth
    // distinct format removes the first, and a later cell using that first format gets a new copy.
    // Cells that already hold the dropped one keep it alive through their own pointer.
    if (recent_.size() == kRecent) recent_.erase(recent_.begin());
    recent_.push_back(made);
    return made;
  }

 private:
  static constexpr std::size_t kRecent = 8;
  std::vector<std::shared_ptr<const TableFormat>> recent_;
};

// Reads one cell in stream order: flags and custom data, optional link, contents, format, style
// id, optional geometry. The geometry comes after all contents, so it is matched back to them by
// position.
TableCellData read_cell(DwgMergedReader& r, DwgVersion family, CellFormats& formats) {
  TableCellData c;
  c.flags = static_cast<std::uint32_t>(bl(r));
  c.tooltip = t(r);
  c.custom_data = static_cast<std::uint32_t>(bl(r));
  // The rare parts are made only for a cell that holds one.
  if (auto items = read_custom_items(r, family); !items.empty()) c.rare_mut().custom_data_items = std::move(items);
  // Only the value 1 brings the linked fields, while the geometry flag further down accepts any
  // non-zero value.
  if (bl(r) == 1) {
    TableCellExtras& x = c.rare_mut();
    x.has_linked_data = true;
    x.data_link = handle_if_set(h(r));
    x.linked_row_count = static_cast<std::uint32_t>(bl(r));
    x.linked_column_count = static_cast<std::uint32_t>(bl(r));
    x.linked_extra = static_cast<std::uint32_t>(bl(r));
  }
  const std::int64_t contents = list_count(r, bl(r), kContentLeast);
  reserve_list(r, c.contents, contents);
  for (std::int64_t i = 0; i < contents && !r.any_error(); ++i) {
    // The parts are made only for a content that holds one.
    CellContentData content;
    // The kind word decides what follows in the stream. Any other kind reads nothing here, leaves
    // content.kind at its initial value and goes straight on to the attribute count.
    switch (bl(r)) {
      case 1: {
        content.kind = 1;
        // A default value is read but not stored, so a content of kind 1 can lack the rare parts.
        // Code that uses it has to take their absence as the default value.
        if (FieldValue v = read_field_value(r, family, true); !v.is_default()) content.rare_mut().value = std::move(v);
        break;
      }
      case 2:
        content.kind = 2;
        // The handle is read before the test, so an unset one still takes its place in the handle
        // stream and later handles stay aligned.
        if (const auto field = handle_if_set(h(r))) content.rare_mut().field = field;
        break;
      case 4:
        content.kind = 4;
        if (const auto block = handle_if_set(h(r))) content.rare_mut().block = block;
        break;
      default: break;
    }
    // The attribute list and the format flag follow every kind, including unknown ones.
    const std::int64_t attributes = list_count(r, bl(r), kAttributeLeast);
    if (attributes > 0) {
      std::vector<TableAttributeData>& list = content.rare_mut().attributes;
      reserve_list(r, list, attributes);
      for (std::int64_t k = 0; k < attributes && !r.any_error(); ++k) {
        TableAttributeData a;
        a.handle = h(r);
        a.text = t(r);
        a.number = static_cast<std::uint32_t>(bl(r));
        grow_list(list, attributes);
        list.push_back(std::move(a));
      }
    }
    if (bs(r) != 0) apply_content_format(content.rare_mut(), read_content_format(r));
    grow_list(c.contents, contents);
    c.contents.push_back(std::move(content));
  }
  // Cells share their format through the table's CellFormats, whereas columns, rows and the table
  // itself each hold their own copy.
  if (auto format = formats.share(read_table_format(r))) c.rare_mut().format = std::move(format);
  c.style_id = static_cast<std::uint32_t>(bl(r));
  if (bl(r) != 0) {
    TableCellExtras& x = c.rare_mut();
    x.geometry_flags = static_cast<std::uint32_t>(bl(r));
    x.width = bd(r);
    x.height = bd(r);
    x.geometry_handle = handle_if_set(h(r));
    const std::int64_t n = list_count(r, bl(r), kGeometryLeast);
    // Keeps the bounded count, which exceeds the size of x.geometries when an error ends the loop
    // early.
    x.geometry_count = static_cast<std::uint32_t>(n);
    reserve_list(r, x.geometries, n);
    for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
      grow_list(x.geometries, n);
      x.geometries.push_back(read_geometry(r));
      // Geometry i belongs to content i. With two contents and three geometries, the third stays
      // only in x.geometries.
      if (static_cast<std::size_t>(i) < c.contents.size()) c.contents[static_cast<std::size_t>(i)].rare_mut().geometry = x.geometries.back();
    }
    if (!x.geometries.empty()) x.geometry = x.geometries.front();
  }
  return c;
}

}  // namespace

// Reads the parts in their fixed stream order. After an error the loops stop, but the single reads
// between them still run, so the result can be partly filled and counts only if the reader holds
// no error.
TableContentData read_table_content_data(DwgMergedReader& r, DwgVersion family) {
  TableContentData out;
  out.name = t(r);
  out.description = t(r);

  RecentNames names;
  const std::int64_t columns = list_count(r, bl(r), kColumnLeast);
  reserve_list(r, out.columns, columns);
  for (std::int64_t i = 0; i < columns && !r.any_error(); ++i) {
    TableColumnData col;
    col.name = names.get(t(r));
    col.custom_data = static_cast<std::uint32_t>(bl(r));
    col.custom_data_items = read_custom_items(r, family);
    col.format = read_table_format(r);
    col.style_id = static_cast<std::uint32_t>(bl(r));
    col.width = bd(r);
    grow_list(out.columns, columns);
    out.columns.push_back(std::move(col));
  }

  const std::int64_t rows = list_count(r, bl(r), kRowLeast);
  reserve_list(r, out.rows, rows);
  // Lives across all rows, so equal formats are shared through the whole table and not just within
  // one row.
  CellFormats formats;
  for (std::int64_t i = 0; i < rows && !r.any_error(); ++i) {
    TableRowData row;
    // The cells come before the row's own custom data, format, style id and height.
    const std::int64_t cells = list_count(r, bl(r), kCellLeast);
    reserve_list(r, row.cells, cells);
    for (std::int64_t k = 0; k < cells && !r.any_error(); ++k) {
      grow_list(row.cells, cells);
      row.cells.push_back(read_cell(r, family, formats));
    }
    row.custom_data = static_cast<std::uint32_t>(bl(r));
    row.custom_data_items = read_custom_items(r, family);
    row.format = read_table_format(r);
    row.style_id = static_cast<std::uint32_t>(bl(r));
    row.height = bd(r);
    grow_list(out.rows, rows);
    out.rows.push_back(std::move(row));
  }

  const std::int64_t owned = list_count(r, bl(r), kHandleLeast);
  out.owned_handles.reserve(static_cast<std::size_t>(owned));
  for (std::int64_t i = 0; i < owned && !r.any_error(); ++i) out.owned_handles.push_back(h(r));

  out.format = read_table_format(r);

  const std::int64_t ranges = list_count(r, bl(r), kRangeLeast);
  reserve_list(r, out.merged_ranges, ranges);
  const auto index = [&r] {
    // Negative indices become 0. Cast directly, -1 would turn into 18446744073709551615 and point
    // far outside the table.
    const std::int32_t v = bl(r);
    return v < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(v);
  };
  for (std::int64_t i = 0; i < ranges && !r.any_error(); ++i) {
    CellRange range;
    range.top_row = index();
    range.left_column = index();
    range.bottom_row = index();
    range.right_column = index();
    grow_list(out.merged_ranges, ranges);
    out.merged_ranges.push_back(range);
  }
  out.table_style = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
