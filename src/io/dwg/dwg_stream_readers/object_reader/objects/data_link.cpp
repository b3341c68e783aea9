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
  reserve_list(r, o.custom_data, static_cast<std::int64_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    objects::DataLinkCustomData c;
    c.handle = f::h(r);
    c.text = f::t(r);
    o.custom_data.push_back(std::move(c));
  }
  o.final_handle = f::h(r);
  return o;
}

namespace {

// The shortest encoding of one value of a column type, in the stream it is read from.
ItemBits least_data_table_value_bits(std::int32_t value_type) {
  switch (value_type) {
    case 1: return {.main = f::least::kBL};
    case 2: return {.main = f::least::kBD};
    case 3: return {.text = f::least::kT};
    case 4: return {.main = f::least::kBD3};
    default: return {.handle = f::least::kH};
  }
}

}  // namespace

std::optional<objects::DataTable> read_data_table(DwgMergedReader& r) {
  objects::DataTable o;
  o.flags = static_cast<std::uint16_t>(f::bs(r));
  const std::int64_t columns = f::list_count(r, f::bl(r), {.main = f::least::kBL, .text = f::least::kT});
  const std::int64_t rows = f::array_count(r, f::bl(r));
  o.row_count = static_cast<std::int32_t>(rows);
  o.name = f::t(r);
  reserve_list(r, o.columns, columns);
  for (std::int64_t c = 0; c < columns; ++c) {
    objects::DataTableColumn col;
    col.value_type = f::bl(r);
    // Real drawings store type 6 columns (the records the table owns, XRECORDs) as handles too.
    if (col.value_type < 1 || col.value_type > 6) return std::nullopt;
    col.name = f::t(r);
    // Each column is checked against what is left once the columns before it are read, so the
    // rows of all columns together cost at most what the record holds.
    const std::int64_t n = f::list_count(r, rows, least_data_table_value_bits(col.value_type));
    // A count the record cannot hold ends the read with its error, so the record is kept raw.
    if (n != rows) return o;
    switch (col.value_type) {
      case 1: reserve_list(r, col.integers, n); break;
      case 2: reserve_list(r, col.reals, n); break;
      case 3: col.texts.reserve(reservable_items(r, n, sizeof(std::uint32_t))); break;
      case 4: reserve_list(r, col.points, n); break;
      default: reserve_list(r, col.handles, n); break;
    }
    for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
      switch (col.value_type) {
        case 1: col.integers.push_back(f::bl(r)); break;
        case 2: col.reals.push_back(f::bd(r)); break;
        case 3: col.texts.push_back(f::t(r)); break;
        case 4: col.points.push_back(f::bd3(r)); break;
        default: col.handles.push_back(f::h(r)); break;  // 5 a soft pointer, 6 the object it owns
      }
    }
    if (r.any_error()) return o;
    o.columns.push_back(std::move(col));
  }
  return o;
}

}  // namespace drevanto::io::dwg
