// The solid-history payloads (the ACSH_*_CLASS records) taken from a record's pair store: the
// history record, the node base every node shares and one reader per node kind. Nothing here
// fails; a missing or unreadable value keeps its default.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entities/acis/dxf_text.hpp"
#include "io/dwg/embedded_entity/embedded_entity.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_layers.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"
#include "objects/solid_history.hpp"

namespace drevanto::io::dxf::reader {

namespace {

namespace obj = objects;
using obj::SolidHistoryNodeKind;

// Multiplying by this turns degrees into radians: 180 becomes about 3.14159.
constexpr double kShDegToRad = 0.017453292519943295;

// One row ties a record name to the node kind and to the marker its own fields are looked up
// under. A new record name needs a row here and, for a new kind, a case in sh_node; the views
// point at string literals, so they never dangle.
struct ShRecordName {
  std::string_view name;
  SolidHistoryNodeKind kind;
  std::string_view marker;  // the subclass of the node's own fields
};

// Kind None stands for the history record itself.
constexpr ShRecordName kShRecordNames[] = {
    {"ACSH_HISTORY_CLASS", SolidHistoryNodeKind::None, "AcDbShHistory"},
    {"ACSH_BOX_CLASS", SolidHistoryNodeKind::Box, "AcDbShBox"},
    {"ACSH_WEDGE_CLASS", SolidHistoryNodeKind::Wedge, "AcDbShWedge"},
    {"ACSH_SPHERE_CLASS", SolidHistoryNodeKind::Sphere, "AcDbShSphere"},
    {"ACSH_CYLINDER_CLASS", SolidHistoryNodeKind::Cylinder, "AcDbShCylinder"},
    {"ACSH_CONE_CLASS", SolidHistoryNodeKind::Cone, "AcDbShCone"},
    {"ACSH_PYRAMID_CLASS", SolidHistoryNodeKind::Pyramid, "AcDbShPyramid"},
    {"ACSH_TORUS_CLASS", SolidHistoryNodeKind::Torus, "AcDbShTorus"},
    {"ACSH_BOOLEAN_CLASS", SolidHistoryNodeKind::Boolean, "AcDbShBoolean"},
    {"ACSH_BREP_CLASS", SolidHistoryNodeKind::Brep, "AcDbShBrep"},
    {"ACSH_FILLET_CLASS", SolidHistoryNodeKind::Fillet, "AcDbShFillet"},
    {"ACSH_CHAMFER_CLASS", SolidHistoryNodeKind::Chamfer, "AcDbShChamfer"},
    {"ACSH_SWEEP_CLASS", SolidHistoryNodeKind::Sweep, "AcDbShSweepBase"},
    {"ACSH_EXTRUSION_CLASS", SolidHistoryNodeKind::Extrusion, "AcDbShSweepBase"},
    {"ACSH_LOFT_CLASS", SolidHistoryNodeKind::Loft, "AcDbShLoft"},
    {"ACSH_REVOLVE_CLASS", SolidHistoryNodeKind::Revolve, "AcDbShRevolve"},
};

// The shared node fields are looked up under this marker, the kind's own fields under the marker
// of its row. Both layers use codes such as 90 and 91, so reading with the wrong marker would mix
// up two different numbers.
constexpr std::string_view kShNodeMarker = "AcDbShHistoryNode";

// The low 16 bits as a signed number, clamped to a byte.
std::uint8_t sh_clamped_byte(std::int32_t v) {
  // The cast to int16 comes before the clamp, so the sign is taken from bit 15: 65535 becomes -1
  // and then 0, 300 becomes 255, and 65546 loses its high bits and becomes 10.
  return static_cast<std::uint8_t>(std::clamp<int>(static_cast<std::int16_t>(v & 0xFFFF), 0, 255));
}

// The k-th value of a matrix written column by column lands in row k mod 4, column k div 4.
constexpr std::size_t sh_matrix_slot(std::size_t k) { return (k % 4) * 4 + k / 4; }

// Reads a matrix written as one code repeated up to 16 times. Value 3 goes to slot 12 and value 12
// to slot 3, so the result is stored row by row. Slots without a value stay 0, values past the
// sixteenth are ignored, and an unreadable value becomes 0 but still uses up its position, so
// later values do not shift.
std::array<double, 16> sh_matrix_of_values(const SubclassPairLists& p, std::string_view marker, std::int32_t code) {
  std::array<double, 16> m{};
  const auto values = p.values(marker, code);
  for (std::size_t k = 0; k < 16 && k < values.size(); ++k) m[sh_matrix_slot(k)] = pair_text_f64(values[k]).value_or(0.0);
  return m;
}

// Pairs of hexadecimal digits from the trimmed text; a pair holding another character is skipped.
void sh_append_hex(std::vector<std::uint8_t>& out, std::string_view text) {
  const std::string_view t = trim_unicode(text);
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Pairs are counted from the start of each call, so a digit left over at the end is dropped and
  // not joined to the next chunk: "0A1" adds only 0A. A bad pair does not move the ones after it:
  // "0G1F" adds only 1F.
  for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
    const int hi = digit(t[i]), lo = digit(t[i + 1]);
    if (hi >= 0 && lo >= 0) out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
}

// The release the embedded bits are laid out in: the drawing's, an unknown one read as the newest.
struct ShBitsRelease {
  io::dwg::DwgVersion family = io::dwg::DwgVersion::AC24;
  DxfVersion release = DxfVersion::Unknown;

  static ShBitsRelease of(std::uint8_t dxf_version) {
    ShBitsRelease r;
    r.release = static_cast<DxfVersion>(dxf_version);
    // When the release maps to no family, the family keeps its AC24 default, while the release
    // field still holds the number as it was passed in.
    if (auto f = io::dwg::from_dxf_version(r.release)) r.family = *f;
    return r;
  }
};

// The entity a type code, a bit count and bytes stand for: none for type 0, no bits, or fewer
// bytes than the bits need; bytes past the bits are dropped.
std::optional<entities::EmbeddedEntity> sh_embedded_entity(std::int32_t type, std::uint64_t bits,
                                                           std::vector<std::uint8_t> bytes, const ShBitsRelease& v) {
  // The byte vector is moved on to the decoder, so a caller must not use its own copy again after
  // handing it over with std::move.
  return io::dwg::decode_embedded_entity(type, bits, std::move(bytes), v.family, v.release);
}

// SAT text as DXF carries it (1 and 3 groups already joined into lines): decoded, terminator dropped.
entities::AcisData sh_acis_of_text(std::string_view text, bool encoded) {
  entities::AcisData a;
  // Decoding runs first because the terminator has to be found in plain text; stripping encoded
  // text would look for it in the wrong characters.
  a.sat_text = entities::AcisData::strip_sat_terminator(encoded ? entities::acis::decode_dxf_acis_text(text)
                                                                : std::string(text));
  return a;
}

obj::SolidHistoryNodeBase sh_node_base(const SubclassPairLists& p) {
  obj::SolidHistoryNodeBase b;
  const std::string_view m = kShNodeMarker;
  // A 41 shows which of two layouts the record uses: sixteen different codes with one value each,
  // or code 40 repeated sixteen times. The test must come first, since 40 occurs in both.
  if (p.has(m, 41)) {
    // Codes 40 to 55; the last six are written in degrees.
    for (std::int32_t k = 0; k < 16; ++k) {
      // The index k picks both the code and the slot. For k = 12 the code is 52 and the slot is 3,
      // and a written 57.29578 is stored as about 1.0; for k = 5 the code is 45, the slot is 5 and
      // the value is stored unchanged.
      const double v = p.last_f64(m, 40 + k);
      b.transform[sh_matrix_slot(static_cast<std::size_t>(k))] = k >= 10 ? v * kShDegToRad : v;
    }
  } else {
    b.transform = sh_matrix_of_values(p, m, 40);
  }
  // A true colour wins over the colour number in 62, which is read only when no 420 is present.
  // The test also ensures that values.back() has an element to return.
  if (p.has(m, 420)) {
    const auto values = p.values(m, 420);
    b.color = Color::from_true_color_value(static_cast<std::uint32_t>(pair_text_i32(values.back()).value_or(0)));
  } else {
    b.color = Color::from_index(static_cast<std::int16_t>(p.last_i32(m, 62) & 0xFFFF));
  }
  // The expression layer is read from the same pair store by its own function, so its fields do
  // not depend on the node marker used around it.
  b.expr = read_eval_expr_layer(p);
  b.number_90 = p.last_i32(m, 90);
  b.number_91 = p.last_i32(m, 91);
  b.number_92 = p.last_i32(m, 92);
  b.material = p.last_handle(m, 347);
  return b;
}

// The history record is not a node: it has neither the node base nor a kind, and all its values
// are found under the one marker.
obj::SolidHistoryRecord sh_history(const SubclassPairLists& p) {
  constexpr std::string_view m = "AcDbShHistory";
  obj::SolidHistoryRecord h;
  h.number_90 = p.last_i32(m, 90);
  h.number_91 = p.last_i32(m, 91);
  h.handle_360 = p.last_handle(m, 360);
  h.number_92 = p.last_i32(m, 92);
  h.flag_280 = last_flag(p, m, 280);
  h.flag_281 = last_flag(p, m, 281);
  return h;
}

obj::ShPrimitive sh_primitive(const SubclassPairLists& p, SolidHistoryNodeKind kind, std::string_view m) {
  // A cone keeps its values under the cylinder's marker unless its own holds them.
  if (kind == SolidHistoryNodeKind::Cone && !p.has(m, 40)) m = "AcDbShCylinder";
  obj::ShPrimitive s;
  s.number_90 = p.last_i32(m, 90);
  s.number_91 = p.last_i32(m, 91);
  // The kind decides how many consecutive codes from 40 upward are read. A torus has 2, so 40 and
  // 41 fill the first two values; a cone has 4 and reads 40 to 43. The remaining values keep what
  // the struct starts with, and raising a count requires that the values array has room for it.
  std::size_t reals = 0;
  switch (kind) {
    case SolidHistoryNodeKind::Box:
    case SolidHistoryNodeKind::Wedge: reals = 3; break;
    case SolidHistoryNodeKind::Sphere: reals = 1; break;
    case SolidHistoryNodeKind::Cylinder:
    case SolidHistoryNodeKind::Cone: reals = 4; break;
    case SolidHistoryNodeKind::Pyramid:
      reals = 3;
      s.number_92 = p.last_i32(m, 92);
      break;
    case SolidHistoryNodeKind::Torus: reals = 2; break;
    default: break;
  }
  for (std::size_t i = 0; i < reals; ++i) s.values[i] = p.last_f64(m, 40 + static_cast<std::int32_t>(i));
  return s;
}

// Unreadable items are left out, so the list can be shorter than the number of pairs and later
// items move up: "1.5", "x", "2" gives 1.5 and 2. The matrix reader differs, as it has to keep
// positions.
std::vector<double> sh_f64_list(const SubclassPairLists& p, std::string_view m, std::int32_t code) {
  std::vector<double> out;
  for (const std::string_view v : p.values(m, code))
    if (const auto n = pair_text_f64(v)) out.push_back(*n);
  return out;
}

obj::ShBrep sh_brep(const SubclassPairLists& p) {
  // The geometry may stand under either marker. The modeler marker is preferred when it has any
  // entries, and the same choice then applies to the text and to the 70 that tells whether it is
  // encoded.
  const std::string_view m = p.entries("AcDbModelerGeometry").empty() ? "AcDbShBrep" : "AcDbModelerGeometry";
  std::string text;
  for (const SubclassPairLists::Entry& e : p.entries(m)) {
    if (e.code != 1 && e.code != 3) continue;
    // A 3 continues the line before it, so the newline added after that line is taken off again.
    // The pairs 1 "ab", 3 "cd", 1 "ef" give "abcd", a newline, "ef" and a newline. The entries
    // must therefore be walked in file order.
    if (e.code == 3 && !text.empty() && text.back() == '\n') text.pop_back();
    text += p.text(e);
    text.push_back('\n');
  }
  return obj::ShBrep{sh_acis_of_text(text, (p.last_i32(m, 70) & 0xFFFF) == 1)};
}

// One embedded entity being gathered from its block of pairs.
struct ShEntitySlot {
  std::int32_t type = 0;
  std::uint64_t bits = 0;
  std::vector<std::uint8_t> bytes;
  std::string text;
};

// Chooses between text and bits by the type code. For 15 and 16 the bits and bytes are ignored,
// and without text there is no entity. For other types the bytes are moved out of the slot, so
// each slot can be turned into an entity only once.
std::optional<entities::EmbeddedEntity> sh_slot_entity(ShEntitySlot& s, const ShBitsRelease& v) {
  if (s.type == 15 || s.type == 16) {
    // A modeler curve carries SAT text; it is always encoded.
    if (s.text.empty()) return std::nullopt;
    return entities::EmbeddedEntity::of_acis(sh_acis_of_text(s.text, true), s.type);
  }
  return sh_embedded_entity(s.type, s.bits, std::move(s.bytes), v);
}

// Combines two ways of reading. The embedded entities need a walk in file order, because the
// meaning of 90, 310, 1 and 3 depends on the block last opened by 92 or 93; the other fields are
// looked up by code, wherever they stand.
obj::ShSweepBase sh_sweep_base(const SubclassPairLists& p, const ShBitsRelease& v) {
  constexpr std::string_view m = "AcDbShSweepBase";
  obj::ShSweepBase b;
  b.matrix_46 = sh_matrix_of_values(p, m, 46);
  b.matrix_47 = sh_matrix_of_values(p, m, 47);
  std::array<ShEntitySlot, 2> slots;
  std::size_t current = 0;
  bool in_block = false, seen_290 = false;
  std::int32_t byte_70 = 0;
  for (const SubclassPairLists::Entry& e : p.entries(m)) {
    const std::string_view v = p.text(e);
    switch (e.code) {
      case 92:
      case 93:
        // A 92 selects slot 0 and a 93 slot 1, and the selection holds until the next of these
        // codes. In the sequence 90, 92, 90, 310, 93, 90 the first 90 is the node's number, the
        // second the bit count of slot 0 and the third that of slot 1.
        current = e.code == 92 ? 0 : 1;
        slots[current].type = pair_text_i32(v).value_or(0);
        in_block = true;
        break;
      case 90:
        // Once a block opened, every 90 is a bit count: the node's own 90 stands before them.
        if (in_block) slots[current].bits = pair_text_count(v).value_or(0);
        else b.number_90 = pair_text_i32(v).value_or(0);
        break;
      case 310:
        if (in_block) sh_append_hex(slots[current].bytes, v);
        break;
      case 1:
      case 3:
        if (!in_block) break;
        // Here the newline goes before each later 1 and not after every line, so a 3 can simply be
        // appended and the text ends without a newline.
        if (e.code == 1 && !slots[current].text.empty()) slots[current].text.push_back('\n');
        slots[current].text += v;
        break;
      case 290: seen_290 = true; break;
      case 70:
        // Only a 70 that follows a 290 counts, and the last such one wins; an earlier 70 is passed
        // over. That is why this value cannot be taken by a plain lookup like the byte in 71.
        if (seen_290) byte_70 = pair_text_i32(v).value_or(0);
        break;
      default: break;
    }
  }
  b.entity_92 = sh_slot_entity(slots[0], v);
  b.entity_93 = sh_slot_entity(slots[1], v);
  b.number_91 = p.last_i32(m, 91);
  b.vector_10 = p.last_point3(m, 10);
  b.value_42 = p.last_f64(m, 42);
  b.value_43 = p.last_f64(m, 43);
  b.value_44 = p.last_f64(m, 44);
  b.value_45 = p.last_f64(m, 45);
  b.value_48 = p.last_f64(m, 48);
  b.value_49 = p.last_f64(m, 49);
  b.flag_290 = last_flag(p, m, 290);
  b.flag_292 = last_flag(p, m, 292);
  b.flag_293 = last_flag(p, m, 293);
  b.flag_294 = last_flag(p, m, 294);
  b.flag_295 = last_flag(p, m, 295);
  b.flag_296 = last_flag(p, m, 296);
  b.byte_70 = static_cast<std::uint8_t>(std::clamp<std::int32_t>(byte_70, 0, 255));
  b.byte_71 = sh_clamped_byte(p.last_i32(m, 71));
  b.vector_2 = p.last_point3(m, 11);
  return b;
}

// The entities come as runs of pairs, so they are first gathered in file order and decoded
// afterwards, when each has its type, bit count and all its byte chunks.
obj::ShLoft sh_loft(const SubclassPairLists& p, const ShBitsRelease& v) {
  constexpr std::string_view m = "AcDbShLoft";
  struct RawEntity {
    std::int32_t group;
    ShEntitySlot slot;
  };
  std::vector<RawEntity> raw;
  for (const SubclassPairLists::Entry& e : p.entries(m)) {
    const std::string_view v = p.text(e);
    switch (e.code) {
      case 93:
      case 96:
      // A 93, 96 or 98 opens a new entity, and the bit counts and 310 chunks that follow belong to
      // the newest one. Those that come before any opening code have no owner and are dropped.
      case 98: raw.push_back({e.code, {pair_text_i32(v).value_or(0), 0, {}, {}}}); break;
      case 94:
      case 97:
      case 99:
        if (!raw.empty()) raw.back().slot.bits = pair_text_count(v).value_or(0);
        break;
      case 310:
        if (!raw.empty()) sh_append_hex(raw.back().slot.bytes, v);
        break;
      default: break;
    }
  }
  obj::ShLoft l;
  for (RawEntity& r : raw) {
    auto e = sh_embedded_entity(r.slot.type, r.slot.bits, std::move(r.slot.bytes), v);
    // Group 98 holds a single entity, so the last one replaces those before it, even when it could
    // not be decoded. The other groups are lists: 93 fills entities_92, 96 fills entities_95, and
    // entities that could not be decoded are left out.
    if (r.group == 98) l.entity_98 = std::move(e);
    else if (e) (r.group == 93 ? l.entities_92 : l.entities_95).push_back(std::move(*e));
  }
  // The presence of 41 stands for the whole options block. If it is missing, a 70 or a flag found
  // on its own is not read either.
  if (p.has(m, 41)) {
    l.closing_number = p.last_i32(m, 70);
    l.value_41 = p.last_f64(m, 41);
    l.value_42 = p.last_f64(m, 42);
    l.value_43 = p.last_f64(m, 43);
    l.value_44 = p.last_f64(m, 44);
    for (std::size_t i = 0; i < l.flags_290.size(); ++i) l.flags_290[i] = last_flag(p, m, 290 + static_cast<std::int32_t>(i));
  } else {
    // Without its options the loft takes the defaults of a new one.
    l.value_41 = l.value_42 = 1.5707963267948966;
    l.flags_290 = {false, true, true, true, false, true, false, true};
  }
  return l;
}

obj::ShRevolve sh_revolve(const SubclassPairLists& p, const ShBitsRelease& rel) {
  constexpr std::string_view m = "AcDbShRevolve";
  obj::ShRevolve v;
  // Two different values share code 90: the first is the node's number, the second the entity's
  // bit count. Looking up the last 90 would give the bit count for both. With only one 90 the bit
  // count is 0 and no entity results.
  const auto nineties = p.values(m, 90);
  v.number_90 = nineties.empty() ? 0 : pair_text_i32(nineties[0]).value_or(0);
  const std::uint64_t bits = nineties.size() >= 2 ? pair_text_count(nineties[1]).value_or(0) : 0;
  std::vector<std::uint8_t> bytes;
  // There is just one embedded entity here, so all 310 chunks are joined in file order without
  // tracking blocks.
  for (const std::string_view chunk : p.values(m, 310)) sh_append_hex(bytes, chunk);
  v.entity_92 = sh_embedded_entity(p.last_i32(m, 92), bits, std::move(bytes), rel);
  v.number_91 = p.last_i32(m, 91);
  v.point_10 = p.last_point3(m, 10);
  v.vector_11 = p.last_point3(m, 11);
  v.value_40 = p.last_f64(m, 40);
  v.value_41 = p.last_f64(m, 41);
  v.value_43 = p.last_f64(m, 43);
  v.value_44 = p.last_f64(m, 44);
  v.value_45 = p.last_f64(m, 45);
  v.value_46 = p.last_f64(m, 46);
  v.flag_290 = last_flag(p, m, 290);
  v.flag_291 = last_flag(p, m, 291);
  return v;
}

// Fills the shared base first and then the data for the row's kind. The release is needed only by
// the kinds that hold embedded entities, which are the sweep, extrusion, loft and revolve.
obj::SolidHistoryNode sh_node(const SubclassPairLists& p, const ShRecordName& row, const ShBitsRelease& v) {
  obj::SolidHistoryNode n;
  n.kind = row.kind;
  n.base = sh_node_base(p);
  const std::string_view m = row.marker;
  switch (row.kind) {
    // The history record's row has this kind, but read_solid_history_payload sends it to
    // sh_history, so the case only completes the switch.
    case SolidHistoryNodeKind::None: break;
    case SolidHistoryNodeKind::Box:
    case SolidHistoryNodeKind::Wedge:
    case SolidHistoryNodeKind::Sphere:
    case SolidHistoryNodeKind::Cylinder:
    case SolidHistoryNodeKind::Cone:
    case SolidHistoryNodeKind::Pyramid:
    case SolidHistoryNodeKind::Torus: n.data = sh_primitive(p, row.kind, m); break;
    case SolidHistoryNodeKind::Boolean: {
      obj::ShBoolean b;
      b.number_90 = p.last_i32(m, 90);
      b.number_91 = p.last_i32(m, 91);
      b.byte_280 = sh_clamped_byte(p.last_i32(m, 280));
      b.number_92 = p.last_i32(m, 92);
      b.number_93 = p.last_i32(m, 93);
      n.data = b;
      break;
    }
    // The brep's own 90 and 91 repeat the node's; the model keeps them once.
    case SolidHistoryNodeKind::Brep: n.data = sh_brep(p); break;
    case SolidHistoryNodeKind::Fillet: {
      obj::ShFillet f;
      f.number_90 = p.last_i32(m, 90);
      f.number_91 = p.last_i32(m, 91);
      f.number_92 = p.last_i32(m, 92);
      f.numbers_94 = readable_i32_values(p, m, 94);
      f.values_41 = sh_f64_list(p, m, 41);
      f.values_42 = sh_f64_list(p, m, 42);
      f.values_43 = sh_f64_list(p, m, 43);
      n.data = std::move(f);
      break;
    }
    case SolidHistoryNodeKind::Chamfer: {
      obj::ShChamfer c;
      c.number_90 = p.last_i32(m, 90);
      c.number_91 = p.last_i32(m, 91);
      c.number_92 = p.last_i32(m, 92);
      c.value_41 = p.last_f64(m, 41);
      c.value_42 = p.last_f64(m, 42);
      c.numbers_94 = readable_i32_values(p, m, 94);
      c.number_95 = p.last_i32(m, 95);
      n.data = std::move(c);
      break;
    }
    case SolidHistoryNodeKind::Sweep:
    case SolidHistoryNodeKind::Extrusion: n.data = sh_sweep_base(p, v); break;
    // The loft's own 90 and 91 repeat the node's, as for the brep.
    case SolidHistoryNodeKind::Loft: n.data = sh_loft(p, v); break;
    case SolidHistoryNodeKind::Revolve: n.data = sh_revolve(p, v); break;
  }
  return n;
}

}  // namespace

void read_solid_history_payload(const SubclassPairLists& pairs, std::string_view record_name, std::uint8_t dxf_version,
                                objects::DynamicBlockData& out) {
  for (const ShRecordName& row : kShRecordNames) {
    if (row.name != record_name) continue;
    if (row.kind == SolidHistoryNodeKind::None)
      out.data = obj::DynamicBlockPayload::of(obj::DynamicBlockKind::SolidHistory, sh_history(pairs));
    else
      out.data = obj::DynamicBlockPayload::of(obj::DynamicBlockKind::SolidHistoryNode, sh_node(pairs, row, ShBitsRelease::of(dxf_version)));
    return;
  }
}

}  // namespace drevanto::io::dxf::reader
