/*
 * Reads one visual style record, which can come in three layouts: a flat list of codes, a property
 * list that group 177 starts, and a counted list that a later group 70 starts. Each pair goes to
 * the object frame first, then to the branch for the current layout, and, unless that branch
 * returns, to a switch common to the layouts that fills the plain fields and moves the mode
 * forward. In the two property layouts a value waits in `pending` until group 176 brings its flag
 * and appends it. After the last pair either the flat list or the collected properties become the
 * result, and collected properties also correct the plain fields.
 */
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "io/dxf/reader/section_reader/style_object_records.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using objects::VisualStyleProperty;

// A value of the wrong kind reads as 0 here, not as "unchanged".
std::int16_t vs_i16(const DxfCodePair& p) { return p.as_int16().value_or(0); }
// Booleans are accepted along with integers, but a real gives 0. Callers that want a real
// truncated test for it first, as vs_legacy_value does.
std::int32_t vs_i32(const DxfCodePair& p) {
  if (p.is_integer() || p.is_bool()) return p.as_int32().value_or(0);
  return 0;
}
double vs_real(const DxfCodePair& p) { return p.is_real() ? p.real : 0.0; }
bool vs_flag(const DxfCodePair& p) { return p.is_bool() && p.boolean; }

// A double truncated toward zero, saturating at the 32-bit range; NaN gives 0.
std::int32_t vs_truncated(double v) { return saturating_integer<std::int32_t>(v); }

Color vs_index_color(const DxfCodePair& p) {
  if (const auto v = p.as_int16()) return Color::from_index(*v);
  return Color::by_layer();
}

// An index colour with the text fallback: a decimal 16-bit number in the trimmed text.
Color vs_legacy_color(const DxfCodePair& p) {
  // The text is tried only when the pair has no 16-bit value: " 7 " gives index 7, while "40000"
  // is out of range and gives by-layer.
  if (const auto v = p.as_int16()) return Color::from_index(*v);
  const auto n = parse_decimal_i64(trim_unicode(p.value));
  if (!n || *n < INT16_MIN || *n > INT16_MAX) return Color::by_layer();
  return Color::from_index(static_cast<std::int16_t>(*n));
}

Color vs_true_color(const DxfCodePair& p) {
  // Signed and unsigned 32-bit spellings are both accepted, and only the low 24 bits are kept: -1
  // becomes 0xFFFFFF. Anything else reads as black.
  if (!p.is_integer() || p.integer < INT32_MIN || p.integer > static_cast<std::int64_t>(UINT32_MAX))
    return Color::true_color(0, 0, 0);
  return Color::from_true_color_value(static_cast<std::uint32_t>(p.integer) & 0xFFFFFFu);
}

// Int32 takes an integer or a truncated real, while Int32FromReal takes a real only and reads any
// other kind as 0.
enum class VsLegacyKind : std::uint8_t { Real, Colour, Int32, Int16, Bool, Int32FromReal };

struct VsLegacyRow {
  std::int32_t code;
  VsLegacyKind kind;
};

// The position of a row is the slot of its value in the legacy property list: code 66 is row 8 and
// fills slot 8. Reordering rows would send values to other properties, and the list must have a
// slot for each row because it is indexed directly.
constexpr std::array<VsLegacyRow, 24> kVsLegacyRows{{
    {40, VsLegacyKind::Real},   {41, VsLegacyKind::Real},  {63, VsLegacyKind::Colour}, {64, VsLegacyKind::Colour},
    {65, VsLegacyKind::Colour}, {75, VsLegacyKind::Int32}, {42, VsLegacyKind::Real},   {92, VsLegacyKind::Int32},
    {66, VsLegacyKind::Colour}, {43, VsLegacyKind::Real},  {76, VsLegacyKind::Int16},  {77, VsLegacyKind::Int16},
    {78, VsLegacyKind::Int32},  {67, VsLegacyKind::Colour}, {79, VsLegacyKind::Int16}, {170, VsLegacyKind::Int32},
    {171, VsLegacyKind::Int16}, {290, VsLegacyKind::Bool}, {174, VsLegacyKind::Int16}, {175, VsLegacyKind::Int16},
    {93, VsLegacyKind::Int32},  {44, VsLegacyKind::Int32FromReal}, {173, VsLegacyKind::Int32}, {45, VsLegacyKind::Real},
}};

std::optional<std::size_t> vs_legacy_index(std::int32_t code) {
  for (std::size_t i = 0; i < kVsLegacyRows.size(); ++i)
    if (kVsLegacyRows[i].code == code) return i;
  return std::nullopt;
}

VisualStyleProperty vs_legacy_value(VsLegacyKind kind, const DxfCodePair& p, std::uint16_t operation) {
  switch (kind) {
    case VsLegacyKind::Real: return VisualStyleProperty::real(vs_real(p), operation);
    case VsLegacyKind::Colour: return VisualStyleProperty::colour(vs_legacy_color(p), operation);
    case VsLegacyKind::Int16: return VisualStyleProperty::int16(vs_i16(p), operation);
    case VsLegacyKind::Bool: return VisualStyleProperty::boolean(vs_flag(p), operation);
    case VsLegacyKind::Int32:
      // A real is cut toward zero before it is stored: 2.9 gives 2 and -2.9 gives -2.
      if (p.is_real()) return VisualStyleProperty::int32(vs_truncated(p.real), operation);
      return VisualStyleProperty::int32(vs_i32(p), operation);
    case VsLegacyKind::Int32FromReal:
      return VisualStyleProperty::int32(p.is_real() ? vs_truncated(p.real) : 0, operation);
  }
  return VisualStyleProperty::int32(0, operation);
}

// The codes that carry a property value in the property layout, before the count.
std::optional<VisualStyleProperty> vs_property_value(const DxfCodePair& p) {
  // Groups 71 to 74, 90 and 91 are missing here because the common switch in
  // read_visual_style_record handles them: they set a plain field as well as the pending property.
  const std::int32_t c = p.code;
  if (c >= 40 && c <= 44) return VisualStyleProperty::real(vs_real(p));
  if ((c >= 75 && c <= 79) || c == 92 || c == 93 || c == 170 || c == 171 || c == 173 || c == 175)
    return VisualStyleProperty::int32(vs_i32(p));
  if (c >= 63 && c <= 67) return VisualStyleProperty::colour(vs_legacy_color(p));
  if (c == 290) return VisualStyleProperty::boolean(vs_flag(p));
  if (c == 420) return VisualStyleProperty::colour(vs_true_color(p));
  return std::nullopt;
}

}  // namespace

Result<objects::ObjectBox> read_visual_style_record(SectionReader& sr) {
  objects::VisualStyle v;
  // Starts from the properties of a default style, so a code that the record leaves out keeps its
  // default value.
  std::vector<VisualStyleProperty> legacy = objects::VisualStyle{}.legacy_properties();
  bool type_seen = false;
  bool property_mode = false;
  bool record_mode = false;
  std::optional<VisualStyleProperty> pending;
  std::size_t count = 0;
  std::optional<std::size_t> last_legacy_color;

  // The flag group closes a property. With nothing pending it does nothing, so a repeated 176
  // cannot append the same property twice.
  const auto commit = [&](const DxfCodePair& p) {
    if (!pending) return;
    pending->flag = static_cast<std::uint16_t>(vs_i16(p));
    v.properties.push_back(std::move(*pending));
    pending.reset();
  };

  ObjectFrameReader frame;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, v);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    // Here a code tells only the type of the value, so 90 is any 32-bit integer and not the face
    // modifier. These cases return early to keep such values out of the plain fields below.
    if (record_mode) {
      switch (p.code) {
        case 1: pending = VisualStyleProperty::text(p.value); return {};
        case 40: pending = VisualStyleProperty::real(vs_real(p)); return {};
        case 62: pending = VisualStyleProperty::colour(vs_index_color(p)); return {};
        case 90: pending = VisualStyleProperty::int32(vs_i32(p)); return {};
        case 290: pending = VisualStyleProperty::boolean(vs_flag(p)); return {};
        case 420: pending = VisualStyleProperty::colour(vs_true_color(p)); return {};
        case 176: commit(p); return {};
        default: break;
      }
    } else if (property_mode) {
      // A true colour after the colour number belongs to the same property.
      if (p.code >= 421 && p.code <= 427 && pending && pending->kind() == VisualStyleProperty::Kind::Colour) {
        pending->value = vs_true_color(p);
        return {};
      }
      if (auto value = vs_property_value(p)) {
        // A value that was still waiting for its flag is replaced, so a property without a 176 is
        // dropped.
        pending = std::move(*value);
        if (p.code == 290 || p.code == 420) return {};
      }
    } else if (type_seen) {
      if (const auto i = vs_legacy_index(p.code)) {
        legacy[*i] = vs_legacy_value(kVsLegacyRows[*i].kind, p, 1);
        if (kVsLegacyRows[*i].kind == VsLegacyKind::Colour) last_legacy_color = *i;
      } else if (p.code >= 420 && p.code <= 427 && last_legacy_color) {
        legacy[*last_legacy_color].value = vs_true_color(p);
      }
    }
    switch (p.code) {
      case 2: v.description = std::move(p.value); break;
      case 70:
        // The first 70 is the style type. A later one is the property count, but only after 177; a
        // negative count is taken as 0.
        if (!type_seen) {
          v.style_type = vs_i16(p);
          type_seen = true;
        } else if (property_mode) {
          count = static_cast<std::size_t>(std::max<std::int16_t>(vs_i16(p), 0));
          record_mode = true;
        }
        break;
      case 71:
      case 72:
      case 73: {
        const std::int16_t x = vs_i16(p);
        (p.code == 71 ? v.face_lighting_model : p.code == 72 ? v.face_lighting_quality : v.face_color_mode) = x;
        if (property_mode) pending = VisualStyleProperty::int32(x);
        break;
      }
      case 74:
      case 90:
      case 91: {
        const std::int32_t x = vs_i32(p);
        (p.code == 74 ? v.edge_model : p.code == 90 ? v.face_modifier : v.edge_style) = static_cast<std::uint32_t>(x);
        if (property_mode) pending = VisualStyleProperty::int32(x);
        break;
      }
      case 176:
        if (property_mode) commit(p);
        break;
      // From here on values are collected as properties, and the flat list gathered so far is
      // discarded at the end.
      case 177:
        v.ext_lighting_model = vs_i16(p);
        property_mode = true;
        break;
      case 291: v.internal_only = vs_flag(p); break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());

  // The count only trims: with a count of 2 and five properties the first two stay, and a count
  // above the number read adds nothing.
  if (record_mode && v.properties.size() > count) v.properties.resize(count);
  if (!property_mode) {
    v.properties = std::move(legacy);
  } else {
    // Gives the integer at a fixed place in the property list, or none when the list is too short
    // or holds another kind there. The fields below then keep what their own groups set; otherwise
    // the property wins.
    const auto refresh = [&](std::size_t i) -> std::optional<std::int32_t> {
      if (i >= v.properties.size() || v.properties[i].kind() != VisualStyleProperty::Kind::Int32) return std::nullopt;
      return std::get<std::int32_t>(v.properties[i].value);
    };
    if (const auto x = refresh(0)) v.face_lighting_model = static_cast<std::int16_t>(*x);
    if (const auto x = refresh(1)) v.face_lighting_quality = static_cast<std::int16_t>(*x);
    if (const auto x = refresh(2)) v.face_color_mode = static_cast<std::int16_t>(*x);
    if (const auto x = refresh(3)) v.face_modifier = static_cast<std::uint32_t>(*x);
    if (const auto x = refresh(7)) v.edge_model = static_cast<std::uint32_t>(*x);
    if (const auto x = refresh(8)) v.edge_style = static_cast<std::uint32_t>(*x);
  }
  return objects::ObjectBox(std::move(v));
}

}  // namespace drevanto::io::dxf::reader
