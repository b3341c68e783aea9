/*
 * Restores table style and visual style settings that are kept in a style's extension dictionary
 * beside the style itself. Both public functions first pick the styles that may need it, build the
 * index of owned dictionaries once for all of them, copy out what they find and only then change
 * the styles. For table styles this brings back cell styles and the data type, unit type and
 * format of up to three rows. For visual styles the stored key/value pairs are laid over a newly
 * built property list, which replaces the old one only if at least one pair took effect.
 */
#include "document/style_roundtrip.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "objects/data_object.hpp"
#include "objects/dictionary.hpp"
#include "objects/render_objects.hpp"
#include "objects/styles.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::document {

namespace {

using objects::XRecordEntry;
using objects::XRecordValueKind;

constexpr std::string_view kTableStyleMapKey = "ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP";
constexpr std::string_view kRoundTripXrecordKey = "ACAD_XREC_ROUNDTRIP";
constexpr std::string_view kTableStyleMarker = "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE";

// The data-type, unit-type and format values of one row cell style.
struct RoundTripRowGroup {
  std::int32_t data_type = 0;
  std::int32_t unit_type = 0;
  std::string format;
};

// What the reading pass found for one style. An empty optional means that nothing was stored, and
// the writing pass then leaves that part of the style alone.
struct TableStyleRoundTrip {
  Handle style = kNoHandle;
  std::optional<std::vector<std::pair<std::uint32_t, objects::NamedTableCellStyle>>> cell_styles;
  std::array<std::optional<RoundTripRowGroup>, 3> rows;
};

// Gives null when the style has no extension dictionary or the handle leads to something else. The
// index is passed in so that it is built once per run and not once per style.
const objects::Dictionary* style_dictionary(const CadDocument& doc, Handle style,
                                            const CadDocument::OwnedDictionaryIndex& owned) {
  const auto d = doc.extension_dictionary_handle(style, &owned);
  return d ? doc.get_object_as<objects::Dictionary>(*d) : nullptr;
}

// Up to three (integer, integer, text) groups after the marker; an entry with group code 102 or
// the end of the list stops them, and a group that does not start with two 32-bit integers is
// passed over.
std::array<std::optional<RoundTripRowGroup>, 3> table_style_row_groups(const std::vector<XRecordEntry>& entries) {
  std::array<std::optional<RoundTripRowGroup>, 3> rows;
  std::size_t at = 0;
  while (at < entries.size() &&
         !(entries[at].kind == XRecordValueKind::Text && entries[at].text == kTableStyleMarker))
    ++at;
  if (at == entries.size()) return rows;
  ++at;
  for (auto& row : rows) {
    // The subtraction cannot wrap, because at never passes the end of the list: it grows by three
    // only after this test.
    if (entries.size() - at < 3) return rows;
    const XRecordEntry& a = entries[at];
    const XRecordEntry& b = entries[at + 1];
    const XRecordEntry& c = entries[at + 2];
    if (a.code == 102 || b.code == 102 || c.code == 102) return rows;
    // Advances before the type test, so a group that is passed over still uses up its row: if the
    // first group is malformed, row 0 stays empty and the second group goes to row 1.
    at += 3;
    if (a.kind != XRecordValueKind::Int32 || b.kind != XRecordValueKind::Int32) continue;
    row = RoundTripRowGroup{static_cast<std::int32_t>(a.integer), static_cast<std::int32_t>(b.integer),
                            c.kind == XRecordValueKind::Text ? c.text : std::string()};
  }
  return rows;
}

// --- visual styles ------------------------------------------------------------------------------

constexpr std::size_t kPreviousVisualStyleRecords = 24;

// A decimal property number: digits only after an optional "+", not empty, no overflow.
std::optional<std::size_t> whole_property_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::size_t n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::size_t>(c - '0');
    // Tests before multiplying that n * 10 + d still fits; tested afterwards, the unsigned value
    // would already have wrapped round.
    if (n > (SIZE_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

// The leading digits (at least one, no overflow) and what follows them.
std::optional<std::pair<std::size_t, std::string_view>> leading_property_number(std::string_view s) {
  std::size_t n = 0;
  std::size_t used = 0;
  while (used < s.size() && s[used] >= '0' && s[used] <= '9') {
    const auto d = static_cast<std::size_t>(s[used] - '0');
    if (n > (SIZE_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
    ++used;
  }
  if (used == 0) return std::nullopt;
  return std::pair{n, s.substr(used)};
}

// Brings the numeric entry kinds to one type, so a property can be set from an entry stored in a
// different width. Text and the remaining kinds give nothing.
std::optional<double> numeric_entry_value(const XRecordEntry& e) {
  switch (e.kind) {
    case XRecordValueKind::Double: return e.real;
    case XRecordValueKind::Int16:
    case XRecordValueKind::Int32:
    case XRecordValueKind::Byte:
    case XRecordValueKind::Bool: return static_cast<double>(e.integer);
    default: return std::nullopt;
  }
}

// Truncates toward zero into the range of T; NaN gives 0.
template <typename T>
T truncated_to(double v) {
  constexpr auto lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr auto hi = static_cast<double>(std::numeric_limits<T>::max());
  // NaN is the only value unequal to itself. It has to be caught here, because it would pass both
  // range tests and reach a cast with no defined result.
  if (!(v == v)) return 0;
  if (v <= lo) return std::numeric_limits<T>::min();
  // The test includes equality because the largest 64-bit integer rounds up to 2^63 as a double,
  // which the cast could not represent. For 16 bits, 40000 gives 32767 and -3.9 gives -3.
  if (v >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

// The value of property n from the entry after its key (empty suffix).
bool set_property_value(objects::VisualStyleProperty& p, const XRecordEntry& value) {
  using Kind = objects::VisualStyleProperty::Kind;
  const std::optional<double> number = numeric_entry_value(value);
  switch (p.kind()) {
    case Kind::Int32:
      if (!number) return false;
      p.value = truncated_to<std::int32_t>(*number);
      return true;
    case Kind::Int16:
      if (!number) return false;
      // Goes through 32 bits first, so a value written as unsigned keeps its bit pattern: 40000
      // becomes -25536 instead of being cut to 32767.
      p.value = static_cast<std::int16_t>(truncated_to<std::int32_t>(*number));
      return true;
    case Kind::Real:
      if (!number) return false;
      p.value = *number;
      return true;
    case Kind::Bool:
      if (!number) return false;
      p.value = *number != 0.0;
      return true;
    case Kind::Text:
      if (value.kind != XRecordValueKind::Text) return false;
      p.value = value.text;
      return true;
    // Colours do not come as a single value; they are put together from the ColorIndex and
    // ColorRGB keys.
    case Kind::Colour: return false;
  }
  return false;
}

// No colour index given yet (an index is a 16-bit value).
constexpr std::int32_t kNoPendingIndex = INT32_MIN;

// Chooses between an index and a true colour. Index 1 with 0x00FF8000 gives the true colour 255,
// 128, 0, whereas index 1 with 0xC3000001 stays index 1, since a filled top byte means that the
// number is no plain RGB value. Without an index the colour is by layer.
Color round_trip_colour(std::int32_t pending_index, double rgb_value) {
  if (pending_index == kNoPendingIndex) return Color::by_layer();
  const auto index = static_cast<std::int16_t>(pending_index);
  // The detour through 64 bits lets a negative number keep its 32-bit pattern: -1 becomes
  // 0xFFFFFFFF.
  const auto rgb = static_cast<std::uint32_t>(truncated_to<std::int64_t>(rgb_value) & 0xFFFFFFFF);
  const auto low = static_cast<std::uint16_t>(index);
  if (low == 0 || low == 256 || low == 257 || (rgb & 0xFF000000u) != 0) return Color::from_index(index);
  return Color::true_color(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                           static_cast<std::uint8_t>(rgb));
}

// Lays the key/value pairs of a round-trip xrecord over the property list; true when one changed.
bool apply_visual_style_pairs(std::vector<objects::VisualStyleProperty>& props,
                              const std::vector<XRecordEntry>& entries) {
  constexpr std::string_view kOp = "RTVSPropertyOp";
  constexpr std::string_view kPost2010Op = "RTVSPost2010PropOp";
  constexpr std::string_view kPost2010 = "RTVSPost2010Prop";
  bool changed = false;
  std::int32_t pending_index = kNoPendingIndex;
  const auto set_operation = [&](std::string_view rest, const XRecordEntry& value) {
    const auto n = whole_property_number(rest);
    // A number past the end of the list is ignored, so a stored key cannot make the list grow.
    if (!n || *n >= props.size() || value.kind != XRecordValueKind::Int16) return;
    props[*n].flag = static_cast<std::uint16_t>(value.integer);
    changed = true;
  };
  // Moves on by one entry, not by two, so that a stray entry does not put later keys out of step.
  // The value of a pair is therefore looked at as a key too, and is passed over unless it is text
  // with one of the prefixes.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    const XRecordEntry& key_entry = entries[i];
    const XRecordEntry& value = entries[i + 1];
    if (key_entry.kind != XRecordValueKind::Text || key_entry.text.size() < kOp.size()) continue;
    const std::string_view key = key_entry.text;
    if (key.starts_with(kOp)) {
      set_operation(key.substr(kOp.size()), value);
    } else if (key.starts_with(kPost2010Op)) {
      set_operation(key.substr(kPost2010Op.size()), value);
    } else if (key.size() > kPost2010.size() && key.starts_with(kPost2010)) {
      const auto parsed = leading_property_number(key.substr(kPost2010.size()));
      if (!parsed || parsed->first >= props.size()) continue;
      const auto [n, suffix] = *parsed;
      const std::optional<double> number = numeric_entry_value(value);
      if (suffix.empty()) {
        // The call stands on the left of the "or" so that it still runs once changed is true.
        changed = set_property_value(props[n], value) || changed;
      } else if (suffix == "ColorIndex") {
        // The index only waits here for a ColorRGB key and changes nothing by itself, so it has to
        // come before that key. It is used up there and does not carry over to a later colour.
        if (number) pending_index = truncated_to<std::int16_t>(*number);
      } else if (suffix == "ColorRGB") {
        if (!number) continue;
        props[n].value = round_trip_colour(pending_index, *number);
        pending_index = kNoPendingIndex;
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace

// Only styles without cell styles are considered, so those read directly from the file are not
// overwritten.
void restore_table_style_roundtrip(CadDocument& doc) {
  std::vector<Handle> candidates;
  for (const auto& [handle, box] : doc.objects) {
    const auto* t = box.as<objects::TableStyle>();
    if (t != nullptr && t->cell_styles.empty()) candidates.push_back(handle);
  }
  if (candidates.empty()) return;
  const CadDocument::OwnedDictionaryIndex owned = doc.owned_dictionary_index();
  std::vector<TableStyleRoundTrip> found;
  for (const Handle h : candidates) {
    const objects::Dictionary* dict = style_dictionary(doc, h, owned);
    if (dict == nullptr) continue;
    TableStyleRoundTrip r;
    r.style = h;
    if (const auto map_handle = dict->get(kTableStyleMapKey)) {
      const auto* map = doc.get_object_as<objects::DataObject>(*map_handle);
      if (const auto* m = map != nullptr ? std::get_if<objects::data::CellStyleMap>(&map->data) : nullptr) {
        // Copies the entries, paired with their ids, so the later write does not depend on the map
        // object.
        auto& styles = r.cell_styles.emplace();
        styles.reserve(m->entries.size());
        for (const auto& s : m->entries) styles.emplace_back(s.id, s);
      }
    }
    if (const auto x = dict->get(kRoundTripXrecordKey)) {
      if (const auto* xr = doc.get_object_as<objects::XRecord>(*x)) r.rows = table_style_row_groups(xr->entries);
    }
    found.push_back(std::move(r));
  }
  for (auto& r : found) {
    auto* t = doc.get_object_as_mut<objects::TableStyle>(r.style);
    if (t == nullptr) continue;
    // An empty stored map is treated like a missing one.
    if (r.cell_styles && !r.cell_styles->empty()) t->cell_styles = std::move(*r.cell_styles);
    // Rows go by position, and only these three fields are replaced; the other fields of a row
    // keep their values.
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
      if (!r.rows[i]) continue;
      objects::TableCellStyle& row = t->row_styles[i];
      row.data_type = r.rows[i]->data_type;
      row.unit_type = r.rows[i]->unit_type;
      row.format_string = std::move(r.rows[i]->format);
    }
  }
}

// The number of properties tells the older layout apart: only a style with exactly 24 is rebuilt.
void restore_visual_style_roundtrip(CadDocument& doc) {
  std::vector<Handle> candidates;
  for (const auto& [handle, box] : doc.objects) {
    const auto* v = box.as<objects::VisualStyle>();
    if (v != nullptr && v->properties.size() == kPreviousVisualStyleRecords) candidates.push_back(handle);
  }
  if (candidates.empty()) return;
  const CadDocument::OwnedDictionaryIndex owned = doc.owned_dictionary_index();
  std::vector<std::pair<Handle, std::vector<XRecordEntry>>> found;
  for (const Handle h : candidates) {
    const objects::Dictionary* dict = style_dictionary(doc, h, owned);
    if (dict == nullptr) continue;
    for (const auto& e : dict->entries) {
      // This name is compared exactly, with case. The search ends at the first match even if its
      // handle leads to no xrecord.
      if (e.name != kRoundTripXrecordKey) continue;
      if (const auto* xr = doc.get_object_as<objects::XRecord>(e.handle)) found.emplace_back(h, xr->entries);
      break;
    }
  }
  for (const auto& [h, entries] : found) {
    auto* v = doc.get_object_as_mut<objects::VisualStyle>(h);
    if (v == nullptr || v->properties.size() != kPreviousVisualStyleRecords || entries.size() < 2) continue;
    // Joins core and extended properties into one list, since the numbers in the keys count
    // through both. The style's own list stays in place until the end, because the sign step below
    // still reads it.
    std::vector<objects::VisualStyleProperty> props = v->core_properties();
    std::vector<objects::VisualStyleProperty> more = v->extended_properties();
    props.insert(props.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    if (!apply_visual_style_pairs(props, entries)) continue;
    // The older layout gives its first two reals a sign that the newer one does not hold; keep
    // it, so that the record is written back in the older layout as it was read.
    for (std::size_t i = 0; i < 2; ++i) {
      // Old properties 0 and 1 correspond to new properties 4 and 5. An old -0.5 with a new 0.6
      // gives -0.6; the fabs keeps a new value that is already negative from turning positive.
      const auto* old_value = std::get_if<double>(&v->properties[i].value);
      auto* new_value = std::get_if<double>(&props[4 + i].value);
      if (old_value != nullptr && new_value != nullptr && *old_value < 0.0) *new_value = -std::fabs(*new_value);
    }
    v->properties = std::move(props);
  }
}

}  // namespace drevanto::document
