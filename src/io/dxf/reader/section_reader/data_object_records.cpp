// The data objects (indexes, id buffers, break data and the bodiless bookkeeping kinds) behind one
// record loop; the table-data kinds hand their own pairs to their readers.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::reader {

namespace {

namespace data = objects::data;

constexpr std::string_view kDataObjectNames[] = {
    "BREAKPOINTREF", "BREAKDATA", "CELLSTYLEMAP", "ACDSRECORD",       "ACDSSCHEMA",
    "DUMMY",         "IDBUFFER",  "INDEX",        "LAYER_INDEX",      "LONG_TRANSACTION",
    "OBJECT_PTR",    "PARTIAL_VIEWING_FILTER",    "TABLEGEOMETRY"};

std::uint8_t data_kind_of_name(std::string_view name) {
  for (std::uint8_t i = 0; i < std::size(kDataObjectNames); ++i)
    if (kDataObjectNames[i] == name) return i;
  return objects::DataObject::kDummy;
}

std::int32_t data_int32(const DxfCodePair& p) {
  if (p.is_bool()) return p.boolean ? 1 : 0;
  if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= INT32_MAX) return static_cast<std::int32_t>(p.integer);
  return 0;
}

std::int16_t data_int16(const DxfCodePair& p) {
  if (p.is_bool()) return p.boolean ? 1 : 0;
  if (p.is_integer() && p.integer >= INT16_MIN && p.integer <= INT16_MAX) return static_cast<std::int16_t>(p.integer);
  return 0;
}

// A Julian date as its day and the milliseconds into the day.
void data_time_stamp(double v, std::int32_t& day, std::int32_t& ms) {
  const double d = std::floor(v);
  day = saturating_integer<std::int32_t>(d);
  ms = saturating_integer<std::int32_t>(std::nearbyint((v - d) * 86400000.0));
}

double data_real_or_zero(const DxfCodePair& p) { return p.is_real() ? p.real : 0.0; }

struct DataReading {
  std::string subclass;
  std::optional<std::string> pending_layer;
  std::int32_t pending_count = 0;
  bool first_90_seen = false;
  CellStyleMapReading cell_styles;
};

// The kinds' own pairs; a 330 reaching here is a second or later one outside the reactors.
Result<void> take_data_kind_pair(SectionReader& sr, objects::DataObject& o, DataReading& r, DxfCodePair& p) {
  return std::visit(
      [&](auto& d) -> Result<void> {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, data::BreakData>) {
          if (p.code == 330 || p.code == 331) {
            d.first_handle = parse_handle(p.value);
          } else if (p.code == 70 && r.subclass == "AcDbBreakData") {
            d.short_value = static_cast<std::uint16_t>(data_int16(p));
          } else if (r.subclass == "AcDbBreakPointRef" && !d.references.empty()) {
            objects::BreakPointReference& b = d.references.back();
            switch (p.code) {
              case 10: b.first_point.x = data_real_or_zero(p); break;
              case 20: b.first_point.y = data_real_or_zero(p); break;
              case 30: b.first_point.z = data_real_or_zero(p); break;
              case 11: b.second_point.x = data_real_or_zero(p); break;
              case 21: b.second_point.y = data_real_or_zero(p); break;
              case 31: b.second_point.z = data_real_or_zero(p); break;
              case 71: b.first_long = static_cast<std::uint32_t>(data_int32(p)); break;
              case 91: b.second_long = static_cast<std::uint32_t>(data_int32(p)); break;
              case 72: b.second_short = static_cast<std::uint16_t>(data_int16(p)); break;
              default: break;
            }
          }
        } else if constexpr (std::is_same_v<T, data::IdBuffer>) {
          if (p.code == 330) d.handles.push_back(parse_handle(p.value));
        } else if constexpr (std::is_same_v<T, data::Index>) {
          if (p.code == 40 && p.is_real()) data_time_stamp(p.real, d.julian_day, d.milliseconds);
        } else if constexpr (std::is_same_v<T, data::LayerIndex>) {
          switch (p.code) {
            case 40:
              if (p.is_real()) data_time_stamp(p.real, d.julian_day, d.milliseconds);
              break;
            case 8: r.pending_layer = p.value; break;
            case 360:
              if (r.subclass != "AcDbLayerIndex") break;
              d.entries.push_back({r.pending_count, r.pending_layer.value_or(""), parse_handle(p.value)});
              r.pending_layer.reset();
              r.pending_count = 0;
              break;
            case 90:
              if (!r.first_90_seen) {
                r.first_90_seen = true;
              } else if (r.pending_layer) {
                r.pending_count = data_int32(p);
              } else if (!d.entries.empty()) {
                d.entries.back().index = data_int32(p);
              }
              break;
            default: break;
          }
        } else if constexpr (std::is_same_v<T, data::CellStyleMap>) {
          return take_table_data_pair(sr, d, r.cell_styles, p);
        } else if constexpr (std::is_same_v<T, data::TableGeometry>) {
          return take_table_data_pair(sr, d, r.subclass, p);
        }
        return {};
      },
      o.data);
}

}  // namespace

ObjectReadResult read_data_object(SectionReader& sr, const ObjectReadInput& in) {
  objects::DataObject o;
  o.data = objects::DataObject::empty_of(data_kind_of_name(in.record_name));
  const bool cell_style_map = o.data_kind() == 2;
  DataReading r;
  ObjectFrameReader frame;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, o);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 100:
        r.subclass = p.value;
        if (auto* b = std::get_if<data::BreakData>(&o.data); b && p.value == "AcDbBreakPointRef")
          b->references.emplace_back();
        return {};
      case 102: return {};  // another application's group marker
      default:
        if (p.code > 360 && !(cell_style_map && p.code == 420)) return {};
        break;
    }
    return take_data_kind_pair(sr, o, r, p);
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(o));
}

}  // namespace drevanto::io::dxf::reader
