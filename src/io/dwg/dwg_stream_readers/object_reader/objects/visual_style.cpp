/*
 * Reads a visual style in one of two layouts, chosen by the version family. Both run through a
 * table of encodings, and `read_value` turns each stored value into a typed property. The older
 * layout sends some values straight to fixed fields; the later one keeps every value as a property
 * and afterwards copies a few into the same fields.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/visual_style.hpp"

#include <array>

namespace drevanto::io::dwg {
namespace {

using objects::VisualStyleProperty;

// The encodings of the property records.
enum class Enc : std::uint8_t { B, BS, BL, BD, CMC, RC, T };

// Reads one value and no flag word; callers whose layout has a flag read it right after. Text goes
// through the merged reader, the other encodings through the main bit reader.
VisualStyleProperty read_value(DwgMergedReader& reader, Enc e) {
  DwgBitReader& m = reader.main();
  switch (e) {
    case Enc::B: return VisualStyleProperty::boolean(m.read_bit());
    case Enc::BS: return VisualStyleProperty::int16(m.read_bit_short());
    case Enc::BL: return VisualStyleProperty::int32(m.read_bit_long());
    case Enc::BD: return VisualStyleProperty::real(m.read_bit_double());
    case Enc::CMC: return VisualStyleProperty::colour(m.read_cm_color());
    // A byte is widened to an Int32 property, so its kind no longer shows that it was stored as an
    // RC.
    case Enc::RC: return VisualStyleProperty::int32(static_cast<std::int32_t>(m.read_byte()));
    case Enc::T: return VisualStyleProperty::text(reader.read_variable_text());
  }
  return {};
}

// The older layout: what each stored value is, and whether it goes to a fixed field (>= 0: its
// number, in the order of `fixed_fields`) or becomes the next property (-1).
struct LegacyValue {
  Enc enc;
  int field;
};
// The order is the stream order. Six entries go to fixed fields and the other 23 become
// properties, so property 0 is the fourth stored value.
constexpr std::array<LegacyValue, 29> kLegacy{{
    {Enc::BL, 0},  {Enc::BL, 1},  {Enc::BL, 2},  {Enc::BD, -1}, {Enc::BD, -1}, {Enc::CMC, -1},
    {Enc::BL, 3},  {Enc::BL, 4},  {Enc::BL, 5},  {Enc::CMC, -1}, {Enc::CMC, -1}, {Enc::BL, -1},
    {Enc::BD, -1}, {Enc::BL, -1}, {Enc::CMC, -1}, {Enc::BD, -1}, {Enc::BS, -1}, {Enc::BS, -1},
    {Enc::BL, -1}, {Enc::CMC, -1}, {Enc::BS, -1}, {Enc::RC, -1}, {Enc::BS, -1}, {Enc::B, -1},
    {Enc::BS, -1}, {Enc::BS, -1}, {Enc::BL, -1}, {Enc::BL, -1}, {Enc::BL, -1},
}};

// The property records of release 2010 (0 to 27) and 2013 (28 to 57).
constexpr std::array<Enc, 58> kRecords{
    Enc::BL, Enc::BL, Enc::BL, Enc::BL, Enc::BD, Enc::BD, Enc::CMC, Enc::BL, Enc::BL, Enc::CMC,
    Enc::CMC, Enc::BL, Enc::BL, Enc::BD, Enc::BL, Enc::CMC, Enc::BD, Enc::BL, Enc::BL, Enc::BL,
    Enc::CMC, Enc::BL, Enc::BL, Enc::BL, Enc::B, Enc::BL, Enc::BD, Enc::BL,
    // release 2013
    Enc::B, Enc::B, Enc::B, Enc::B, Enc::B, Enc::B, Enc::B, Enc::B, Enc::B, Enc::BL, Enc::BD, Enc::BD,
    Enc::BL, Enc::CMC, Enc::BL, Enc::BL, Enc::CMC, Enc::B, Enc::BL, Enc::BL, Enc::BL, Enc::B, Enc::BL,
    Enc::CMC, Enc::BD, Enc::BL, Enc::T, Enc::B, Enc::BD, Enc::BD};

// Gives 0 for a property of another kind, which avoids a throw from `std::get`.
std::int32_t int32_of(const VisualStyleProperty& p) {
  return p.kind() == VisualStyleProperty::Kind::Int32 ? std::get<std::int32_t>(p.value) : 0;
}

// The first three fields keep only the low 16 bits: 65537 would be stored as 1. An unlisted number
// changes nothing.
void set_fixed(objects::VisualStyle& v, int field, std::int32_t value) {
  switch (field) {
    case 0: v.face_lighting_model = static_cast<std::int16_t>(value); break;
    case 1: v.face_lighting_quality = static_cast<std::int16_t>(value); break;
    case 2: v.face_color_mode = static_cast<std::int16_t>(value); break;
    case 3: v.face_modifier = static_cast<std::uint32_t>(value); break;
    case 4: v.edge_model = static_cast<std::uint32_t>(value); break;
    case 5: v.edge_style = static_cast<std::uint32_t>(value); break;
    default: break;
  }
}

}  // namespace

// Reads a bit and then its flag word, the same record shape as in the loop of `read_visual_style`.
VisualStyleProperty read_visual_style_bool(DwgMergedReader& reader) {
  VisualStyleProperty p = read_value(reader, Enc::B);
  p.flag = static_cast<std::uint16_t>(reader.read_bit_short());
  return p;
}

VisualStyleProperty read_visual_style_double(DwgMergedReader& reader) {
  VisualStyleProperty p = read_value(reader, Enc::BD);
  p.flag = static_cast<std::uint16_t>(reader.read_bit_short());
  return p;
}

objects::VisualStyle read_visual_style(DwgMergedReader& reader, DwgVersion family, DxfVersion release) {
  objects::VisualStyle v;
  v.description = reader.read_variable_text();
  v.style_type = reader.main().read_bit_long();
  // Properties of this layout have no flag word in the stream, so `flag` keeps its initial value.
  if (family < DwgVersion::AC24) {
    v.properties.reserve(23);
    for (const LegacyValue& lv : kLegacy) {
      VisualStyleProperty p = read_value(reader, lv.enc);
      if (lv.field >= 0) {
        set_fixed(v, lv.field, int32_of(p));
      } else {
        v.properties.push_back(std::move(p));
      }
    }
    // The record ends with the internal-use flag, which the later layout holds up front; release
    // 2007 stores one more number before it, which no DXF group holds (0 in the drawings seen).
    if (release >= DxfVersion::AC1021) (void)reader.main().read_bit_short();
    // Must come after the loop and the extra BS, as the bit lies at the end of this layout.
    v.internal_only = reader.main().read_bit();
    return v;
  }
  v.ext_lighting_model = reader.read_bit_short();
  v.internal_only = reader.read_bit();
  // Releases from 2013 on use the whole table, older ones of this family stop after record 27.
  const std::size_t count = release >= DxfVersion::AC1027 ? 58 : 28;
  v.properties.reserve(58);
  for (std::size_t i = 0; i < count; ++i) {
    VisualStyleProperty p = read_value(reader, kRecords[i]);
    // The flag follows every value, even a text; skipping one would shift all later records.
    p.flag = static_cast<std::uint16_t>(reader.read_bit_short());
    v.properties.push_back(std::move(p));
  }
  // Pairs of record index and fixed field. Records 4 to 6 are two reals and a colour, so fields 4
  // and 5 come from records 7 and 8. The highest index, 8, exists even with 28 records.
  const std::array<std::pair<std::size_t, int>, 6> copied{{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 4}, {8, 5}}};
  for (const auto& [i, field] : copied)
    if (v.properties[i].kind() == VisualStyleProperty::Kind::Int32) set_fixed(v, field, int32_of(v.properties[i]));
  return v;
}

}  // namespace drevanto::io::dwg
