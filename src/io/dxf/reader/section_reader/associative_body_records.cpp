// The action bodies of the associative framework: the parameter-based part they share, the
// surface, annotation, smart-centre and view-representation bodies, and the associative arrays.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "io/dxf/reader/section_reader/associative_records.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;

namespace {

std::uint32_t body_u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Subclass from which the body readers below take their leading 90.
constexpr std::string_view kBodyCommon = "AcDbAssocActionBody";

// The position in this table is stored as surface_kind and is also the case number in
// read_assoc_surface_body_kind, so inserting or reordering rows changes both.
constexpr std::array<std::string_view, 14> kSurfaceBodyNames = {
    "ASSOCPLANESURFACEACTIONBODY",   "ASSOCEXTENDSURFACEACTIONBODY", "ASSOCEXTRUDEDSURFACEACTIONBODY",
    "ASSOCLOFTEDSURFACEACTIONBODY",  "ASSOCNETWORKSURFACEACTIONBODY", "ASSOCOFFSETSURFACEACTIONBODY",
    "ASSOCREVOLVEDSURFACEACTIONBODY", "ASSOCTRIMSURFACEACTIONBODY",  "ASSOCBLENDSURFACEACTIONBODY",
    "ASSOCPATCHSURFACEACTIONBODY",   "ASSOCFILLETSURFACEACTIONBODY", "ASSOCSWEPTSURFACEACTIONBODY",
    "ASSOCEDGECHAMFERACTIONBODY",    "ASSOCEDGEFILLETACTIONBODY",
};
// Row i names the subclass of row i above, so the two tables must change together. Row 10, for
// instance, pairs the fillet surface body with its own subclass.
constexpr std::array<std::string_view, 14> kSurfaceBodySubclasses = {
    "AcDbAssocPlaneSurfaceActionBody",   "AcDbAssocExtendSurfaceActionBody", "AcDbAssocExtrudedSurfaceActionBody",
    "AcDbAssocLoftedSurfaceActionBody",  "AcDbAssocNetworkSurfaceActionBody", "AcDbAssocOffsetSurfaceActionBody",
    "AcDbAssocRevolvedSurfaceActionBody", "AcDbAssocTrimSurfaceActionBody",  "AcDbAssocBlendSurfaceActionBody",
    "AcDbAssocPatchSurfaceActionBody",   "AcDbAssocFilletSurfaceActionBody", "AcDbAssocSweptSurfaceActionBody",
    "AcDbAssocEdgeChamferActionBody",    "AcDbAssocEdgeFilletActionBody",
};

// Looked up as written, capitals and missing prefixes included.
constexpr std::array<std::string_view, 6> kAnnotationBodyNames = {
    "ASSOCRESTOREENTITYSTATEACTIONBODY", "ASSOCMLEADERACTIONBODY",     "ASSOCALIGNEDDIMACTIONBODY",
    "ASSOC3POINTANGULARDIMACTIONBODY",   "ASSOCORDINATEDIMACTIONBODY", "ASSOCROTATEDDIMACTIONBODY",
};
// Parallel to the names above. The reader tests rows 0 and 1 by number, and the row is stored as
// annotation_kind, so the order is fixed.
constexpr std::array<std::string_view, 6> kAnnotationBodySubclasses = {
    "AcDbAssocRestoreEntityStateActionBody", "AcDbAssocMLeaderActionBody",  "ACDBASSOCALIGNEDDIMACTIONBODY",
    "Assoc3PointAngularDimActionBody",       "AssocOrdinatedDimActionBody", "AssocRotatedDimActionBody",
};

// A name that is not in the table gives row 0, the same answer as a match on the first name.
// Callers therefore cannot tell the two apart and have to pass a name from the table.
template <std::size_t N>
std::size_t body_row_of(const std::array<std::string_view, N>& names, std::string_view canonical) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == canonical) return i;
  return 0;
}

// Takes sixteen 40s in file order, with no transposing.
std::array<double, 16> body_transform(PairCursor& c) {
  std::array<double, 16> m{};
  for (double& v : m) v = c.next_f64(40);
  return m;
}

// Reads one item whose shape varies: the flags decide whether a second transform and an extra
// handle follow, while the next group code decides between offset and full transform.
obj::AssocArrayItem read_assoc_array_item(PairCursor& c) {
  obj::AssocArrayItem item;
  for (std::uint32_t& v : item.item_values) v = body_u32(c.next_i32(90));
  // Asked for only once item_values is filled, as nothing else has been set in the item by then.
  const std::uint32_t flags = item.item_flags();
  if (c.at_code(11)) {
    item.offset_only = true;
    // Values in a braced list are evaluated left to right, so x, y and z are consumed in file
    // order. Ordinary function arguments would not promise that.
    item.offset = {c.next_f64(11), c.next_f64(21), c.next_f64(31)};
  } else {
    item.transform = body_transform(c);
  }
  if (flags & 2u) item.relative_transform = body_transform(c);
  // Counts the 330s ahead without consuming them, because their number tells whether the item has
  // a handle of its own.
  std::size_t run = 0;
  for (const AssocEntry* e = c.peek(run); e != nullptr && e->code == 330; e = c.peek(run)) ++run;
  // With flag 16 the last 330 is kept for extra_handle: a run of two fills both fields, a run of
  // one only extra_handle. Without the flag a single 330 is enough for item_handle.
  if ((flags & 16u) ? run > 1 : run > 0) item.item_handle = c.next_handle(330);
  if (flags & 16u) item.extra_handle = c.next_handle(330);
  return item;
}

std::vector<obj::AssocArrayItem> collect_assoc_array_items(PairCursor& c, std::int64_t count) {
  const std::size_t n = c.bounded_count(count);
  std::vector<obj::AssocArrayItem> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(read_assoc_array_item(c));
  return out;
}

}  // namespace

// Reads the shared part with a cursor of its own, so the body readers can call it at whatever
// point they like. What follows the last count depends on it: value parameters when it is
// positive, otherwise an optional value and handle.
obj::AssocParamBasedBodyData read_assoc_param_based_body(const AssocRecord& rec) {
  obj::AssocParamBasedBodyData d;
  PairCursor c = rec.subclass_cursor("AcDbAssocParamBasedActionBody");
  d.body_long_1 = body_u32(c.next_i32(90));
  d.body_long_2 = body_u32(c.next_i32(90));
  const std::size_t n = c.bounded_count(c.next_i32(90));
  d.body_handles.reserve(n);
  for (std::size_t i = 0; i < n; ++i) d.body_handles.push_back(c.next_handle(360));
  d.body_long_3 = body_u32(c.next_i32(90));
  // Kept as read, because zero and negative counts choose the branch below and must be seen before
  // any bounding.
  const std::int32_t k = c.next_i32(90);
  if (k < 1) {
    // A final value and handle, when the record goes on (the CAD program's own files end here).
    if (c.at_end()) return d;
    // Lets callers tell a stored trailing value of 0 from a record that ended before it.
    d.trailing_present = true;
    d.trailing_value = c.next_i32(90);
    d.trailing_handle = c.next_handle(330);
    return d;
  }
  const std::size_t params = c.bounded_count(k);
  d.value_params.reserve(params);
  for (std::size_t i = 0; i < params; ++i) d.value_params.push_back(read_assoc_value_param(c));
  return d;
}

// Fields are looked up by subclass, group code and zero-based occurrence instead of with a cursor,
// so the order of the lookups does not matter but the occurrence index does. The table row picks
// the own subclass and the extra fields.
obj::AssocObjectData read_assoc_surface_body_kind(const AssocKindInput& in) {
  const AssocRecord& rec = in.rec;
  obj::SurfaceBodyData b;
  const std::size_t kind = body_row_of(kSurfaceBodyNames, in.canonical);
  const std::string_view own = kSurfaceBodySubclasses[kind];
  constexpr std::string_view surface = "AcDbAssocSurfaceActionBody";
  b.surface_kind = static_cast<std::uint8_t>(kind);
  b.surface_head = body_u32(rec.i32_at(kBodyCommon, 90, 0));
  b.param_body = read_assoc_param_based_body(rec);
  b.surface_long_1 = body_u32(rec.i32_at(surface, 90, 0));
  b.surface_handle = rec.handle_at(surface, 330, 0);
  b.surface_flag_1 = rec.i32_at(surface, 290, 0) != 0;
  // The second 90 of the surface subclass; the first went to surface_long_1. The two 290s are told
  // apart in the same way.
  b.surface_long_2 = body_u32(rec.i32_at(surface, 90, 1));
  b.surface_flag_2 = rec.i32_at(surface, 290, 1) != 0;
  b.surface_short = static_cast<std::int16_t>(rec.i32_at(surface, 70, 0));
  b.surface_long_3 = body_u32(rec.i32_at("AcDbAssocPathBasedSurfaceActionBody", 90, 0));
  // The own subclass leads with a version of its own (not for the edge chamfer and fillet).
  if (kind != 12 && kind != 13) b.surface_long_4 = body_u32(rec.i32_at(own, 90, 0));
  // Case numbers are rows of kSurfaceBodyNames: 1 extend, 5 offset, 7 trim, 8 blend, 10 fillet.
  // The other rows add no fields here.
  switch (kind) {
    case 1: b.extend_byte = static_cast<std::uint8_t>(rec.i32_at(own, 280, 0)); break;
    case 5: b.surface_bits[0] = rec.i32_at(own, 290, 0) != 0; break;
    case 7:
      b.surface_bits[0] = rec.i32_at(own, 290, 0) != 0;
      b.surface_bits[1] = rec.i32_at(own, 290, 1) != 0;
      b.surface_real = rec.f64_at(own, 40, 0);
      break;
    case 8:
      // The five flags have codes of their own, 290 to 294, each at its first occurrence, unlike
      // the trim body, which repeats 290.
      for (std::size_t k = 0; k < 5; ++k)
        b.surface_bits[k] = rec.i32_at(own, 290 + static_cast<std::int32_t>(k), 0) != 0;
      b.surface_short_2 = static_cast<std::int16_t>(rec.i32_at(own, 72, 0));
      b.surface_short_3 = static_cast<std::int16_t>(rec.i32_at(own, 73, 0));
      break;
    case 10:
      b.surface_short_2 = static_cast<std::int16_t>(rec.i32_at(own, 70, 0));
      // Two planar points stored flat as x1, y1, x2, y2; the second occurrence of 10 and 20 is the
      // second point.
      b.fillet_points = {rec.f64_at(own, 10, 0), rec.f64_at(own, 20, 0), rec.f64_at(own, 10, 1), rec.f64_at(own, 20, 1)};
      break;
    default: break;
  }
  return b;
}

// Handles three shapes: the restore-state body, which returns early, the multileader body with a
// counted dependency list, and the dimension bodies with three handles. Except for the first, the
// annotation version and dependency are found in one of two places, depending on which subclasses
// the record has.
obj::AssocObjectData read_assoc_annotation_body_kind(const AssocKindInput& in) {
  const AssocRecord& rec = in.rec;
  obj::AnnotationBodyData b;
  const std::size_t kind = body_row_of(kAnnotationBodyNames, in.canonical);
  const std::string_view own = kAnnotationBodySubclasses[kind];
  b.annotation_kind = static_cast<std::uint8_t>(kind);
  if (kind == 0) {
    b.restore_long_1 = body_u32(rec.i32_at(kBodyCommon, 90, 0));
    b.restore_long_2 = body_u32(rec.i32_at(own, 90, 0));
    b.restore_handle = rec.handle_at(own, 330, 0);
    return b;
  }
  b.annotation_long = body_u32(rec.i32_at(kBodyCommon, 90, 0));
  if (rec.has("AcDbAssocParamBasedActionBody")) {
    // Before release 2013: the annotation version and dependency close the parameter-based part.
    b.annotation_body = read_assoc_param_based_body(rec);
    // The pair is moved, not copied: clearing it in the shared part leaves each value in one place
    // only. If the part ended in value parameters instead, there is no pair and both annotation
    // fields keep their defaults.
    if (b.annotation_body.trailing_present) {
      b.annotation_short = static_cast<std::int16_t>(b.annotation_body.trailing_value);
      b.annotation_handle = b.annotation_body.trailing_handle;
      b.annotation_body.trailing_present = false;
      b.annotation_body.trailing_value = 0;
      b.annotation_body.trailing_handle = kNoHandle;
    }
  } else {
    // Here the common subclass holds both, and its first 90 is already annotation_long, so the
    // version is the second one.
    b.annotation_short = static_cast<std::int16_t>(rec.i32_at(kBodyCommon, 90, 1));
    b.annotation_handle = rec.handle_at(kBodyCommon, 330, 0);
  }
  b.annotation_value = rec.i32_at(own, 90, 0);
  if (kind == 1) {
    // In the multileader body, the first 90 is annotation_value, the second the stated count, and
    // the dependency values start at the third, which explains the i + 2 below.
    const auto ints = rec.values(own, 90);
    const auto handles = rec.values(own, 330);
    const std::int32_t stated = rec.i32_at(own, 90, 1);
    // Padded to the stated count only as far as the record's own pairs go.
    const std::size_t n = stated <= 0 ? 0
                                      : std::min<std::size_t>({static_cast<std::size_t>(stated), 100'000,
                                                               std::max(ints.size(), handles.size())});
    b.annotation_dependencies.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      obj::AssocAnnotationDependency d;
      if (i < handles.size()) d.annotation_dependency_handle = parse_handle(handles[i]);
      if (i + 2 < ints.size()) d.annotation_dependency_value = assoc_parse_i32(ints[i + 2]).value_or(0);
      b.annotation_dependencies.push_back(d);
    }
    return b;
  }
  // Three handles are appended whatever the record holds, so positions in the list keep their
  // meaning.
  for (std::size_t i = 0; i < 3; ++i) b.annotation_handles.push_back(rec.handle_at(own, 330, i));
  return b;
}

obj::AssocObjectData read_smart_center_body_kind(const AssocKindInput& in) {
  obj::CenterMarkBodyData b;
  b.center_head = body_u32(in.rec.i32_at(kBodyCommon, 90, 0));
  b.param_body = read_assoc_param_based_body(in.rec);
  b.center_tail = body_u32(in.rec.i32_at("AcDbSmartCenterActionBody", 90, 0));
  return b;
}

obj::AssocObjectData read_assoc_view_rep_body_kind(const AssocKindInput& in) {
  constexpr std::string_view own = "AcDbAssocViewRepActionBody";
  obj::ViewRepActionBodyData b;
  b.view_body_long_1 = body_u32(in.rec.i32_at(kBodyCommon, 90, 0));
  b.view_body_short = static_cast<std::int16_t>(in.rec.i32_at(own, 70, 0));
  b.view_body_handle = in.rec.handle_at(own, 360, 0);
  b.view_body_long_2 = body_u32(in.rec.i32_at(own, 90, 0));
  b.view_body_real = in.rec.f64_at(own, 40, 0);
  return b;
}

obj::AssocObjectData read_assoc_array_params_kind(const AssocKindInput& in) {
  obj::AssocArrayParametersData d;
  PairCursor c = in.rec.subclass_cursor("AcDbAssocArrayCommonParameters");
  d.params_long = body_u32(c.next_i32(90));
  // The name stands between the count and the items, so the count has to be held until the name
  // has been read.
  const std::int32_t n = c.next_i32(90);
  d.params_name = c.next_string();
  d.items = collect_assoc_array_items(c, n);
  for (std::uint32_t& v : d.params_tail) v = body_u32(c.next_i32(90));
  return d;
}

// Works with two cursors, since the header lies in the array body's subclass and the items in
// AcDbAssocArrayItem. The transform closes whichever part comes last.
obj::AssocObjectData read_assoc_array_body_kind(const AssocKindInput& in) {
  const AssocRecord& rec = in.rec;
  obj::AssocArrayBodyData b;
  PairCursor own = rec.subclass_cursor("AcDbAssocArrayActionBody");
  PairCursor items = rec.subclass_cursor("AcDbAssocArrayItem");
  b.array_body_long = body_u32(own.next_i32(90));
  b.body_text = own.next_string();
  std::int32_t n = 0;
  // The count and its text are optional. Without a 90 here n stays 0, no items are read, and the
  // transform comes next on this same cursor.
  if (own.at_code(90)) {
    b.body_count_long = body_u32(own.next_i32(90));
    n = own.next_i32(90);
    b.items_text = own.next_string();
  }
  b.items = collect_assoc_array_items(items, n);
  // Must run after the items are collected: when there are some, the transform follows them, and
  // only then does the items cursor stand on it. With n at 0 it follows the header.
  b.array_transform = body_transform(n != 0 ? items : own);
  b.body_head = body_u32(rec.i32_at(kBodyCommon, 90, 0));
  b.param_body = read_assoc_param_based_body(rec);
  if (in.canonical == "ASSOCARRAYMODIFYACTIONBODY") {
    b.is_modify = true;
    PairCursor m = rec.subclass_cursor("AcDbAssocArrayModifyActionBody");
    b.modify_short = static_cast<std::int16_t>(m.next_i32(70));
    const std::size_t count = m.bounded_count(m.next_i32(90));
    b.modified_items.reserve(count);
    // Each modified item is three 90s in a row; the braces guarantee that they are consumed left
    // to right.
    for (std::size_t i = 0; i < count; ++i) b.modified_items.push_back({m.next_i32(90), m.next_i32(90), m.next_i32(90)});
  }
  return b;
}

}  // namespace drevanto::io::dxf::reader
