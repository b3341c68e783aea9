// TEXT, ATTRIB and ATTDEF records.
#include "entities/attribute_definition.hpp"
#include "entities/attribute_entity.hpp"
#include "entities/text.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Counts one line plus one for each "\P" break, so "A\PB\PC" gives 3 and an empty value gives 1.
// The search resumes two characters past a match, and the total is capped at 65535 before it is
// narrowed.
std::uint16_t line_count_of(std::string_view value) {
  std::uint64_t n = 1;
  for (std::size_t at = value.find("\\P"); at != std::string_view::npos; at = value.find("\\P", at + 2)) ++n;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(n, UINT16_MAX));
}

// A missing or out-of-range value becomes 0 instead of the nearest bound: with the range 0 to 5, a
// 7 gives 0, not 5.
std::uint8_t bounded(std::optional<std::int16_t> v, int low, int high) {
  return v && *v >= low && *v <= high ? static_cast<std::uint8_t>(*v) : 0;
}

// What ATTRIB and ATTDEF read alike. `definition` selects the ATTDEF rules.
struct AttributeReading {
  entities::AttributeText text;
  entities::EntityCommon shared;
  std::string value;  // ATTRIB value or ATTDEF default
  std::string prompt;
  PointAccumulator at, align, normal;
  // For a definition the layer and the index colour are held here, apart from `shared`, and
  // read_attdef_entity lays them over it at the end. Without a group 8 the layer stays "0".
  std::string layer = "0";
  std::optional<Color> aci;
  // Set by the record's own subclass marker. From then on groups 11 and 72 are ignored and group
  // 71 means the attribute type.
  bool marker = false;
  bool tag_seen = false;
  bool height_given = false;
  bool embedded = false;

  // Collects one record into the members without building an entity. The callers apply the points
  // and settle what depends on the whole record, such as the height and colour of a definition.
  // Codes not claimed here go to the common entity reader with `shared`.
  Result<void> read(SectionReader& sr, bool definition) {
    const std::string_view marker_text = definition ? "AcDbAttributeDefinition" : "AcDbAttribute";
    return for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
      switch (p.code) {
        case 1: value = std::move(p.value); return {};
        case 2:
          text.tag = std::move(p.value);
          tag_seen = true;
          return {};
        case 3:
          if (!definition) return apply_common_entity_pair(sr, p, shared);
          prompt = std::move(p.value);
          return {};
        case 7: text.style = std::move(p.value); return {};
        case 8:
          if (definition) layer = std::move(p.value);
          else shared.layer = std::move(p.value);
          return {};
        case 10: case 20: case 30: at.take(p); return {};
        case 11: case 21: case 31:
          if (!marker) align.take(p);
          return {};
        case 40:
          // Only a real value counts as a height, so a 40 of another kind leaves a definition in
          // the same state as no 40 at all.
          if (p.is_real()) height_given = true;
          take_real(p, text.height);
          return {};
        case 41: take_real(p, text.width_factor); return {};
        case 50: take_angle(p, text.rotation); return {};
        case 51: take_angle(p, text.oblique_angle); return {};
        case 62:
          // The index waits in `aci` because a true colour may arrive before or after it, and
          // read_attdef_entity lets the true colour win in either order.
          if (definition) {
            if (const auto v = p.as_int16()) aci = Color::from_index(*v);
          } else {
            take_color_index(p, shared.color);
          }
          return {};
        case 70:
          if (const auto v = p.as_int16()) text.flags = entities::attribute_flags_from_bits(static_cast<std::uint8_t>(*v));
          return {};
        case 71:
          if (const auto v = p.as_int16()) {
            // Group 71 has two meanings, told apart by position: generation flags before the
            // marker, attribute type after it. Only an attribute sets `multiline` here; a
            // definition derives it once the record is complete.
            if (!marker) {
              text.generation_flags = static_cast<std::uint16_t>(*v);
            } else {
              text.attribute_type = entities::normalize_attribute_type(*v);
              if (!definition) text.multiline = text.attribute_type != 0;
            }
          }
          return {};
        case 72:
          if (!marker) text.horizontal_alignment = bounded(p.as_int16(), 0, 5);
          return {};
        case 73:
          if (!definition) return apply_common_entity_pair(sr, p, shared);
          if (const auto v = p.as_int16()) text.field_length = static_cast<std::uint16_t>(*v);
          return {};
        case 74: text.vertical_alignment = bounded(p.as_int16(), 0, 3); return {};
        case 100:
          if (p.value == marker_text) marker = true;
          return {};
        case 101: {
          // The embedded multi-line text has groups of its own (10, 11, 40, ...): they are read
          // into it, never into the attribute's fields.
          auto m = read_embedded_mtext(sr);
          if (!m) return Unexpected(m.error());
          // An empty embedded text leaves the value from group 1 standing. The value has to be
          // copied before the next line moves the whole text away.
          if (!m->value.empty()) value = m->value;
          text.multiline_text = std::move(*m);
          embedded = true;
          return {};
        }
        // A release-12 attribute carries its own normal, and it is kept for an attribute too.
        case 210: case 220: case 230: normal.take(p); return {};
        case 280:
          // A 280 that comes before the tag is passed over. Only one that follows group 2 sets the
          // lock, and any nonzero value is stored as 1.
          if (tag_seen)
            if (const auto v = p.as_int16()) text.lock_position = *v != 0 ? 1 : 0;
          return {};
        default: return apply_common_entity_pair(sr, p, shared);
      }
    });
  }
};

}  // namespace

namespace {

using entities::Text;

// Groups 72 and 73 are left out because they need a range check, which read_text_entity makes in
// its callback.
constexpr std::array<FieldRow<Text>, 11> kTextFields{{
    {1, FieldKind::Text, &Text::value},
    {7, FieldKind::Text, &Text::style},
    {10, FieldKind::Point, &Text::insertion_point},
    {11, FieldKind::Point, &Text::alignment_point},
    {210, FieldKind::Point, &Text::normal},
    {39, FieldKind::Real, &Text::thickness},
    {40, FieldKind::Real, &Text::height},
    {41, FieldKind::Real, &Text::width_factor},
    {50, FieldKind::Angle, &Text::rotation},
    {51, FieldKind::Angle, &Text::oblique_angle},
    {71, FieldKind::Integer, &Text::generation_flags},
}};

}  // namespace

EntityReadResult read_text_entity(SectionReader& sr, const EntityReadInput&) {
  Text e;
  // Alignment values out of range are stored as 0.
  auto ok = read_entity_fields(sr, e, kTextFields, [&](const DxfCodePair& p) -> Result<PairTaken> {
    switch (p.code) {
      case 72: e.horizontal_alignment = bounded(p.as_int16(), 0, 5); return PairTaken::Yes;
      case 73: e.vertical_alignment = bounded(p.as_int16(), 0, 3); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_entity(std::move(e));
}

// Builds the attribute by value, and read_attrib_entity puts it behind a shared pointer. A read
// error is returned before anything is built.
Result<entities::AttributeEntity> read_attribute_record(SectionReader& sr) {
  AttributeReading r;
  if (auto ok = r.read(sr, false); !ok) return Unexpected(ok.error());
  entities::AttributeEntity e;
  // Moves the whole shared base part at once. It has to come before the single assignments below,
  // since it would overwrite `multiline` set from the embedded text.
  static_cast<entities::AttributeText&>(e) = std::move(r.text);
  e.value = std::move(r.value);
  e.common = std::move(r.shared);
  r.at.apply_to(e.insertion_point);
  r.align.apply_to(e.alignment_point);
  r.normal.apply_to(e.normal);
  // An embedded text makes the attribute multi-line even when its group 71 type was 0.
  if (r.embedded) e.multiline = 1;
  // Counted from `e.value`, because `r.value` has already been moved from.
  e.line_count = line_count_of(e.value);
  return e;
}

EntityReadResult read_attrib_entity(SectionReader& sr, const EntityReadInput&) {
  auto e = read_attribute_record(sr);
  if (!e) return Unexpected(e.error());
  return document::EntityPtr(std::make_shared<entities::AttributeEntity>(std::move(*e)));
}

EntityReadResult read_attdef_entity(SectionReader& sr, const EntityReadInput&) {
  AttributeReading r;
  if (auto ok = r.read(sr, true); !ok) return Unexpected(ok.error());
  entities::AttributeDefinition e;
  static_cast<entities::AttributeText&>(e) = std::move(r.text);
  e.prompt = std::move(r.prompt);
  e.default_value = std::move(r.value);
  // A definition without a readable height gets 0 in place of the default in AttributeText; an
  // attribute keeps that default.
  if (!r.height_given) e.height = 0.0;
  e.common = std::move(r.shared);
  // Must follow the move of `shared`, which would otherwise replace the layer read from group 8.
  e.common.layer = std::move(r.layer);
  if (r.aci && !e.common.color.is_true_color()) e.common.color = *r.aci;
  r.at.apply_to(e.insertion_point);
  r.align.apply_to(e.alignment_point);
  r.normal.apply_to(e.normal);
  // Either sign is enough, a nonzero type or an embedded text. This replaces whatever the base
  // part brought along.
  e.multiline = (e.attribute_type != 0 || r.embedded) ? 1 : 0;
  e.line_count = line_count_of(e.default_value);
  return document::EntityPtr(std::make_shared<entities::AttributeDefinition>(std::move(e)));
}

}  // namespace drevanto::io::dxf::reader
