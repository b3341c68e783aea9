/*
 * Decodes the associative objects of a DWG drawing (dependencies, actions, networks, parameters,
 * constraint groups, dimension associations) into plain data structures. read_associative_data
 * turns a class name into its canonical form, finds the row for it in kBodies, and lets the row's
 * Body value pick the reader; the row's kind tells apart classes that share one. Larger bodies are
 * built from smaller ones: networks, constraint groups and variables open with read_assoc_action,
 * while surface, array and centre-mark bodies embed read_param_based_body. One DwgMergedReader is
 * passed through and moves on with each read, so the order of the statements is the layout of the
 * record. List counts taken from the record go through list_count or main_list before a loop uses
 * them.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/associative.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "tables/table_key.hpp"

namespace drevanto::io::dwg {

using namespace fields;
namespace obj = objects;

namespace {

// AC1027 itself takes the newer layout and AC1024 the older one. The test relies on DxfVersion
// being ordered by release.
bool r2013_plus(DxfVersion v) { return v >= DxfVersion::AC1027; }

// A B only when a main bit remains; false and nothing consumed otherwise.
bool b_if_left(DwgMergedReader& r) { return r.main_remaining_bits() >= 1 ? b(r) : false; }

// For items whose required fields all lie in the main data: no least size is claimed for text or
// handles, so optional handles of an item do not enter the check.
std::int64_t main_list(DwgMergedReader& r, std::int64_t count, std::int64_t least_main) {
  return list_count(r, count, ItemBits{least_main, 0, 0});
}

// The caller reads the count first, since it lies in the main data while the items are weighed in
// handle bits only.
std::vector<Handle> handle_list(DwgMergedReader& r, std::int64_t count) {
  const std::int64_t n = list_count(r, count, ItemBits{0, 0, least::kH});
  std::vector<Handle> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n; ++i) out.push_back(h(r));
  return out;
}

// A flag, then a handle: the pair form of dependency and network entries.
std::vector<obj::AssocActionDependency> flagged_handles(DwgMergedReader& r) {
  // Each entry takes one flag from the main data and one handle, so the count is checked against
  // both.
  const std::int64_t n = list_count(r, bl(r), ItemBits{least::kB, 0, least::kH});
  std::vector<obj::AssocActionDependency> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n; ++i) {
    obj::AssocActionDependency d;
    d.owned = b(r);
    d.dependency_handle = h(r);
    out.push_back(d);
  }
  return out;
}

// Parameters and their variables are reserved whole: the count is one the record holds at the
// least size, an element costs a few tens of times that, and growing by doubling would hold up to
// three times the list at its last step.
std::vector<obj::AssocValueParam> read_value_params(DwgMergedReader& r, std::int64_t count) {
  // The least parameter has three longs (head, kind and the count of variables), one text for the
  // name and one closing handle. Variables are left out of the sum because a parameter may have
  // none.
  const std::int64_t n = list_count(r, count, ItemBits{3 * least::kBL, least::kT, least::kH});
  std::vector<obj::AssocValueParam> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    obj::AssocValueParam p;
    p.param_head = ubl(r);
    p.param_name = t(r);
    p.param_kind = ubl(r);
    // The smallest variable is a value with code 0, which is just its short, plus the variable's
    // handle; that is the size used here.
    const std::int64_t m = list_count(r, bl(r), ItemBits{least::kBS, 0, least::kH});
    p.variables.reserve(static_cast<std::size_t>(m));
    for (std::int64_t k = 0; k < m; ++k) {
      obj::AssocValueParamVariable v;
      v.value = read_assoc_value(r);
      v.variable_handle = h(r);
      p.variables.push_back(std::move(v));
    }
    // This handle is stored behind the handles of all the variables. Reading it before the loop
    // would give each variable its neighbour's handle.
    p.param_handle = h(r);
    out.push_back(std::move(p));
  }
  return out;
}

// Both ends belong to the range: in(c, 1, 9) accepts 1 and 9.
bool in(std::int16_t c, int lo, int hi) { return c >= lo && c <= hi; }

// --- dependencies ---------------------------------------------------------------------------------------

obj::AssocDependencyData read_assoc_dependency(DwgMergedReader& r) {
  obj::AssocDependencyData d;
  d.version = static_cast<std::uint16_t>(bs(r));
  d.status = ubl(r);
  // The size of the array in AssocDependencyData decides how many bits are taken, so changing that
  // size changes the layout that is read.
  for (bool& f : d.dependency_flags) f = b(r);
  d.order = ubl(r);
  d.soft_handle_1 = h(r);
  // The name exists only behind a set flag; with the flag clear no text is consumed and
  // dependency_name stays as constructed.
  if (b(r)) d.dependency_name = t(r);
  d.soft_handle_2 = h(r);
  d.soft_handle_3 = h(r);
  d.body_owner_handle = h(r);
  d.trailing_long = ubl(r);
  return d;
}

// A BL run to the end of the main data, bounded by the data itself and by `cap` values.
std::vector<std::uint32_t> longs_to_main_end(DwgMergedReader& r, std::size_t cap) {
  // A BL needs at least its two-bit prefix, so the run ends when fewer than two bits are left, and
  // a single leftover bit stays unread for a flag the caller takes next. The error test comes
  // before each read, so a failed read adds at most one value.
  std::vector<std::uint32_t> out;
  while (out.size() < cap && !r.any_error() && r.main_remaining_bits() >= 2) out.push_back(ubl(r));
  return out;
}

// --- action parameters ---------------------------------------------------------------------------------

obj::AssocActionParamData read_action_param_head(DwgMergedReader& r, DxfVersion v) {
  // Common start of the action parameters, also used by the single-dependency and compound forms.
  // Releases from AC1027 on store one more long between version and name; skipping it there would
  // shift each main value that follows.
  obj::AssocActionParamData p;
  p.version = static_cast<std::uint16_t>(bs(r));
  if (r2013_plus(v)) p.param_long = ubl(r);
  p.param_name = t(r);
  return p;
}

// Callers read the fields of their own parameter class directly behind this part, so
// param_tail_long has to be consumed even by a caller that has no use for it.
obj::AssocSingleDependencyParamData read_single_dependency_param(DwgMergedReader& r, DxfVersion v) {
  obj::AssocSingleDependencyParamData p;
  p.head = read_action_param_head(r, v);
  p.param_index = ubl(r);
  p.param_dependency_handle = h(r);
  p.param_tail_long = ubl(r);
  return p;
}

// --- arrays ------------------------------------------------------------------------------------------------

std::array<double, 16> read_transform(DwgMergedReader& r) {
  // The sixteen values are kept in stored order; nothing is transposed here.
  std::array<double, 16> m{};
  for (double& x : m) x = bd(r);
  return m;
}

// Least main size of the longs that open an array item. Each array reader adds the smallest
// position part its own layout allows: sixteen doubles in read_array_parameters, one point in
// read_array_action_body.
constexpr std::int64_t kItemLeastMain = 5 * least::kBL;

obj::AssocArrayParametersData read_array_parameters(DwgMergedReader& r) {
  obj::AssocArrayParametersData d;
  d.params_long = ubl(r);
  // The name stands between the count and the items, so the raw count is held here and checked
  // only once the name has been read.
  const std::int64_t count = bl(r);
  d.params_name = t(r);
  const std::int64_t n = main_list(r, count, kItemLeastMain + 16 * least::kBD);
  reserve_list(r, d.items, n);
  for (std::int64_t i = 0; i < n; ++i) {
    obj::AssocArrayItem item;
    for (auto& v : item.item_values) v = ubl(r);
    item.transform = read_transform(r);
    // The flags are asked for after the item's longs have been read, and each bit adds an optional
    // part. Flags of 18 (16 + 2) bring both a second transform and an extra handle; flags of 1
    // bring neither.
    if (item.item_flags() & 2) item.relative_transform = read_transform(r);
    if (item.item_flags() & 16) item.extra_handle = h(r);
    d.items.push_back(item);
  }
  for (auto& v : d.params_tail) v = ubl(r);
  return d;
}

obj::AssocArrayBodyData read_array_action_body(DwgMergedReader& r, DxfVersion v) {
  obj::AssocArrayBodyData d;
  d.body_head = ubl(r);
  d.param_body = read_param_based_body(r, v);
  d.array_body_long = ubl(r);
  d.body_text = t(r);
  d.body_count_long = ubl(r);
  const std::int64_t count = bl(r);
  d.items_text = t(r);
  // The least item uses the point form, the smaller of the two position forms below, and one
  // handle, because here item_handle is stored for each item and not just on a flag.
  const std::int64_t n = list_count(r, count, ItemBits{kItemLeastMain + least::kBD3, 0, least::kH});
  reserve_list(r, d.items, n);
  for (std::int64_t i = 0; i < n; ++i) {
    obj::AssocArrayItem item;
    for (auto& x : item.item_values) x = ubl(r);
    // Bit 4 chooses between a full transform and a bare offset. Flags of 5 give a transform and
    // nothing optional; flags of 2 give an offset followed by a relative transform. offset_only
    // records which form was stored, so a reader of the item need not test the bit again.
    if (item.item_flags() & 4) {
      item.transform = read_transform(r);
    } else {
      const Vector3 p = bd3(r);
      item.offset = {p.x, p.y, p.z};
      item.offset_only = true;
    }
    if (item.item_flags() & 2) item.relative_transform = read_transform(r);
    // item_handle comes before the optional extra handle; swapping the two reads would exchange
    // them whenever bit 16 is set.
    item.item_handle = h(r);
    if (item.item_flags() & 16) item.extra_handle = h(r);
    d.items.push_back(item);
  }
  d.array_transform = read_transform(r);
  return d;
}

// --- action bodies -------------------------------------------------------------------------------------------

obj::SurfaceBodyData read_surface_body(DwgMergedReader& r, std::uint8_t kind, DxfVersion v) {
  // All kinds share the fields up to surface_long_3; what follows depends on the kind number from
  // kBodies. The numbers therefore select a layout, and renumbering a row there changes what is
  // read here.
  obj::SurfaceBodyData s;
  s.surface_kind = kind;
  s.surface_head = ubl(r);
  s.param_body = read_param_based_body(r, v);
  s.surface_long_1 = ubl(r);
  s.surface_handle = h(r);
  s.surface_flag_1 = b(r);
  s.surface_long_2 = ubl(r);
  s.surface_flag_2 = b(r);
  s.surface_short = bs(r);
  s.surface_long_3 = ubl(r);
  // These four kinds end here. The others hold at least one more long.
  if (kind == 4 || kind == 9 || kind == 12 || kind == 13) return s;
  s.surface_long_4 = ubl(r);
  switch (kind) {
    case 1: s.extend_byte = rc(r); break;
    case 5: s.surface_bits[0] = b(r); break;
    case 7:
      s.surface_bits[0] = b(r);
      s.surface_bits[1] = b(r);
      s.surface_real = bd(r);
      break;
    case 8:
      // The five bits of kind 8 are not stored together: three, then a short, then two more, then
      // another short. They still fill surface_bits 0 to 4 in order.
      for (int i = 0; i < 3; ++i) s.surface_bits[static_cast<std::size_t>(i)] = b(r);
      s.surface_short_2 = bs(r);
      s.surface_bits[3] = b(r);
      s.surface_bits[4] = b(r);
      s.surface_short_3 = bs(r);
      break;
    case 10:
      s.surface_short_2 = bs(r);
      // These are raw doubles of 64 bits each, not the bit-coded form that bd reads.
      for (double& x : s.fillet_points) x = rd(r);
      break;
    // Kinds 0, 2, 3, 6 and 11 come here: surface_long_4 was their last value.
    default: break;
  }
  return s;
}

obj::AnnotationBodyData read_annotation_action_body(DwgMergedReader& r, DwgVersion, DxfVersion dxf,
                                                    std::uint8_t kind) {
  obj::AnnotationBodyData a;
  a.annotation_kind = kind;
  // Kind 0 shares no field with the other kinds, so it returns before the release test and the
  // common annotation part.
  if (kind == 0) {
    a.restore_long_1 = ubl(r);
    a.restore_long_2 = ubl(r);
    a.restore_handle = h(r);
    return a;
  }
  // Before release 2013 the body's version and its parameter-based part come first; every
  // release then holds the annotation part's version and its dependency.
  if (!r2013_plus(dxf)) {
    a.annotation_long = ubl(r);
    a.annotation_body = read_param_based_body(r, dxf);
  }
  a.annotation_short = bs(r);
  a.annotation_handle = h(r);
  // Kinds 3 and 5 store this value as a short, kinds 1, 2 and 4 as a long. The two codings differ
  // in width, so a wrong choice would misplace the main data behind it, such as the count that
  // kind 1 reads next.
  a.annotation_value = kind == 3 || kind == 5 ? bs(r) : bl(r);
  switch (kind) {
    case 2:
    case 4:
    case 5:
      // The handles land in stored order because C++ evaluates the elements of a braced list from
      // left to right. Passing the same reads as ordinary function arguments would not guarantee
      // that.
      a.annotation_handles = {h(r), h(r)};
      break;
    case 3:
      a.annotation_handles = {h(r), h(r), h(r)};
      break;
    case 1: {
      // Only kind 1 has a list of variable length; each entry is a long in the main data and a
      // handle.
      const std::int64_t n = list_count(r, bl(r), ItemBits{least::kBL, 0, least::kH});
      reserve_list(r, a.annotation_dependencies, n);
      for (std::int64_t i = 0; i < n; ++i) {
        obj::AssocAnnotationDependency d;
        d.annotation_dependency_value = bl(r);
        d.annotation_dependency_handle = h(r);
        a.annotation_dependencies.push_back(d);
      }
      break;
    }
    default: break;
  }
  return a;
}

// --- constraint groups ----------------------------------------------------------------------------------------

void read_constraint_base(DwgMergedReader& r, obj::ConstraintNodeData& d) {
  // The two flags may be missing at the end of the main data: a record that stops after the long
  // gives false for both instead of reading past the end.
  d.base_value = ubl(r);
  d.base_first_flag = b_if_left(r);
  d.base_second_flag = b_if_left(r);
}

// A list of longs into the group's pool: its count is checked as any list's, and the pool grows
// only as values are read.
void pooled_longs(DwgMergedReader& r, obj::AssocConstraintGroupData& g, obj::NodeRun& run) {
  const std::int64_t n = main_list(r, bl(r), least::kBL);
  g.append_longs(run, static_cast<std::size_t>(n), [&] { return ubl(r); });
}

using Kind = obj::ConstraintNodeKind;


// Has to run before the node's points: both point kinds test the handle read here to learn whether
// a point is stored at all.
void geometry_head(DwgMergedReader& r, obj::ConstraintNodeData& d) {
  d.geometry_handle = h(r);
  d.geometry_id = ubl(r);
}

// Points are appended to the node, so several calls for one node add up. A bounded line calls this
// twice with a flag read in between and ends with four points.
void points(DwgMergedReader& r, obj::AssocConstraintGroupData& g, obj::ConstraintNodeData& d, int n) {
  for (int i = 0; i < n; ++i) g.add_point(d, bd3(r));
}
// Same appending behaviour as points, for bit-coded doubles.
void reals(DwgMergedReader& r, obj::AssocConstraintGroupData& g, obj::ConstraintNodeData& d, int n) {
  for (int i = 0; i < n; ++i) g.add_real(d, bd(r));
}

// --- the older constraint-group layout ---------------------------------------------------------------------

// Before AC1027: a node count, a second count (the writer repeats the node count there), then each
// node led by its class name; no first node and no class table.
void read_early_constraint_nodes(DwgMergedReader& r, obj::AssocConstraintGroupData& g) {
  // Handed on for each release before AC1027, whatever the drawing's own version is. The node
  // readers use the version only in r2013_plus, which is false for this value.
  constexpr DxfVersion kEarly = DxfVersion::AC1024;
  // A node holds at least its name, id, flags and connection count.
  const std::int64_t n = list_count(r, bl(r), ItemBits{2 * least::kBL + 8, least::kT, 0});
  (void)bl(r);
  // Reserved whole: the count is one the record holds at the least size, a node costs a few tens
  // of times that, and growing would hold up to twice the list at its last step.
  g.nodes.reserve(static_cast<std::size_t>(n));
  // A group names a handful of node classes thousands of times: each name is known by its stored
  // bytes and decoded once, its kind looked up once (the kind follows from the name alone), and
  // the nodes of one name share its text.
  struct Seen {
    // An own copy of the name's raw bytes, which the matching span in seen_stored points into.
    std::vector<std::uint8_t> stored;
    SharedName name;
    obj::ConstraintNodeKind kind = obj::ConstraintNodeKind::Unmatched;
  };
  // The arrays have a fixed size, so a Seen never moves and the spans over its bytes stay valid
  // while other slots are filled.
  std::array<Seen, 8> seen;
  std::array<std::span<const std::uint8_t>, 8> seen_stored;
  std::size_t seen_count = 0;
  // The two buffers live outside the lambda so that their storage is used again for each new name.
  std::vector<std::uint8_t> stored;
  std::string name_text;
  // The returned reference is good only until a later call reuses its slot. The loop below copies
  // the name and uses the kind before it asks for the next one.
  const auto name_and_kind = [&]() -> const Seen& {
    // A name seen before is compared where it stands; only a new one is read out and decoded.
    if (const auto k = r.skip_text_stored_as(std::span(seen_stored).first(seen_count))) return seen[*k];
    r.read_variable_text_bytes_into(stored);
    r.decode_text_into(stored, name_text);
    // The first eight names take slots 0 to 7. After that seen_count stays at 8, so the ninth and
    // each later new name replaces slot 7, while the seven earliest stay known. A replaced name is
    // simply decoded again when it returns.
    const std::size_t slot = seen_count < seen.size() ? seen_count++ : seen.size() - 1;
    Seen& fresh = seen[slot];
    fresh.stored = stored;
    // Renewed after the assignment above, which may have given the vector new storage and left the
    // previous span pointing at freed bytes.
    seen_stored[slot] = fresh.stored;
    fresh.name = SharedName(name_text);
    fresh.kind = obj::constraint_node_kind(name_text);
    return fresh;
  };
  // Each node is read where it is kept, its lists into the group's pools.
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
    // The reference holds for the whole pass, because nothing called below adds to g.nodes. If a
    // read fails, this node stays in the list partly filled and the loop ends before the next one.
    obj::AssocConstraintNode& node = g.nodes.emplace_back();
    const Seen& name = name_and_kind();
    node.class_name = name.name;
    // The id, flags and connections precede the class-specific data, though the class name that
    // decides the layout of that data was read earlier still.
    read_constraint_node_into(r, kEarly, g, node);
    read_constraint_node_data_into(r, node.class_name, name.kind, kEarly, g, node.payload);
  }
  g.shrink_pools();
}

// --- DIMASSOC guarded reads -------------------------------------------------------------------------------------

// Whether `bits` main bits remain; records the truncation once when they do not.
bool need(DwgMergedReader& r, std::int64_t bits) {
  if (r.any_error()) return true;  // the first error is kept; later values are not fixed
  const std::int64_t left = r.main_remaining_bits();
  if (left >= bits) return true;
  // With 3 bits left and a double wanted, the message ends in "requested 64 bits, 3 remain".
  r.main().record_error("Truncated DWG stream at bit " + std::to_string(r.main().position_in_bits()) +
                        ": requested " + std::to_string(bits) + " bits, " + std::to_string(left) + " remain");
  return false;
}

// Unlike b_if_left, a missing bit is recorded as an error here, not just read as false.
bool guarded_b(DwgMergedReader& r) { return need(r, 1) ? b(r) : false; }
std::uint8_t guarded_rc(DwgMergedReader& r) { return need(r, 8) ? rc(r) : 0; }
// Takes the two-bit prefix apart by hand so that prefix and value are each checked before they are
// read. Prefix 0 announces a full long, 1 a single byte, and the rest mean 0 with nothing behind
// them. Prefix 1 followed by a byte of 5 gives 5 and uses ten bits.
std::int32_t guarded_assoc_bl(DwgMergedReader& r) {
  if (!need(r, 2)) return 0;
  switch (r.main().read_2bits()) {
    case 0: return need(r, 8) ? rl(r) : 0;
    case 1: return need(r, 8) ? rc(r) : 0;
    default: return 0;
  }
}
// The same split for doubles: prefix 0 is followed by 64 raw bits, 1 stands for 1.0 and the rest
// for 0.0, both without further data. A missing prefix or value gives 0.0.
double guarded_assoc_bd(DwgMergedReader& r) {
  if (!need(r, 2)) return 0.0;
  switch (r.main().read_2bits()) {
    case 0: return need(r, 64) ? rd(r) : 0.0;
    case 1: return 1.0;
    default: return 0.0;
  }
}

// A count cut off by the end of the data comes back as 0, which makes the list empty.
std::vector<Handle> guarded_handles(DwgMergedReader& r) { return handle_list(r, guarded_assoc_bl(r)); }
// Reserved whole: the count is one the record holds at the least size, and a name costs a few
// times that.
std::vector<SharedName> guarded_texts(DwgMergedReader& r) {
  const std::int64_t n = list_count(r, guarded_assoc_bl(r), ItemBits{0, least::kT, 0});
  std::vector<SharedName> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out.emplace_back(t(r));
  return out;
}

// Reads one reference of a dimension point. References to the same point form a chain, and
// read_dim_assoc follows it through has_next.
obj::AssocDimensionReference read_dimension_reference(DwgMergedReader& r) {
  obj::AssocDimensionReference ref;
  ref.reference_class = t(r);
  ref.osnap_type = guarded_rc(r);
  ref.main_handles = guarded_handles(r);
  ref.main_subentity_type = guarded_assoc_bl(r);
  ref.main_gs_marker = guarded_assoc_bl(r);
  ref.main_xref_paths = guarded_texts(r);
  ref.geometry_parameter = guarded_assoc_bd(r);
  ref.osnap_point.x = guarded_assoc_bd(r);
  ref.osnap_point.y = guarded_assoc_bd(r);
  ref.osnap_point.z = guarded_assoc_bd(r);
  // Only an intersection snap stores the intersection object's part.
  if (obj::dim_assoc_has_intersection(ref.osnap_type)) {
    ref.intersection_handles = guarded_handles(r);
    ref.intersection_subentity_type = guarded_assoc_bl(r);
    ref.intersection_gs_marker = guarded_assoc_bl(r);
    ref.intersection_xref_paths = guarded_texts(r);
  }
  // Stored last, behind the optional intersection part, so that part must be consumed exactly when
  // osnap_type calls for it. If the data ends here the flag reads as false and the chain stops.
  ref.has_next = guarded_b(r);
  return ref;
}

// --- the dispatch -------------------------------------------------------------------------------------------------

enum class Body : std::uint8_t {
  // Several classes can share a value, as the four array-parameter classes do. A new value needs a
  // row in kBodies and a case in read_associative_data; with the row alone, the class ends in an
  // empty result after the switch.
  Dependency, ValueDependency, GeomDependency, Surface, Action, Network, Annotation, AssocPersSubentManager,
  EdgeParam, ConstraintGroup, Variable, ActionParam, CompoundParam, OsnapPointRefParam, PointRefParam,
  ObjectParam, PathParam, DimDependencyBody, FaceParam, VertexParam, AsmBodyParam, ArrayParameters, ArrayBody,
  ArrayModifyBody, DimAssoc, PersSubentManager, ViewRepBody, ViewParam, ViewRepHatchManager, ViewRepHatchParam,
  ViewLabelParam, CenterMarkBody,
};

struct BodyRow {
  // Points at a string literal, so the view stays valid for the whole run of the program.
  std::string_view canonical;
  Body body;
  // Has a meaning only together with body: 1 names a different class for Surface, Annotation and
  // ViewParam. Rows whose reader ignores it leave it at 0.
  std::uint8_t kind = 0;
};

// The canonical names and their readers; a kind goes to the shared reader of its body.
constexpr BodyRow kBodies[] = {
    {"ASSOCDEPENDENCY", Body::Dependency},
    {"ASSOCVALUEDEPENDENCY", Body::ValueDependency},
    {"ASSOCGEOMDEPENDENCY", Body::GeomDependency},
    {"ASSOCPLANESURFACEACTIONBODY", Body::Surface, 0},
    {"ASSOCEXTENDSURFACEACTIONBODY", Body::Surface, 1},
    {"ASSOCEXTRUDEDSURFACEACTIONBODY", Body::Surface, 2},
    {"ASSOCLOFTEDSURFACEACTIONBODY", Body::Surface, 3},
    {"ASSOCNETWORKSURFACEACTIONBODY", Body::Surface, 4},
    {"ASSOCOFFSETSURFACEACTIONBODY", Body::Surface, 5},
    {"ASSOCREVOLVEDSURFACEACTIONBODY", Body::Surface, 6},
    {"ASSOCTRIMSURFACEACTIONBODY", Body::Surface, 7},
    {"ASSOCBLENDSURFACEACTIONBODY", Body::Surface, 8},
    {"ASSOCPATCHSURFACEACTIONBODY", Body::Surface, 9},
    {"ASSOCFILLETSURFACEACTIONBODY", Body::Surface, 10},
    {"ASSOCSWEPTSURFACEACTIONBODY", Body::Surface, 11},
    {"ASSOCEDGECHAMFERACTIONBODY", Body::Surface, 12},
    {"ASSOCEDGEFILLETACTIONBODY", Body::Surface, 13},
    {"ASSOCACTION", Body::Action},
    {"ASSOCNETWORK", Body::Network},
    {"ASSOCRESTOREENTITYSTATEACTIONBODY", Body::Annotation, 0},
    {"ASSOCMLEADERACTIONBODY", Body::Annotation, 1},
    {"ASSOCALIGNEDDIMACTIONBODY", Body::Annotation, 2},
    {"ASSOC3POINTANGULARDIMACTIONBODY", Body::Annotation, 3},
    {"ASSOCORDINATEDIMACTIONBODY", Body::Annotation, 4},
    {"ASSOCROTATEDDIMACTIONBODY", Body::Annotation, 5},
    {"ASSOCPERSSUBENTMANAGER", Body::AssocPersSubentManager},
    {"ASSOCEDGEACTIONPARAM", Body::EdgeParam},
    {"ASSOC2DCONSTRAINTGROUP", Body::ConstraintGroup},
    {"ASSOCVARIABLE", Body::Variable},
    {"ASSOCACTIONPARAM", Body::ActionParam},
    {"ASSOCCOMPOUNDACTIONPARAM", Body::CompoundParam},
    {"ASSOCOSNAPPOINTREFACTIONPARAM", Body::OsnapPointRefParam},
    {"ASSOCPOINTREFACTIONPARAM", Body::PointRefParam},
    {"ASSOCOBJECTACTIONPARAM", Body::ObjectParam},
    {"ASSOCPATHACTIONPARAM", Body::PathParam},
    {"ASSOCDIMDEPENDENCYBODY", Body::DimDependencyBody},
    {"ASSOCFACEACTIONPARAM", Body::FaceParam},
    {"ASSOCVERTEXACTIONPARAM", Body::VertexParam},
    {"ASSOCASMBODYACTIONPARAM", Body::AsmBodyParam},
    {"ASSOCARRAYPATHPARAMETERS", Body::ArrayParameters},
    {"ASSOCARRAYPOLARPARAMETERS", Body::ArrayParameters},
    {"ASSOCARRAYRECTANGULARPARAMETERS", Body::ArrayParameters},
    {"ASSOCARRAYMODIFYPARAMETERS", Body::ArrayParameters},
    {"ASSOCARRAYACTIONBODY", Body::ArrayBody},
    {"ASSOCARRAYMODIFYACTIONBODY", Body::ArrayModifyBody},
    {"DIMASSOC", Body::DimAssoc},
    {"PERSUBENTMGR", Body::PersSubentManager},
    {"ASSOCVIEWREPACTIONBODY", Body::ViewRepBody},
    {"ASSOCVIEWBORDERACTIONPARAM", Body::ViewParam, 0},
    {"ASSOCVIEWREPACTIONPARAM", Body::ViewParam, 1},
    {"ASSOCVIEWSYMBOLACTIONPARAM", Body::ViewParam, 2},
    {"ASSOCVIEWSTYLEACTIONPARAM", Body::ViewParam, 3},
    {"ASSOCVIEWREPHATCHMANAGER", Body::ViewRepHatchManager},
    {"ASSOCVIEWREPHATCHACTIONPARAM", Body::ViewRepHatchParam},
    {"ASSOCVIEWLABELACTIONPARAM", Body::ViewLabelParam},
    {"ACDBCENTERMARKACTIONBODY", Body::CenterMarkBody},
    {"ACDBCENTERLINEACTIONBODY", Body::CenterMarkBody},
};

// The comparison is exact, including case, so the name has to come from
// associative_canonical_name. The result points into the static table, not at the argument, and is
// null for an unknown class.
const BodyRow* find_body(std::string_view canonical) {
  for (const BodyRow& row : kBodies)
    if (row.canonical == canonical) return &row;
  return nullptr;
}

// Sets only the tag. The caller fills the fields that go with it, and some cases test the tag
// again to decide whether more data follows.
obj::AssocParamData param_of(obj::AssocParamData::Kind kind) {
  obj::AssocParamData p;
  p.kind = kind;
  return p;
}

}  // namespace

// Reads the action part that stands alone for a plain action and leads the network,
// constraint-group and variable records. Those callers go on from the position where this stops,
// so both version-dependent lists have to be consumed here.
obj::AssocActionData read_assoc_action(DwgMergedReader& r) {
  obj::AssocActionData a;
  a.version = static_cast<std::uint16_t>(bs(r));
  a.status = ubl(r);
  a.soft_handle = h(r);
  a.body_handle = h(r);
  a.action_index = ubl(r);
  a.second_index = ubl(r);
  a.dependencies = flagged_handles(r);
  // The version is kept unsigned but compared signed: a stored 0xFFFF counts as -1, not as 65535,
  // and so brings no lists. The short before each list is read only to reach the count behind it.
  if (static_cast<std::int16_t>(a.version) >= 2) {
    (void)bs(r);
    a.owned_params = handle_list(r, bl(r));
    (void)bs(r);
    a.value_params = read_value_params(r, bl(r));
  }
  return a;
}

obj::AssocValue read_assoc_value(DwgMergedReader& r) {
  using K = obj::AssocValue::Kind;
  obj::AssocValue v;
  // The code is a DXF group code, and its range alone decides the type and width of what follows.
  // A wrong range would misplace all later reads of the record.
  const std::int16_t c = bs(r);
  v.code = c;
  // Code 0 means no value: only the short was consumed and the kind stays at its default.
  if (c == 0) return v;
  // Has to be tested before the text ranges: 5 also lies within 1 to 9 and would otherwise be read
  // as text. So 5 gives a handle and 6 gives a text.
  if (c < 0 || c == 5 || c == 105 || in(c, 320, 369) || in(c, 390, 399)) {
    v.kind = K::Handle;
    v.handle = h(r);
  } else if (in(c, 1, 9) || in(c, 100, 102) || in(c, 300, 309) || in(c, 410, 419) || in(c, 430, 439) ||
             in(c, 470, 479) || c == 999 || in(c, 1000, 1009)) {
    v.kind = K::Text;
    v.text = t(r);
  } else if (c == 1070) {
    v.kind = K::Short;
    v.short_value = bs(r);
  } else if (c == 1071) {
    v.kind = K::Long;
    v.long_value = bl(r);
  } else if (in(c, 10, 37) || in(c, 110, 139) || in(c, 210, 269) || in(c, 1010, 1039) || in(c, 1043, 1069)) {
    // point codes carry no value here
  } else if (in(c, 38, 59) || in(c, 140, 149) || in(c, 460, 469) || in(c, 1040, 1042)) {
    // Code 40 falls in 38 to 59 and reads a bit-coded double; 1040 does the same through the last
    // range.
    v.kind = K::Real;
    v.real = bd(r);
  } else if (in(c, 60, 79) || in(c, 170, 179) || in(c, 270, 279) || in(c, 370, 389) || in(c, 400, 409)) {
    // For example 70 and 175 are shorts, whereas 90 goes on to the branch for longs.
    v.kind = K::Short;
    v.short_value = bs(r);
  } else if (in(c, 80, 99) || in(c, 420, 429) || in(c, 440, 459)) {
    v.kind = K::Long;
    v.long_value = bl(r);
  } else if (in(c, 280, 289)) {
    v.kind = K::Byte;
    v.byte_value = rc(r);
  }
  // A code outside all ranges, such as 103, arrives here with only its code set and nothing read
  // behind it, just like a point code.
  return v;
}

obj::AssocParamBasedBodyData read_param_based_body(DwgMergedReader& r, DxfVersion v) {
  obj::AssocParamBasedBodyData d;
  // From AC1027 on this part is not stored, so the result stays at its defaults and the reader
  // does not move. Callers can therefore call this for any release without a test of their own.
  if (r2013_plus(v)) return d;
  d.body_long_1 = ubl(r);
  d.body_long_2 = ubl(r);
  d.body_handles = handle_list(r, bl(r));
  d.body_long_3 = ubl(r);
  // A count of 0 ends the part: real drawings store nothing after it.
  d.value_params = read_value_params(r, array_count(r, bl(r)));
  return d;
}

// The two point-reference parameters ask for the tail; the plain compound, the path and the hatch
// manager do not have it and pass false.
obj::AssocCompoundParamData read_compound_action_param(DwgMergedReader& r, DxfVersion v, bool with_tail) {
  obj::AssocCompoundParamData c;
  c.head = read_action_param_head(r, v);
  c.compound_short_1 = bs(r);
  c.compound_short_2 = bs(r);
  c.compound_handles = handle_list(r, bl(r));
  if (!with_tail) return c;
  // Tells a tail whose values are all zero from one that was not stored.
  c.tail_present = true;
  c.tail_short = bs(r);
  c.tail_count = ubl(r);
  c.tail_handle = h(r);
  // A count of 0 ends the tail after its first handle. Any other value brings the same three
  // fields once; it does not repeat them.
  if (c.tail_count != 0) {
    c.tail_handle_2 = h(r);
    c.tail_long = ubl(r);
    c.tail_handle_3 = h(r);
  }
  return c;
}

// Flattens a curve into one list of tagged values in stored order; type picks the layout. A
// composite of two lines gives 2, 23, point, point, 23, point, point: the part count, then each
// part's type ahead of its values, so the list can be taken apart again.
void read_edge_geometry(DwgMergedReader& r, std::int32_t type, std::vector<obj::AssocCurveValue>& out,
                        unsigned depth) {
  using Tag = obj::AssocCurveValue::Tag;
  auto integer = [&](std::int32_t v) { out.push_back({Tag::Integer, false, v, 0.0, {}}); };
  auto real = [&](double v) { out.push_back({Tag::Real, false, 0, v, {}}); };
  auto point = [&](Vector3 p) { out.push_back({Tag::Point, false, 0, 0.0, p}); };
  auto flag = [&](bool v) { out.push_back({Tag::Bool, v, 0, 0.0, {}}); };
  switch (type) {
    case 47: {
      // The part types come from the record, so nesting has to be limited. The first call passes
      // 0, which allows composites at depths 0 to 7; one at depth 8 returns before its count is
      // read.
      if (depth >= 8) return;
      const std::int32_t n = bl(r);
      // The stored count goes into the list as it is, while the loop runs on the checked one.
      integer(n);
      const std::int64_t parts = main_list(r, n, least::kBL);
      for (std::int64_t i = 0; i < parts; ++i) {
        const std::int32_t k = bl(r);
        integer(k);
        read_edge_geometry(r, k, out, depth + 1);
      }
      return;
    }
    case 11:
    case 17:
      // A circular arc keeps its radius and two angles, an elliptical one a second radius too:
      // real drawings and their DXF hold three and four reals.
      for (int i = 0; i < 3; ++i) point(bd3(r));
      // Type 11 ends with six values in all, three points and three reals; type 17 adds a fourth
      // real.
      for (int i = 0; i < 3; ++i) real(bd(r));
      if (type == 17) real(bd(r));
      return;
    case 23:
      point(bd3(r));
      point(bd3(r));
      return;
    case 42: {
      // Two flags, a long and a real lead three groups, each opened by its count and two more
      // longs. Groups 0 and 1 hold reals, group 2 holds points. Counts of 8, 0 and 4 give 4 + 11 +
      // 3 + 7 = 25 values.
      flag(b(r));
      flag(b(r));
      integer(bl(r));
      real(bd(r));
      for (int a = 0; a < 3; ++a) {
        const std::int32_t n = bl(r);
        integer(n);
        integer(bl(r));
        integer(bl(r));
        const std::int64_t m = main_list(r, n, a < 2 ? least::kBD : least::kBD3);
        for (std::int64_t i = 0; i < m; ++i) {
          if (a < 2) real(bd(r)); else point(bd3(r));
        }
      }
      return;
    }
    // An unknown type reads nothing and adds nothing; the caller still keeps the type number in
    // curve_type.
    default: return;
  }
}

void read_constraint_node_into(DwgMergedReader& r, DxfVersion v, obj::AssocConstraintGroupData& g,
                               obj::AssocConstraintNode& n) {
  n.node_id = ubl(r);
  // The flags byte moved with AC1027: older nodes store it before the connections, newer ones
  // after them. The same test therefore stands on both sides of the connection list, and exactly
  // one of the two reads takes place.
  if (!r2013_plus(v)) n.node_flags = rc(r);
  pooled_longs(r, g, n.connections);
  if (r2013_plus(v)) n.node_flags = rc(r);
}

void read_constraint_node_data_into(DwgMergedReader& r, std::string_view class_name, obj::ConstraintNodeKind kind,
                                    DxfVersion v, obj::AssocConstraintGroupData& g, obj::ConstraintNodeData& d) {
  // The caller supplies the kind, having looked it up once per name. class_name is needed only for
  // the one exception among the parallel constraints.
  d.kind = kind;
  switch (d.kind) {
    // Nothing is consumed for a class without a known layout; only the kind is set.
    case Kind::Unmatched: break;
    case Kind::GeometricConstraint: read_constraint_base(r, d); break;
    case Kind::G2SmoothConstraint:
      read_constraint_base(r, d);
      pooled_longs(r, g, d.longs);
      break;
    case Kind::HelpParameter:
      g.add_real(d, bd(r));
      d.help_flag = b_if_left(r);
      break;
    case Kind::AngleConstraint:
    case Kind::RadiusDiameterConstraint:
      read_constraint_base(r, d);
      d.handle_1 = h(r);
      d.handle_2 = h(r);
      d.type_byte = rc(r);
      break;
    case Kind::ParallelConstraint:
      read_constraint_base(r, d);
      // Several class names lead to this kind. The one named here, compared without regard to
      // case, ends after the base part; the others store one more long.
      if (!tables::ascii_iequals(class_name, "ACPARALLELCONSTRAINT")) d.set_extra_long(ubl(r));
      break;
    case Kind::DistanceConstraint:
      read_constraint_base(r, d);
      d.handle_1 = h(r);
      d.handle_2 = h(r);
      d.type_byte = rc(r);
      // A type byte of 0 means that no point follows.
      if (d.type_byte != 0) g.add_point(d, bd3(r));
      break;
    case Kind::ConstrainedImplicitPoint:
      geometry_head(r, d);
      // With a handle of 0 the point is left out and the type byte comes directly after the head.
      if (d.geometry_handle != 0) g.add_point(d, bd3(r));
      d.type_byte = rc(r);
      d.implicit_long_1 = ubl(r);
      d.implicit_long_2 = ubl(r);
      break;
    case Kind::ConstrainedPoint:
      geometry_head(r, d);
      if (d.geometry_handle != 0) g.add_point(d, bd3(r));
      break;
    case Kind::ConstrainedRigidSet:
      geometry_head(r, d);
      d.geometry_flag = b_if_left(r);
      reals(r, g, d, 16);
      pooled_longs(r, g, d.longs);
      break;
    case Kind::ConstrainedLine:
      geometry_head(r, d);
      points(r, g, d, 2);
      break;
    case Kind::ConstrainedBoundedLine:
      geometry_head(r, d);
      points(r, g, d, 2);
      d.geometry_flag = b_if_left(r);
      // Behind the flag come two more points, appended to the first two, so the node's points 0
      // and 1 lie before the flag and 2 and 3 after it.
      points(r, g, d, 2);
      break;
    case Kind::ConstrainedCircle:
      geometry_head(r, d);
      points(r, g, d, 3);
      // Before AC1027 a circle stores three reals, not four.
      reals(r, g, d, r2013_plus(v) ? 4 : 3);
      break;
    case Kind::ConstrainedArc:
      geometry_head(r, d);
      points(r, g, d, 3);
      // An arc has four reals in both layouts, unlike the circle above, and its last two points
      // come after them.
      reals(r, g, d, 4);
      points(r, g, d, 2);
      break;
    case Kind::ConstrainedEllipse:
      geometry_head(r, d);
      points(r, g, d, 2);
      reals(r, g, d, 1);
      break;
    case Kind::ConstrainedBoundedEllipse:
      geometry_head(r, d);
      points(r, g, d, 2);
      reals(r, g, d, 1);
      // The bounded form is the plain ellipse followed by two more points.
      points(r, g, d, 2);
      break;
    case Kind::ConstrainedSpline: {
      geometry_head(r, d);
      d.geometry_flag = b_if_left(r);
      d.geometry_flag_2 = b_if_left(r);
      obj::ConstraintSplineData& spline = d.spline_data_mut();
      spline.spline_long = ubl(r);
      spline.spline_real = bd(r);
      // Within this loop g is the index of the value group and hides the constraint group of the
      // same name. The pools can be reached again only after the loop, where pooled_longs uses
      // them.
      for (int g = 0; g < 3; ++g) {
        const std::int32_t count = bl(r);
        auto& stored = spline.spline_group_longs[static_cast<std::size_t>(g)];
        stored[0] = ubl(r);
        stored[1] = ubl(r);
        // The two longs stand between the count and the values, so the count is checked after
        // them, against what is really left. Groups 0 and 1 hold doubles, group 2 points, which
        // need more bits each.
        const std::int64_t n = main_list(r, count, g < 2 ? least::kBD : least::kBD3);
        const auto wanted = static_cast<std::size_t>(n);
        if (g == 0) spline.spline_reals_1.reserve(wanted);
        else if (g == 1) spline.spline_reals_2.reserve(wanted);
        else spline.spline_points.reserve(wanted);
        for (std::int64_t i = 0; i < n; ++i) {
          if (g == 0) spline.spline_reals_1.push_back(bd(r));
          else if (g == 1) spline.spline_reals_2.push_back(bd(r));
          else spline.spline_points.push_back(bd3(r));
        }
      }
      pooled_longs(r, g, d.longs);
      break;
    }
  }
}

obj::DimAssocData read_dim_assoc(DwgMergedReader& r) {
  obj::DimAssocData d;
  d.associativity_flags = ubl(r);
  d.trans_space = b_if_left(r);
  d.rotated_dimension_type = rc(r);
  d.dimension_handle = h(r);
  // The limit holds for all four points together, not for each. It also ends a chain whose
  // has_next flags stay set.
  constexpr int kMaxReferences = 6;
  int total = 0;
  // The low four bits say which points have references: flags of 5 (bits 0 and 2) fill
  // point_references 0 and 2 and leave 1 and 3 empty. If the first chain uses up all six
  // references, the points after it are not read.
  for (std::size_t i = 0; i < 4 && total < kMaxReferences; ++i) {
    if ((d.associativity_flags & (1u << i)) == 0) continue;
    while (true) {
      d.point_references[i].push_back(read_dimension_reference(r));
      ++total;
      // The total is tested after the read, so the sixth reference is kept even when it announces
      // another.
      if (!d.point_references[i].back().has_next || total >= kMaxReferences) break;
    }
  }
  return d;
}

obj::PersSubentManagerData read_pers_subent_manager(DwgMergedReader& r) {
  obj::PersSubentManagerData d;
  for (auto& v : d.header_values) v = ubl(r);
  // One value per two bits at most: the run is bounded by the main data.
  d.trailing_values = longs_to_main_end(r, static_cast<std::size_t>(-1));
  return d;
}

std::optional<obj::AssocObjectData> read_associative_data(DwgMergedReader& r, std::string_view class_name,
                                                          DwgVersion dwg, DxfVersion dxf) {
  using PK = obj::AssocParamData::Kind;
  // Nothing is read until the class is known, so for an unknown class the caller gets nullopt with
  // the reader still where it was.
  const std::string canonical = obj::associative_canonical_name(class_name);
  const BodyRow* row = find_body(canonical);
  if (row == nullptr) return std::nullopt;
  switch (row->body) {
    case Body::Dependency: return read_assoc_dependency(r);
    case Body::ValueDependency: {
      obj::AssocValueDependencyData d;
      d.dependency = read_assoc_dependency(r);
      d.value_index = ubl(r);
      d.value_name = t(r);
      d.dependency_value = read_assoc_value(r);
      return d;
    }
    case Body::GeomDependency: {
      obj::AssocGeomDependencyData d;
      d.dependency = read_assoc_dependency(r);
      d.geom_short = bs(r);
      if (r2013_plus(dxf)) {
        // The braced list fixes the order of the two reads, left to right.
        d.geom_flags = {b(r), b(r)};
        d.subent_kind = ubl(r);
      } else {
        // Older records name the subentity id's class instead of a second flag and a kind.
        d.geom_flags[0] = b(r);
        d.subent_class = t(r);
        // Derives the number from the class name, so that subent_kind is filled for both layouts.
        d.subent_kind = obj::subent_kind_of(d.subent_class);
      }
      // Takes at most 64 values; the closing flag is read from wherever the run stopped.
      d.subent_values = longs_to_main_end(r, 64);
      d.geom_last_flag = b(r);
      return d;
    }
    case Body::Surface: return read_surface_body(r, row->kind, dxf);
    case Body::Action: return read_assoc_action(r);
    case Body::Network: {
      obj::AssocNetworkData n;
      n.action = read_assoc_action(r);
      n.network_short = bs(r);
      n.network_long = ubl(r);
      n.network_entries = flagged_handles(r);
      n.network_owned = handle_list(r, bl(r));
      return n;
    }
    case Body::Annotation: return read_annotation_action_body(r, dwg, dxf, row->kind);
    case Body::AssocPersSubentManager: {
      obj::AssocPersSubentManagerData m;
      for (auto& v : m.manager_values) v = ubl(r);
      m.manager_tail_values = longs_to_main_end(r, static_cast<std::size_t>(-1));
      m.manager_flag = b(r);
      return m;
    }
    case Body::EdgeParam: {
      auto p = param_of(PK::Edge);
      p.single = read_single_dependency_param(r, dxf);
      p.edge_handle = h(r);
      p.edge_flag = b(r);
      p.curve_type = bl(r);
      // The stored number is kept next to the kind derived from it; the geometry reader below
      // works on the number.
      p.curve_kind = obj::curve_kind_of(p.curve_type);
      read_edge_geometry(r, p.curve_type, p.curve_values, 0);
      return p;
    }
    case Body::ConstraintGroup: {
      obj::AssocConstraintGroupData g;
      g.action = read_assoc_action(r);
      g.group_long = ubl(r);
      g.group_flag = b(r);
      for (Vector3& p : g.work_plane) p = bd3(r);
      g.group_handle = h(r);
      g.group_handles = handle_list(r, bl(r));
      // Both layouts share the part up to here. The older one goes on with self-describing nodes,
      // the newer one with a first node, a class table and an entry list ahead of the other nodes.
      if (!r2013_plus(dxf)) {
        read_early_constraint_nodes(r, g);
        return g;
      }
      // Used only as a test: 0 means that the group has no nodes and the record is read no
      // further.
      if (array_count(r, bl(r)) == 0) return g;
      obj::AssocConstraintNode head;
      // The first node has a layout of its own: no class name, no payload, and a single bit where
      // the others have a flags byte. It takes index 0 of g.nodes, and the listed nodes follow
      // from index 1.
      head.node_id = ubl(r);
      pooled_longs(r, g, head.connections);
      head.node_flags = b(r) ? 1 : 0;
      g.nodes.push_back(std::move(head));
      // The names take no main bits, so only the text size bounds this count.
      const std::int64_t classes = list_count(r, bl(r), ItemBits{0, least::kT, 0});
      // The nodes of one class share its name's text.
      std::vector<SharedName> table;
      std::vector<obj::ConstraintNodeKind> table_kinds;  // each name's kind, looked up once
      reserve_list(r, table, classes);
      reserve_list(r, table_kinds, classes);
      for (std::int64_t i = 0; i < classes; ++i) {
        table.push_back(t(r));
        // Pushed in step with table, so one index serves both vectors.
        table_kinds.push_back(obj::constraint_node_kind(table.back()));
      }
      struct Entry {
        bool flag;
        // Counts from 1 into the class table; 0 names no class.
        std::uint32_t index;
        // Serves as the node's id when the node itself stores 0.
        std::uint32_t value;
      };
      // All entries stand ahead of the first node, so they have to be collected before any node
      // can be read.
      const std::int64_t n = main_list(r, bl(r), least::kB + 2 * least::kBL);
      std::vector<Entry> entries;
      reserve_list(r, entries, n);
      for (std::int64_t i = 0; i < n; ++i) {
        Entry e{};
        e.flag = b(r);
        e.index = ubl(r);
        e.value = ubl(r);
        entries.push_back(e);
      }
      // Each node costs at least its id and count: the node list is bounded by what is left.
      g.nodes.reserve(1 + static_cast<std::size_t>(std::min<std::int64_t>(
                              n, items_that_fit(r, ItemBits{2 * least::kBL, 0, 0}))));
      for (const Entry& e : entries) {
        // After an error no further nodes are added, and those already read stay in the group.
        if (r.any_error()) break;
        // Any growth happens before the node is created, so the reference taken next stays valid
        // while the node is read.
        grow_list(g.nodes, 1 + n);
        obj::AssocConstraintNode& node = g.nodes.emplace_back();
        read_constraint_node_into(r, dxf, g, node);
        // An id of 0 in the node gives way to the one from its entry: an entry value of 7 then
        // makes the id 7.
        if (node.node_id == 0) node.node_id = e.value;
        // With five names in the table, index 1 is table[0] and 5 is table[4]. Indexes 0 and 6 are
        // not listed; such a node keeps its default name and gets the kind looked up for that.
        const bool listed = e.index >= 1 && e.index <= table.size();
        if (listed) node.class_name = table[e.index - 1];
        const obj::ConstraintNodeKind kind =
            listed ? table_kinds[e.index - 1] : obj::constraint_node_kind(node.class_name);
        read_constraint_node_data_into(r, node.class_name, kind, dxf, g, node.payload);
        node.entry_flag = e.flag;
      }
      g.shrink_pools();
      return g;
    }
    case Body::Variable: {
      obj::AssocVariableData v;
      v.action = read_assoc_action(r);
      v.variable_index = ubl(r);
      for (std::string& s : v.variable_texts) s = t(r);
      v.variable_value = read_assoc_value(r);
      v.has_evaluator = b(r);
      // The text is present only behind the flag; variable_flag follows in the main data either
      // way.
      if (v.has_evaluator) v.evaluator_text = t(r);
      v.variable_flag = b(r);
      // The last long is optional: it is read only if the two bits of its prefix can still be
      // there.
      if (r.main_remaining_bits() >= 2) v.variable_tail = ubl(r);
      return v;
    }
    case Body::ActionParam: {
      auto p = param_of(PK::ActionParam);
      p.head = read_action_param_head(r, dxf);
      return p;
    }
    case Body::CompoundParam:
    case Body::PathParam: {
      auto p = param_of(row->body == Body::PathParam ? PK::Path : PK::Compound);
      p.compound = read_compound_action_param(r, dxf, false);
      // The path parameter is a compound parameter with one more long.
      if (p.kind == PK::Path) p.path_long = ubl(r);
      return p;
    }
    case Body::PointRefParam:
    case Body::OsnapPointRefParam: {
      auto p = param_of(row->body == Body::OsnapPointRefParam ? PK::OsnapPointRef : PK::PointRef);
      p.compound = read_compound_action_param(r, dxf, true);
      // The plain point reference ends with the compound tail; the snap form adds its type, a byte
      // and a parameter along the curve.
      if (p.kind == PK::OsnapPointRef) {
        p.osnap_short = bs(r);
        p.osnap_byte = rc(r);
        p.osnap_param = bd(r);
      }
      return p;
    }
    case Body::ObjectParam:
    case Body::FaceParam:
    case Body::VertexParam:
    case Body::AsmBodyParam:
    case Body::ViewParam:
    case Body::ViewRepHatchParam:
    case Body::ViewLabelParam: {
      obj::AssocParamData p;
      // The seven classes of this case start alike, so the common part is read once before the
      // inner switch adds the fields of each.
      p.single = read_single_dependency_param(r, dxf);
      switch (row->body) {
        case Body::FaceParam:
          p.kind = PK::Face;
          p.face_long = ubl(r);
          break;
        case Body::VertexParam:
          p.kind = PK::Vertex;
          p.vertex_point = bd3(r);
          break;
        case Body::AsmBodyParam: {
          p.kind = PK::AsmBody;
          ModelerData m = read_acis_entity(r, dwg, dxf, false);
          // Copied out before m is moved from in the next line, because the handle test below
          // still needs it.
          const std::uint16_t modeler_version = m.modeler_version;
          p.asm_body = acis_from_modeler_data(std::move(m));
          // From modeler version 2 on a handle follows the body.
          if (modeler_version >= 2) p.asm_handle = h(r);
          break;
        }
        case Body::ViewParam:
          p.kind = PK::View;
          p.view_param_short = bs(r);
          // The four view classes have the same layout; the number from the table is all that
          // tells them apart afterwards.
          p.view_param_kind = row->kind;
          break;
        case Body::ViewRepHatchParam:
          p.kind = PK::ViewRepHatch;
          p.hatch_param_short = bs(r);
          p.hatch_param_point = bd3(r);
          p.hatch_param_long_1 = ubl(r);
          p.hatch_param_long_2 = ubl(r);
          break;
        case Body::ViewLabelParam:
          p.kind = PK::ViewLabel;
          p.label_short_1 = bs(r);
          p.label_short_2 = bs(r);
          p.label_point = rd2(r);
          p.label_byte = rc(r);
          break;
        // The object parameter has nothing beyond the common part.
        default: p.kind = PK::Object; break;
      }
      return p;
    }
    case Body::DimDependencyBody: {
      obj::AssocDimDependencyBodyData d;
      d.dim_body_short_1 = bs(r);
      d.dim_body_short_2 = bs(r);
      d.dim_body_text = t(r);
      d.dim_body_short_3 = bs(r);
      return d;
    }
    case Body::ArrayParameters: return read_array_parameters(r);
    case Body::ArrayBody: return read_array_action_body(r, dxf);
    case Body::ArrayModifyBody: {
      // A modify body is a whole array body followed by a short and a list of triples, so the
      // shared reader runs first and is_modify marks the result.
      obj::AssocArrayBodyData d = read_array_action_body(r, dxf);
      d.is_modify = true;
      d.modify_short = bs(r);
      const std::int64_t n = main_list(r, bl(r), 3 * least::kBL);
      reserve_list(r, d.modified_items, n);
      // The three longs of an item keep their stored order thanks to the braced list.
      for (std::int64_t i = 0; i < n; ++i) d.modified_items.push_back({bl(r), bl(r), bl(r)});
      return d;
    }
    case Body::DimAssoc: return read_dim_assoc(r);
    case Body::PersSubentManager: return read_pers_subent_manager(r);
    case Body::ViewRepBody: {
      obj::ViewRepActionBodyData v;
      v.view_body_long_1 = ubl(r);
      v.view_body_short = bs(r);
      v.view_body_handle = h(r);
      v.view_body_long_2 = ubl(r);
      v.view_body_real = bd(r);
      return v;
    }
    case Body::ViewRepHatchManager: {
      obj::ViewRepHatchManagerData m;
      m.compound = read_compound_action_param(r, dxf, false);
      m.hatch_manager_short = bs(r);
      const std::int64_t n = list_count(r, bl(r), ItemBits{2 * 2 + least::kBL, 0, least::kH});
      reserve_list(r, m.hatch_items, n);
      for (std::int64_t i = 0; i < n; ++i) {
        obj::AssocViewRepHatchManagerItem item;
        // The two ids are bit-coded 64-bit values, taken straight from the main reader.
        item.hatch_item_id_1 = r.main().read_bit_long_long();
        item.hatch_item_id_2 = r.main().read_bit_long_long();
        item.hatch_item_long = ubl(r);
        item.hatch_item_handle = h(r);
        m.hatch_items.push_back(item);
      }
      return m;
    }
    case Body::CenterMarkBody: {
      obj::CenterMarkBodyData c;
      c.center_head = ubl(r);
      // Between the two longs lies the parameter-based part, which reads nothing from AC1027 on,
      // so the longs are then adjacent.
      c.param_body = read_param_based_body(r, dxf);
      c.center_tail = ubl(r);
      return c;
    }
  }
  return std::nullopt;
}

}  // namespace drevanto::io::dwg
