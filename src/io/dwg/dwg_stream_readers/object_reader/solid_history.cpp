/*
 * Decodes the bodies of solid-history records, choosing the layout by class name.
 * read_solid_history_data looks the name up in a table and hands over to the history reader or to
 * the node reader, which takes a common base and then the fields of its kind. Curve slots of
 * sweeps, lofts and revolves share one entity reader, and lists share a counted-list pattern. The
 * readers advance one merged stream, so fields must be taken in exactly the order written: a
 * dropped or swapped read shifts what follows. Stream errors stay in the reader while a partly
 * filled record is still returned.
 */
#include "io/dwg/dwg_stream_readers/object_reader/solid_history.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/dynamic_block.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/embedded_entity/embedded_entity.hpp"

namespace drevanto::io::dwg {

namespace {

namespace obj = objects;
using obj::SolidHistoryNodeKind;
using NodeKind = obj::SolidHistoryNodeKind;

// A row of the lookup table. The name is compared exactly, case included, so the caller has to
// pass it in upper case.
struct ShClassName {
  std::string_view name;
  NodeKind kind;
};

// Kind None stands for the history record itself.
constexpr std::array<ShClassName, 16> kShClassNames = {{
    {"ACSH_BOX_CLASS", NodeKind::Box},
    {"ACSH_CONE_CLASS", NodeKind::Cone},
    {"ACSH_BREP_CLASS", NodeKind::Brep},
    {"ACSH_LOFT_CLASS", NodeKind::Loft},
    {"ACSH_WEDGE_CLASS", NodeKind::Wedge},
    {"ACSH_TORUS_CLASS", NodeKind::Torus},
    {"ACSH_SWEEP_CLASS", NodeKind::Sweep},
    {"ACSH_SPHERE_CLASS", NodeKind::Sphere},
    {"ACSH_FILLET_CLASS", NodeKind::Fillet},
    {"ACSH_HISTORY_CLASS", NodeKind::None},
    {"ACSH_PYRAMID_CLASS", NodeKind::Pyramid},
    {"ACSH_BOOLEAN_CLASS", NodeKind::Boolean},
    {"ACSH_CHAMFER_CLASS", NodeKind::Chamfer},
    {"ACSH_REVOLVE_CLASS", NodeKind::Revolve},
    {"ACSH_CYLINDER_CLASS", NodeKind::Cylinder},
    {"ACSH_EXTRUSION_CLASS", NodeKind::Extrusion},
}};

obj::SolidHistoryRecord read_sh_history(DwgMergedReader& r) {
  using namespace fields;
  obj::SolidHistoryRecord h;
  h.number_90 = bl(r);
  h.number_91 = bl(r);
  // The local record is itself called h and hides the handle reader of that name, so this call
  // must stay qualified.
  h.handle_360 = fields::h(r);
  h.number_92 = bl(r);
  h.flag_280 = b(r);
  h.flag_281 = b(r);
  return h;
}

// Reads the part that comes before the fields of a node's own kind. The evaluation expression
// leads, so its length decides where the transform and everything after it begin.
obj::SolidHistoryNodeBase read_sh_node_base(DwgMergedReader& r) {
  using namespace fields;
  obj::SolidHistoryNodeBase base;
  base.expr = read_block_eval_expr(r);
  base.number_90 = bl(r);
  base.number_91 = bl(r);
  // The array's size sets how many doubles are taken, and they are kept in stream order with no
  // transposing.
  for (double& v : base.transform) v = bd(r);
  base.color = cmc(r);
  base.number_92 = bl(r);
  base.material = fields::h(r);
  return base;
}

// Fills just the values its kind stores, from index 0 up, and leaves the others at the type's
// defaults. A torus sets values[0] and values[1], a sphere values[0] alone, so the node's kind
// must be known to interpret the array.
obj::ShPrimitive read_sh_primitive(DwgMergedReader& r, NodeKind kind) {
  using namespace fields;
  obj::ShPrimitive p;
  p.number_90 = bl(r);
  p.number_91 = bl(r);
  switch (kind) {
    case NodeKind::Box:
    case NodeKind::Wedge:
      for (std::size_t i = 0; i < 3; ++i) p.values[i] = bd(r);
      break;
    case NodeKind::Sphere: p.values[0] = bd(r); break;
    case NodeKind::Cylinder:
    case NodeKind::Cone:
      // These two kinds fill the whole array; changing its size would change how many doubles
      // leave the stream.
      for (double& v : p.values) v = bd(r);
      break;
    case NodeKind::Pyramid:
      p.values[0] = bd(r);
      // This number lies between the first and second double, so the three doubles cannot be read
      // in one loop as for a box.
      p.number_92 = bl(r);
      p.values[1] = bd(r);
      p.values[2] = bd(r);
      break;
    case NodeKind::Torus:
      p.values[0] = bd(r);
      p.values[1] = bd(r);
      break;
    default: break;
  }
  return p;
}

// Reads a BL count and then that many BL values. list_count receives the least size of an item, so
// that an impossible count can be rejected before memory is reserved for it.
std::vector<std::int32_t> read_sh_longs(DwgMergedReader& r) {
  const std::int64_t n = fields::list_count(r, fields::bl(r), {.main = fields::least::kBL});
  std::vector<std::int32_t> out;
  reserve_list(r, out, n);
  // An error ends the loop early, so the list can be shorter than its stored count; the reader's
  // error slots tell, not the size.
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) out.push_back(fields::bl(r));
  return out;
}

std::vector<double> read_sh_doubles(DwgMergedReader& r) {
  const std::int64_t n = fields::list_count(r, fields::bl(r), {.main = fields::least::kBD});
  std::vector<double> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) out.push_back(fields::bd(r));
  return out;
}

// Narrows a signed 16-bit value by limiting it: -1 gives 0 and 300 gives 255, where a plain cast
// would give 255 and 44.
std::uint8_t clamp_to_byte(std::int16_t v) { return static_cast<std::uint8_t>(std::clamp<int>(v, 0, 255)); }

// Shared by sweeps and extrusions, whose stored layout is the same; the kind in the node is what
// tells them apart afterwards.
obj::ShSweepBase read_sh_sweep_base(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  using namespace fields;
  obj::ShSweepBase s;
  s.number_90 = bl(r);
  s.number_91 = bl(r);
  s.vector_10 = bd3(r);
  s.value_42 = bd(r);
  s.value_43 = bd(r);
  s.value_44 = bd(r);
  s.value_45 = bd(r);
  s.value_48 = bd(r);
  s.value_49 = bd(r);
  s.flag_290 = b(r);
  s.byte_70 = clamp_to_byte(bs(r));
  s.byte_71 = clamp_to_byte(bs(r));
  s.flag_292 = b(r);
  s.flag_293 = b(r);
  s.flag_294 = b(r);
  s.flag_295 = b(r);
  // The flag comes before the vector: read after it, a stored (0, 0, 0) and flag 0 (bits
  // 0 10 10 10) came out as (1, 1, 1), every release alike, with the matrices still aligned.
  s.flag_296 = b(r);
  s.vector_2 = bd3(r);
  for (double& v : s.matrix_46) v = bd(r);
  for (double& v : s.matrix_47) v = bd(r);
  // Two optional slots in a row, each opening with its own type value. An absent first one still
  // takes up its zero type, which keeps the second aligned.
  s.entity_92 = read_history_entity(r, family, release);
  s.entity_93 = read_history_entity(r, family, release);
  return s;
}

// Declared early because the list reader below calls it; the definition stands in the later
// unnamed namespace, which is the same one within a translation unit. It takes a type value
// already read, so callers can look at the type first.
std::optional<entities::EmbeddedEntity> read_history_entity_of(DwgMergedReader& r, std::int32_t t, DwgVersion family,
                                                              DxfVersion release);

// A modeler body whose flag said it has a payload.
entities::EmbeddedEntity read_history_acis_payload(DwgMergedReader& r, std::int32_t t) {
  // A payload that cannot be read becomes an empty body of type t, not an absent entity.
  std::optional<entities::AcisData> payload = read_acis_data_blocks(r, false, 0);
  return entities::EmbeddedEntity::of_acis(payload ? std::move(*payload) : entities::AcisData{}, t);
}

// Appends the entities that are present. Absent ones leave no gap: with stored types 0 and then 15
// with its flag set, n is 2 but one entry is added, so an index in the result is not the stored
// index.
void read_sh_entity_list(DwgMergedReader& r, DwgVersion family, DxfVersion release,
                         std::vector<entities::SharedEmbeddedEntity>& out) {
  // The shortest entity is its type alone, a BL of 0 (no entity).
  const std::int64_t n = fields::list_count(r, fields::bl(r), {.main = fields::least::kBL});
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
    const std::int32_t t = fields::bl(r);
    // A modeler body without a payload: the shared one of its type.
    if (t == 15 || t == 16) {
      // A set flag means there is no payload, the reverse of a "has data" flag. The meaning must
      // stay the same as in read_history_entity_of, which handles single slots.
      if (fields::b(r)) out.push_back(entities::SharedEmbeddedEntity::empty_acis(t));
      else out.push_back(read_history_acis_payload(r, t));
    } else if (auto e = read_history_entity_of(r, t, family, release)) {
      out.push_back(std::move(*e));
    }
  }
}

// Two counted entity lists come first, followed by one single slot; each list carries its own
// count.
obj::ShLoft read_sh_loft(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  using namespace fields;
  obj::ShLoft l;
  read_sh_entity_list(r, family, release, l.entities_92);
  read_sh_entity_list(r, family, release, l.entities_95);
  l.entity_98 = read_history_entity(r, family, release);
  l.value_41 = bd(r);
  l.value_42 = bd(r);
  l.value_43 = bd(r);
  l.value_44 = bd(r);
  for (bool& f : l.flags_290) f = b(r);
  l.closing_number = bl(r);
  return l;
}

obj::ShRevolve read_sh_revolve(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  using namespace fields;
  obj::ShRevolve v;
  v.number_90 = bl(r);
  v.number_91 = bl(r);
  v.point_10 = bd3(r);
  v.vector_11 = bd3(r);
  v.value_40 = bd(r);
  v.value_41 = bd(r);
  v.value_43 = bd(r);
  v.value_44 = bd(r);
  v.value_45 = bd(r);
  v.value_46 = bd(r);
  v.flag_290 = b(r);
  v.flag_291 = b(r);
  v.entity_92 = read_history_entity(r, family, release);
  return v;
}

// Reads the common base, then the fields of the given kind into the data variant. The kind comes
// from the class name, not from the stream, so a wrong one would misread every later field.
obj::SolidHistoryNode read_sh_node(DwgMergedReader& r, NodeKind kind, DwgVersion family, DxfVersion release) {
  using namespace fields;
  obj::SolidHistoryNode n;
  n.kind = kind;
  n.base = read_sh_node_base(r);
  switch (kind) {
    // The lookup sends None to the history reader instead, so this case just leaves the data at
    // its default.
    case NodeKind::None: break;
    case NodeKind::Box:
    case NodeKind::Wedge:
    case NodeKind::Sphere:
    case NodeKind::Cylinder:
    case NodeKind::Cone:
    case NodeKind::Pyramid:
    case NodeKind::Torus: n.data = read_sh_primitive(r, kind); break;
    case NodeKind::Boolean: {
      obj::ShBoolean o;
      o.number_90 = bl(r);
      o.number_91 = bl(r);
      o.byte_280 = rc(r);
      o.number_92 = bl(r);
      o.number_93 = bl(r);
      n.data = o;
      break;
    }
    case NodeKind::Brep:
      n.data = obj::ShBrep{acis_from_modeler_data(read_history_modeler_data(r, family, release))};
      break;
    case NodeKind::Fillet: {
      obj::ShFillet f;
      f.number_90 = bl(r);
      f.number_91 = bl(r);
      f.number_92 = bl(r);
      // Four separate lists, each with its own count; nothing here requires their lengths to
      // agree.
      f.numbers_94 = read_sh_longs(r);
      f.values_41 = read_sh_doubles(r);
      f.values_42 = read_sh_doubles(r);
      f.values_43 = read_sh_doubles(r);
      n.data = std::move(f);
      break;
    }
    case NodeKind::Chamfer: {
      obj::ShChamfer c;
      c.number_90 = bl(r);
      c.number_91 = bl(r);
      c.number_92 = bl(r);
      c.value_41 = bd(r);
      c.value_42 = bd(r);
      // The list sits before the last number, so that number's position depends on the list's
      // length.
      c.numbers_94 = read_sh_longs(r);
      c.number_95 = bl(r);
      n.data = std::move(c);
      break;
    }
    case NodeKind::Sweep:
    case NodeKind::Extrusion: n.data = read_sh_sweep_base(r, family, release); break;
    case NodeKind::Loft: n.data = read_sh_loft(r, family, release); break;
    case NodeKind::Revolve: n.data = read_sh_revolve(r, family, release); break;
  }
  return n;
}

}  // namespace

namespace {

// Handles the three forms of a slot: type 0 ends at once, 15 and 16 carry a flag and perhaps a
// modeler payload, and other types carry a bit count followed by that many bits.
std::optional<entities::EmbeddedEntity> read_history_entity_of(DwgMergedReader& r, std::int32_t t, DwgVersion family,
                                                              DxfVersion release) {
  using namespace fields;
  if (t == 0) return std::nullopt;
  if (t == 15 || t == 16) {
    if (b(r)) return entities::EmbeddedEntity::of_acis(entities::AcisData{}, t);
    return read_history_acis_payload(r, t);
  }
  const std::int64_t bits = array_count(r, bl(r));
  // A rejected count must not reach the embedded reader, so the slot is reported as absent and the
  // error stays set.
  if (r.any_error()) return std::nullopt;
  return read_embedded_entity(r, t, static_cast<std::uint64_t>(bits), family, release);
}

}  // namespace

std::optional<entities::EmbeddedEntity> read_history_entity(DwgMergedReader& r, DwgVersion family,
                                                           DxfVersion release) {
  return read_history_entity_of(r, fields::bl(r), family, release);
}

// Scans the table and returns on the first match. An unknown name falls through before any read,
// leaving the stream where it was.
std::optional<obj::DynamicBlockPayload> read_solid_history_data(DwgMergedReader& r, std::string_view class_name,
                                                                DwgVersion family, DxfVersion release) {
  for (const ShClassName& c : kShClassNames) {
    if (c.name != class_name) continue;
    if (c.kind == NodeKind::None)
      return obj::DynamicBlockPayload::of(obj::DynamicBlockKind::SolidHistory, read_sh_history(r));
    return obj::DynamicBlockPayload::of(obj::DynamicBlockKind::SolidHistoryNode,
                                        read_sh_node(r, c.kind, family, release));
  }
  return std::nullopt;
}

}  // namespace drevanto::io::dwg
