/*
 * Reads the body of a data object selected by its class name. The name is upper-cased and looked
 * up in a small table that gives a numeric kind, and a switch on that kind runs the matching
 * reader or returns an empty object. The list readers take a count from the stream and append
 * items until the count is reached or the reader reports an error, so a damaged record yields the
 * items read so far. Nothing is reserved from the count, so memory grows only with items actually
 * read.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/data_objects.hpp"

#include <string>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/cell_style.hpp"
#include "tables/table_key.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;
namespace data = objects::data;

// The kind of a name, chosen by length first so that most names cost one comparison.
std::optional<std::uint8_t> data_kind_of(std::string_view upper) {
  // The kind numbers tie this table to the switch in read_data_object_data and to empty_of, so a
  // number must be changed in all of them together.
  struct Name {
    std::string_view text;
    std::uint8_t kind;
  };
  static constexpr Name kNames[] = {
      {"INDEX", 7},          {"IDBUFFER", 6},        {"BREAKDATA", 1},        {"ACDSRECORD", 3},
      {"ACDSSCHEMA", 4},     {"LAYER_INDEX", 8},     {"CELLSTYLEMAP", 2},     {"BREAKPOINTREF", 0},
      {"TABLEGEOMETRY", 12}, {"LONG_TRANSACTION", 9}, {"PARTIAL_VIEWING_FILTER", 11},
  };
  // Only names of equal length are compared by text: a 10-letter name is tested against ACDSRECORD
  // and ACDSSCHEMA, a 5-letter one against INDEX alone.
  for (const Name& n : kNames)
    if (n.text.size() == upper.size() && n.text == upper) return n.kind;
  return std::nullopt;
}

// A value of a content geometry: when two bits no longer remain the stored form cannot be told
// apart, so the truncation is recorded and the raw form is read from what is left.
double guarded_bd(DwgMergedReader& r) {
  DwgBitReader& m = r.main();
  return m.require_bits(2) ? m.read_bit_double() : m.read_raw_double();
}
// Long counterpart of guarded_bd. The cast keeps the bit pattern, so a stored -1 becomes
// 4294967295.
std::uint32_t guarded_bl(DwgMergedReader& r) {
  DwgBitReader& m = r.main();
  return static_cast<std::uint32_t>(m.require_bits(2) ? m.read_bit_long() : m.read_raw_long());
}

objects::CellContentGeometry read_content_geometry(DwgMergedReader& r) {
  objects::CellContentGeometry g;
  // Braced initialisers are evaluated left to right, so the coordinates are read as x, y, z.
  // Moving the calls into ordinary function arguments would leave their order unspecified.
  g.first_point = {guarded_bd(r), guarded_bd(r), guarded_bd(r)};
  g.second_point = {guarded_bd(r), guarded_bd(r), guarded_bd(r)};
  for (double& e : g.extents) e = guarded_bd(r);
  g.flags = guarded_bl(r);
  return g;
}

// No field is tested on its own; the loop in read_break_data checks for errors before the next
// reference, so the one in which a fault occurs is still kept.
objects::BreakPointReference read_break_point_reference(DwgMergedReader& r) {
  objects::BreakPointReference p;
  p.leading_short = static_cast<std::uint16_t>(bs(r));
  p.flag = b(r);
  p.first_long = static_cast<std::uint32_t>(bl(r));
  p.second_short = static_cast<std::uint16_t>(bs(r));
  p.second_long = static_cast<std::uint32_t>(bl(r));
  p.first_point = bd3(r);
  p.second_point = bd3(r);
  p.trailing_short = static_cast<std::uint16_t>(bs(r));
  return p;
}

data::BreakData read_break_data(DwgMergedReader& r) {
  data::BreakData d;
  d.short_value = static_cast<std::uint16_t>(bs(r));
  const std::int64_t count = r.read_array_count();
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) d.references.push_back(read_break_point_reference(r));
  // Both handles are read whatever the count was, zero included, and also after the loop has
  // stopped on an error.
  d.first_handle = h(r);
  d.second_handle = h(r);
  return d;
}

data::IdBuffer read_id_buffer(DwgMergedReader& r) {
  data::IdBuffer d;
  d.class_version = rc(r);
  const std::int64_t count = r.read_array_count();
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) d.handles.push_back(h(r));
  return d;
}

data::LayerIndex read_layer_index(DwgMergedReader& r) {
  data::LayerIndex d;
  d.julian_day = bl(r);
  d.milliseconds = bl(r);
  const std::int64_t count = r.read_array_count();
  // Each entry takes a long, a text and a handle in turn, and the three must stay together for
  // names and handles to pair up.
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) {
    objects::LayerIndexEntry e;
    e.index = bl(r);
    e.name = t(r);
    e.handle = h(r);
    d.entries.push_back(std::move(e));
  }
  return d;
}

data::CellStyleMap read_cell_style_map(DwgMergedReader& r) {
  data::CellStyleMap d;
  const std::int64_t count = r.read_array_count();
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) d.entries.push_back(read_named_cell_style(r));
  return d;
}

data::TableGeometry read_table_geometry(DwgMergedReader& r) {
  data::TableGeometry d;
  // These two counts are only stored. The loop below is driven by a separate count that follows
  // them in the stream.
  d.first_count = static_cast<std::uint32_t>(bl(r));
  d.second_count = static_cast<std::uint32_t>(bl(r));
  const std::int64_t cells = r.read_array_count();
  for (std::int64_t i = 0; i < cells && !r.any_error(); ++i) {
    objects::TableGeometryCell c;
    c.flags = static_cast<std::uint32_t>(bl(r));
    c.width = bd(r);
    c.height = bd(r);
    c.handle = h(r);
    // Each cell has its own content count, and zero leaves contents empty. An error inside ends
    // this loop and then the outer one, after the current cell has been added.
    const std::int64_t contents = r.read_array_count();
    for (std::int64_t k = 0; k < contents && !r.any_error(); ++k) c.contents.push_back(read_content_geometry(r));
    d.cells.push_back(std::move(c));
  }
  return d;
}

}  // namespace

std::optional<objects::DataObjectData> read_data_object_data(DwgMergedReader& r, std::string_view class_name) {
  // Full Unicode upper-casing: a dotless i or a long s in a class name reaches its ASCII letter.
  const std::string upper = tables::table_key(class_name);
  const auto kind = data_kind_of(upper);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case 1: return read_break_data(r);
    case 2: return read_cell_style_map(r);
    case 6: return read_id_buffer(r);
    // The same two time fields that open a layer index, but with no entry list after them.
    case 7: {
      data::Index d;
      d.julian_day = bl(r);
      d.milliseconds = bl(r);
      return d;
    }
    case 8: return read_layer_index(r);
    case 12: return read_table_geometry(r);
    // Kinds 0, 3, 4, 9 and 11 arrive here: their names are recognised, but nothing is read from
    // the stream for them.
    default: return objects::DataObject::empty_of(*kind);
  }
}

}  // namespace drevanto::io::dwg
