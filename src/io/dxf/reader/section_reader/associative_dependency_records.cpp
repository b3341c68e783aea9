// Dependencies (plain, value, geometry and dimension bodies), DIMASSOC and the two persistent
// subentity managers of the associative framework.
#include <cstdint>
#include <utility>

#include "io/dxf/reader/code_pair.hpp"
#include "io/dxf/reader/section_reader/associative_records.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;

namespace {

std::uint32_t dependency_u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Reads the part that the plain, value and geometry dependencies share, on its own cursor and in
// file order.
obj::AssocDependencyData read_assoc_dependency(const AssocRecord& rec) {
  obj::AssocDependencyData d;
  PairCursor c = rec.subclass_cursor("AcDbAssocDependency");
  d.version = static_cast<std::uint16_t>(c.next_i32(90));
  d.status = dependency_u32(c.next_i32(90));
  for (bool& f : d.dependency_flags) f = c.next_i32(290) != 0;
  d.order = dependency_u32(c.next_i32(90));
  d.soft_handle_1 = c.next_handle(330);
  // The flag is consumed in either case, but a name follows only when it is nonzero.
  if (c.next_i32(290) != 0) d.dependency_name = c.next_string();
  d.soft_handle_2 = c.next_handle(330);
  d.soft_handle_3 = c.next_handle(330);
  d.body_owner_handle = c.next_handle(360);
  d.trailing_long = dependency_u32(c.next_i32(90));
  return d;
}

// One point reference of a DIMASSOC chain.
obj::AssocDimensionReference read_dim_reference(PairCursor& c) {
  obj::AssocDimensionReference r;
  r.reference_class = c.next_string();
  r.osnap_type = static_cast<std::uint8_t>(c.next_i32(72));
  r.main_handles = c.take_handle_run(331);
  // Snap type 0 carries no subentity data, so the 73, 91 and 301 entries are looked for only with
  // other types.
  if (r.osnap_type != 0) {
    r.main_subentity_type = c.next_i32(73);
    r.main_gs_marker = c.next_i32(91);
    const std::vector<std::string> paths = c.take_string_run(301);
    r.main_xref_paths.assign(paths.begin(), paths.end());
  }
  r.geometry_parameter = c.next_f64(40);
  r.osnap_point = c.next_point3(10);
  // Mirrors the main object's block with codes one higher: 332, 74, 92 and 302.
  if (obj::dim_assoc_has_intersection(r.osnap_type)) {
    r.intersection_handles = c.take_handle_run(332);
    r.intersection_subentity_type = c.next_i32(74);
    r.intersection_gs_marker = c.next_i32(92);
    const std::vector<std::string> paths = c.take_string_run(302);
    r.intersection_xref_paths.assign(paths.begin(), paths.end());
  }
  r.has_next = c.next_i32(75) != 0;
  return r;
}

}  // namespace

obj::AssocObjectData read_assoc_dependency_kind(const AssocKindInput& in) { return read_assoc_dependency(in.rec); }

obj::AssocObjectData read_assoc_value_dependency_kind(const AssocKindInput& in) {
  obj::AssocValueDependencyData d;
  d.dependency = read_assoc_dependency(in.rec);
  PairCursor c = in.rec.subclass_cursor("AcDbAssocValueDependency");
  d.value_index = dependency_u32(c.next_i32(90));
  d.value_name = c.next_string();
  std::size_t no_spare = 0;
  // As handle_aware is false, a 330 is taken as the value itself.
  d.dependency_value = read_assoc_typed_value(c, false, no_spare);
  return d;
}

// The subentity fields are found by scanning the raw entries from the class name onward, since
// their number is not stored. The rest comes from the usual lookups.
obj::AssocObjectData read_assoc_geom_dependency_kind(const AssocKindInput& in) {
  obj::AssocGeomDependencyData d;
  const AssocEntryList& list =
      in.rec.has("AcDbAssocPersSubentId") ? in.rec.list("AcDbAssocPersSubentId") : in.rec.list("AcDbAssocGeomDependency");
  std::string_view subent_class;
  // If no entry has code 1, at ends at the list's size: the values stay empty and the kind is
  // derived from an empty name.
  std::size_t at = 0;
  while (at < list.size() && list[at].code != 1) ++at;
  if (at < list.size()) {
    subent_class = list[at].text;
    std::size_t i = at + 1;
    // Only the unbroken run of 90s right after the class name counts as subentity values. One that
    // does not parse becomes 0 and keeps its position.
    for (; i < list.size() && list[i].code == 90; ++i)
      d.subent_values.push_back(dependency_u32(assoc_parse_i32(list[i].text).value_or(0)));
    // Skips entries of other codes up to the first 290; later ones are ignored.
    for (; i < list.size(); ++i)
      if (list[i].code == 290) {
        // Compared as trimmed text, so a padded " 0" is still false.
        d.geom_last_flag = trim_unicode(list[i].text) != "0";
        break;
      }
  }
  d.dependency = read_assoc_dependency(in.rec);
  d.geom_short = static_cast<std::int16_t>(in.rec.i32_at("AcDbAssocGeomDependency", 90, 0));
  d.geom_flags[0] = in.rec.i32_at("AcDbAssocGeomDependency", 290, 0) != 0;
  d.subent_kind = obj::subent_kind_of(subent_class);
  d.subent_class = std::string(subent_class);  // also the names without a kind of their own
  return d;
}

obj::AssocObjectData read_assoc_dim_dependency_body_kind(const AssocKindInput& in) {
  obj::AssocDimDependencyBodyData d;
  d.dim_body_short_1 = static_cast<std::int16_t>(in.rec.i32_at("AcDbAssocDependencyBody", 90, 0));
  d.dim_body_short_2 = static_cast<std::int16_t>(in.rec.i32_at("AcDbImpAssocDimDependencyBodyBase", 90, 0));
  d.dim_body_text = in.rec.dim_body_text();
  d.dim_body_short_3 = static_cast<std::int16_t>(in.rec.i32_at("AcDbAssocDimDependencyBody", 90, 0));
  return d;
}

// Each of the low four bits of associativity_flags announces a chain of references for one of four
// points. The dimension handle is looked up separately from the cursor that walks the chains.
obj::AssocObjectData read_dim_assoc_kind(const AssocKindInput& in) {
  obj::DimAssocData d;
  d.dimension_handle = in.rec.handle_at("AcDbDimAssoc", 330, 0);
  PairCursor c = in.rec.subclass_cursor("AcDbDimAssoc");
  d.associativity_flags = dependency_u32(c.next_i32(90));
  d.trans_space = c.next_i32(70) != 0;
  d.rotated_dimension_type = static_cast<std::uint8_t>(c.next_i32(71));
  // At most six references in all; a chain goes on while its references say another follows.
  std::size_t point = 0, total = 0;
  // Example: flags 5 (binary 0101) read a chain for point 0, skip point 1, read one for point 2,
  // then run past point 3 and stop.
  for (;;) {
    while (point < 4 && (d.associativity_flags & (1u << point)) == 0) ++point;
    if (point >= 4 || total >= 6) break;
    bool more = true;
    while (more) {
      // A reference starts with its class name, code 1. If that is absent, the whole read ends and
      // the references gathered so far are kept.
      if (!c.at_code(1)) return d;
      obj::AssocDimensionReference r = read_dim_reference(c);
      // Taken before r is moved into the list.
      more = r.has_next;
      d.point_references[point].push_back(std::move(r));
      // The limit runs across all points, so a chain whose references go on announcing another one
      // still ends.
      if (++total >= 6) return d;
    }
    // Without this step the search above would find the same bit set and read on for the same
    // point.
    ++point;
  }
  return d;
}

obj::AssocObjectData read_pers_subent_manager_kind(const AssocKindInput& in) {
  obj::PersSubentManagerData d;
  PairCursor c = in.rec.subclass_cursor("AcDbPersSubentManager");
  // The size of header_values fixes how many 90s belong to the header; the unbroken run after them
  // is kept as trailing values.
  for (std::uint32_t& v : d.header_values) v = dependency_u32(c.next_i32(90));
  while (c.at_code(90)) d.trailing_values.push_back(dependency_u32(c.next_i32(90)));
  return d;
}

obj::AssocObjectData read_assoc_pers_subent_manager_kind(const AssocKindInput& in) {
  obj::AssocPersSubentManagerData d;
  const auto values = in.rec.values("AcDbAssocPersSubentManager", 90);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto v = dependency_u32(assoc_parse_i32(values[i]).value_or(0));
    // The first 90s fill the fixed array and those beyond its size go to the tail in order, so a
    // longer record loses nothing. A shorter one leaves the remaining slots at their defaults.
    if (i < d.manager_values.size()) d.manager_values[i] = v;
    else d.manager_tail_values.push_back(v);
  }
  d.manager_flag = in.rec.i32_at("AcDbAssocPersSubentManager", 290, 0) != 0;
  return d;
}

}  // namespace drevanto::io::dxf::reader
