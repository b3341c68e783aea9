// Data links and data tables.
#include <cstdint>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"

namespace drevanto::io::dwg {

namespace f = fields;

objects::DataLink read_data_link(DwgMergedReader& r) {
  objects::DataLink o;
  o.data_adapter = f::t(r);
  o.description = f::t(r);
  o.tooltip = f::t(r);
  o.connection_string = f::t(r);
  o.option = static_cast<std::uint32_t>(f::bl(r));
  o.update_option = static_cast<std::uint32_t>(f::bl(r));
  o.third_option = static_cast<std::uint32_t>(f::bl(r));
  for (auto& v : o.update_stamp) v = static_cast<std::uint16_t>(f::bs(r));
  o.trailing_long = static_cast<std::uint32_t>(f::bl(r));
  o.trailing_text = f::t(r);
  const auto n = static_cast<std::size_t>(f::list_count(r, f::bl(r), {.text = f::least::kT, .handle = f::least::kH}));
  o.custom_data.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    objects::DataLinkCustomData c;
    c.handle = f::h(r);
    c.text = f::t(r);
    o.custom_data.push_back(std::move(c));
  }
  o.final_handle = f::h(r);
  return o;
}

std::optional<objects::DataTable> read_data_table(DwgMergedReader& r) {
  objects::DataTable o;
  o.flags = static_cast<std::uint16_t>(f::bs(r));
  const std::int64_t columns = f::array_count(r, f::bl(r));
  const std::int64_t rows = f::array_count(r, f::bl(r));
  // Both counts fit on their own; together they must too, or the table is not read.
  const std::int64_t cells = columns * rows;
  if (cells != 0 && f::array_count(r, cells) != cells) return std::nullopt;
  o.row_count = static_cast<std::int32_t>(rows);
  o.name = f::t(r);
  o.columns.reserve(static_cast<std::size_t>(columns));
  for (std::int64_t c = 0; c < columns; ++c) {
    objects::DataTableColumn col;
    col.value_type = f::bl(r);
    // Real drawings store type 6 columns (the records the table owns, XRECORDs) as handles too.
    if (col.value_type < 1 || col.value_type > 6) return std::nullopt;
    col.name = f::t(r);
    const auto n = static_cast<std::size_t>(f::array_count(r, rows));
    col.values.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      objects::DataTableValue v;
      switch (col.value_type) {
        case 1: v.integer = f::bl(r); break;
        case 2: v.real = f::bd(r); break;
        case 3: v.text = f::t(r); break;
        case 4: v.point = f::bd3(r); break;
        default: v.handle = f::h(r); break;  // 5 a soft pointer, 6 the object it owns
      }
      col.values.push_back(std::move(v));
    }
    o.columns.push_back(std::move(col));
  }
  return o;
}

}  // namespace drevanto::io::dwg
