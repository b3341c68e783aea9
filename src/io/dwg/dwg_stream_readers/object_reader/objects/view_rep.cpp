// View representations: the small kinds, the view representation with its sketches and paths,
// and its model-space source.
#include <cstdint>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"

namespace drevanto::io::dwg {
namespace {

namespace f = fields;

// Reads the four parts with their own encodings: a BL, two BS and then one RC per byte of `data4`.
// The casts keep the bit pattern, so a BL of -1 becomes 0xFFFFFFFF.
objects::ClassObjectGuid read_guid(DwgMergedReader& r) {
  objects::ClassObjectGuid g;
  g.data1 = static_cast<std::uint32_t>(f::bl(r));
  g.data2 = static_cast<std::uint16_t>(f::bs(r));
  g.data3 = static_cast<std::uint16_t>(f::bs(r));
  for (auto& b : g.data4) b = f::rc(r);
  return g;
}

// Reads a count, two extra BL and then the items, each through `read`. The count is stored ahead
// of the extras, so it is held in `stored` and checked only once they are consumed. `least_bits`
// must be the smallest main-stream size of one item, or the check would refuse sound lists.
template <typename T, typename Read>
objects::ViewRepCurveList<T> read_curve_list(DwgMergedReader& r, std::int64_t least_bits, Read read) {
  objects::ViewRepCurveList<T> out;
  const std::int32_t stored = f::bl(r);
  out.first_extra = f::bl(r);
  out.second_extra = f::bl(r);
  const auto n = static_cast<std::size_t>(f::list_count(r, stored, {.main = least_bits}));
  out.items.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.items.push_back(read(r));
  return out;
}

// Reads one sketch: leading values, references, the geometry that its kind calls for, and a
// closing flag. No length is stored for the geometry, so a wrong field count here shifts every
// sketch after it and the rest of the view representation.
objects::ViewRepSketch read_sketch(DwgMergedReader& r) {
  objects::ViewRepSketch k;
  k.first_value = f::bl(r);
  k.second_value = f::bl(r);
  // A reference takes a flag from the main data and a handle from the handle data, so the count is
  // checked against both least sizes.
  const std::size_t refs = f::read_list_count(r, {.main = f::least::kB, .handle = f::least::kH});
  k.references.reserve(refs);
  for (std::size_t i = 0; i < refs; ++i) {
    objects::ViewRepSketchReference ref;
    ref.handle = f::h(r);
    ref.flag = f::b(r);
    k.references.push_back(ref);
  }
  k.third_value = f::bl(r);
  k.flag = f::b(r);
  k.geometry_kind = f::bl(r);
  // The kind selects the fields between here and the trailing flag: 11 has three points and four
  // reals, 19 and 23 have two points, and 42 has a curve.
  switch (k.geometry_kind) {
    case 11:
      k.points.reserve(3);
      k.reals.reserve(4);
      for (int i = 0; i < 3; ++i) k.points.push_back(f::bd3(r));
      for (int i = 0; i < 4; ++i) k.reals.push_back(f::bd(r));
      break;
    case 19:
    case 23:
      k.points.reserve(2);
      for (int i = 0; i < 2; ++i) k.points.push_back(f::bd3(r));
      break;
    case 42: {
      objects::ViewRepSketchCurve& c = k.curve.emplace();
      c.curve_first_flag = f::b(r);
      c.curve_second_flag = f::b(r);
      c.degree = static_cast<std::uint16_t>(f::bs(r));
      c.curve_real = f::bd(r);
      // Knots, weights and control points each carry their own count and extras; their lengths are
      // not compared with each other or with the degree here.
      c.knots = read_curve_list<double>(r, f::least::kBD, [](DwgMergedReader& x) { return f::bd(x); });
      c.weights = read_curve_list<double>(r, f::least::kBD, [](DwgMergedReader& x) { return f::bd(x); });
      c.control_points = read_curve_list<Vector3>(r, f::least::kBD3, [](DwgMergedReader& x) { return f::bd3(x); });
      break;
    }
    // Other kinds consume nothing, so the next bit is taken as the trailing flag.
    default: break;
  }
  k.trailing_flag = f::b(r);
  return k;
}

}  // namespace

objects::ViewRepSourceManager read_view_rep_source_manager(DwgMergedReader& r) {
  objects::ViewRepSourceManager o;
  o.flag = f::b(r);
  o.handle = f::h(r);
  o.value = f::bl(r);
  return o;
}

objects::ViewRepStandard read_view_rep_standard(DwgMergedReader& r) {
  objects::ViewRepStandard o;
  // The array's size in the object sets how many BL are read; changing that size changes the
  // stream layout. The other range loops over fixed arrays in these readers work the same way.
  for (auto& v : o.values) v = f::bl(r);
  return o;
}

objects::ViewRepOrientation read_view_rep_orientation(DwgMergedReader& r) {
  objects::ViewRepOrientation o;
  o.first_vector = f::bd3(r);
  o.second_vector = f::bd3(r);
  o.third_vector = f::bd3(r);
  return o;
}

objects::ViewRepSectionDefinition read_view_rep_section_definition(DwgMergedReader& r) {
  objects::ViewRepSectionDefinition o;
  o.first_value = f::bl(r);
  o.real_value = f::bd(r);
  o.second_value = f::bl(r);
  o.third_value = f::bl(r);
  return o;
}

objects::ModelSpaceViewSelectionSet read_model_space_view_selection_set(DwgMergedReader& r) {
  objects::ModelSpaceViewSelectionSet o;
  o.class_version = f::bl(r);
  // Only handles make up an item, so the count is checked against the handle data alone.
  const std::size_t n = f::read_list_count(r, {.handle = f::least::kH});
  o.handles.reserve(n);
  for (std::size_t i = 0; i < n; ++i) o.handles.push_back(f::h(r));
  return o;
}

objects::ViewRepModelSpaceSource read_view_rep_model_space_source(DwgMergedReader& r) {
  objects::ViewRepModelSpaceSource o;
  o.flag = f::b(r);
  for (auto& v : o.header_values) v = f::bl(r);
  for (auto& v : o.view_values) v = f::bd(r);
  o.first_long = f::bl(r);
  o.second_long = f::bl(r);
  // Taken through `read_main_handle`, unlike the other handles of this source, which go through
  // `f::h`; the two calls are not interchangeable.
  o.main_handle = r.read_main_handle();
  o.guid = read_guid(r);
  o.first_handle = f::h(r);
  o.second_handle = f::h(r);
  o.third_long = f::bl(r);
  o.fourth_long = f::bl(r);
  o.last_handle = f::h(r);
  return o;
}

// Reads the whole representation in stored order. Counts and flags met on the way decide how much
// follows, so each must be read even where its value is not kept.
objects::ViewRep read_view_rep(DwgMergedReader& r) {
  objects::ViewRep o;
  for (auto& v : o.header_values) v = f::bl(r);
  o.name = f::t(r);
  for (auto& v : o.header_pair) v = f::bl(r);
  o.second_name = f::t(r);
  o.first_id = r.main().read_bit_long_long();
  o.first_flag = f::b(r);
  o.middle_value = f::bl(r);
  o.second_id = r.main().read_bit_long_long();
  o.guid = read_guid(r);
  o.byte_value = f::rc(r);
  for (auto& v : o.view_values) v = f::bd(r);
  o.post_view_value = f::bl(r);
  o.third_id = r.main().read_bit_long_long();
  for (auto& v : o.post_view_pair) v = f::bl(r);
  // A sketch is at least its five BL, two B and a BL count.
  const std::size_t sketches = f::read_list_count(r, {.main = 5 * f::least::kBL + 2 * f::least::kB});
  o.sketches.reserve(sketches);
  for (std::size_t i = 0; i < sketches; ++i) o.sketches.push_back(read_sketch(r));
  for (auto& h : o.handles) h = f::h(r);
  // These two are plain RD of 64 bits, while the next real is a BD with a two-bit code in front;
  // mixing them up misplaces the rest.
  o.raw_reals[0] = f::rd(r);
  o.raw_reals[1] = f::rd(r);
  o.trailing_real = f::bd(r);
  o.eighth_handle = f::h(r);
  o.second_flag = f::b(r);
  o.short_value = static_cast<std::uint16_t>(f::bs(r));
  for (auto& h : o.path_handles) h = f::h(r);
  // The least path is an empty name, a BS count and one handle, since even a count of 0 is
  // followed by a handle.
  const std::size_t paths = f::read_list_count(r, {.main = f::least::kBS, .text = f::least::kT, .handle = f::least::kH});
  o.object_paths.reserve(paths);
  for (std::size_t i = 0; i < paths; ++i) {
    objects::ViewRepObjectPath p;
    p.name = f::t(r);
    // One handle more than the stored count, so at least one.
    const auto n = static_cast<std::size_t>(f::list_count(r, f::bs(r), {.handle = f::least::kH}));
    p.handles.reserve(n + 1);
    // The bound is inclusive on purpose: a stored count of 2 reads three handles, and 0 reads one.
    for (std::size_t k = 0; k <= n; ++k) p.handles.push_back(f::h(r));
    o.object_paths.push_back(std::move(p));
  }
  // The BL only tells whether a handle follows and is not kept; on 0 the handle stays unset and
  // nothing is read for it.
  if (f::bl(r) != 0) o.optional_handle = f::h(r);
  o.third_flag = f::b(r);
  o.eleventh_handle = f::h(r);
  o.tail_first = f::bl(r);
  o.tail_second = f::bl(r);
  o.tail_first_id = r.main().read_bit_long_long();
  o.tail_third = f::bl(r);
  o.tail_fourth = f::bl(r);
  o.tail_second_id = r.main().read_bit_long_long();
  // One bit announces the block path. When it is clear, `block_path` keeps its initial state and
  // the last handle comes next.
  if (f::b(r)) {
    objects::ViewRepBlockPath b;
    b.name = f::t(r);
    b.value = f::bl(r);
    // An entry is two RC in the main data and one handle, hence the two least sizes.
    const std::size_t n = f::read_list_count(r, {.main = 2 * f::least::kRC, .handle = f::least::kH});
    b.entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      objects::ViewRepBlockPathEntry e;
      e.first_byte = f::rc(r);
      e.second_byte = f::rc(r);
      e.handle = f::h(r);
      b.entries.push_back(e);
    }
    o.block_path = std::move(b);
  }
  o.last_handle = f::h(r);
  return o;
}

}  // namespace drevanto::io::dwg
