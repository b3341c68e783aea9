/*
 * Reads the body of an object-context-data record: the class name picks a kind, three shared
 * fields are read, and a switch hands the same reader to the routine for that kind. Every routine
 * consumes fields strictly in stream order, so moving a read shifts all the values after it. Lists
 * take a declared count, pass it through list_count with the least bits an item can occupy, and
 * stop at the first reader error, which leaves a partly filled result rather than a failure. The
 * hatch kinds share one routine, and the MTEXT routine also serves the block embedded in an MTEXT
 * attribute.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/context_data.hpp"

#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/multileader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;

// Also called for the MTEXT embedded in an attribute, so a change to the field order here affects
// both record kinds.
objects::MTextContextData read_mtext_context(DwgMergedReader& r) {
  objects::MTextContextData m;
  m.attachment = bl(r);
  m.insertion_point = bd3(r);
  m.x_direction = bd3(r);
  for (double& v : m.sizes) v = bd(r);
  m.column_type = bl(r);
  // Column type 0 ends the data here: no column fields follow in the stream, and columns stays
  // unset.
  if (m.column_type == 0) return m;
  objects::MTextColumnData c;
  c.count = bl(r);
  c.width = bd(r);
  c.gutter = bd(r);
  c.auto_height = b(r);
  c.flow_reversed = b(r);
  // Individual heights are stored only for column type 2 with automatic height off; in other cases
  // reading them would consume bits of whatever follows.
  if (m.column_type == 2 && !c.auto_height) {
    // A negative count is taken as zero heights, while c.count keeps the number as stored.
    const std::int64_t n = list_count(r, std::max(c.count, 0), {.main = least::kBD});
    reserve_list(r, c.heights, n);
    for (std::int64_t i = 0; i < n && !r.any_error(); ++i) c.heights.push_back(bd(r));
  }
  m.columns = std::move(c);
  return m;
}

// The first coordinate goes into a local before the second is read, which keeps the stream order
// visible whatever form the return takes.
Vector2 rd2(DwgMergedReader& r) {
  const double x = rd(r);
  return {x, rd(r)};
}

objects::TextContextData read_text_context(DwgMergedReader& r) {
  objects::TextContextData t;
  t.horizontal_mode = bs(r);
  t.rotation = bd(r);
  t.insertion_point = rd2(r);
  t.alignment_point = rd2(r);
  return t;
}

// The attribute's own text placement, then (when its flag is set) the MTEXT context it embeds and
// the attribute handles that close the record. AC1027 added one flag before the embedded part.
objects::MTextAttributeContextData read_mtext_attribute_context(DwgMergedReader& r, DxfVersion dxf_version) {
  objects::MTextAttributeContextData a;
  const objects::TextContextData text = read_text_context(r);
  a.horizontal_mode = text.horizontal_mode;
  a.rotation = text.rotation;
  a.insertion_point = text.insertion_point;
  a.alignment_point = text.alignment_point;
  a.enabled = b(r);
  // With the flag clear the record ends here and embedded stays unset.
  if (!a.enabled) return a;
  // The number of handles comes early in the record, but the handles themselves are read last,
  // after the embedded MTEXT and its scale handle.
  const std::int64_t count = r.read_array_count();
  const bool skip_extra_handle = b(r);
  // The value is dropped, but the bit has to be consumed from AC1027 on, or class_version and
  // everything after it would be read one bit off.
  if (dxf_version >= DxfVersion::AC1027) (void)b(r);
  // The embedded context repeats the version, default flag and scale handle that open the outer
  // record; these are separate values, not copies.
  objects::EmbeddedMTextContext e;
  e.class_version = bs(r);
  e.is_default = b(r);
  e.mtext = read_mtext_context(r);
  e.scale_handle = h(r);
  const std::int64_t n = list_count(r, count, {.handle = least::kH});
  // Up to three handles are stored beyond the counted ones: one before them, an optional one after
  // them and a closing one. With n = 2 and the skip flag clear, 1 + 2 + 1 + 1 = 5 handles are
  // pushed, which is n + 3.
  e.attribute_handles.reserve(static_cast<std::size_t>(n) + 3);
  e.attribute_handles.push_back(h(r));
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) e.attribute_handles.push_back(h(r));
  // The stored flag is negative: a set bit means that this handle is absent. With n = 0 and the
  // bit set, the list still gets its first and closing handles.
  if (!skip_extra_handle) e.attribute_handles.push_back(h(r));
  e.attribute_handles.push_back(h(r));
  a.embedded = std::move(e);
  return a;
}

objects::LeaderContextData read_leader_context(DwgMergedReader& r) {
  objects::LeaderContextData l;
  // The count is read as an argument of list_count, so it is consumed before the check against
  // what the record still holds.
  const std::int64_t n = list_count(r, bl(r), {.main = least::kBD3});
  reserve_list(r, l.vertices, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) l.vertices.push_back(bd3(r));
  l.x_direction = bd3(r);
  l.flag290 = b(r);
  l.in_plane_offset = bd3(r);
  l.end_offset = bd3(r);
  return l;
}

// The DXF form keeps elliptic arc angles in degrees; the record gives radians.
constexpr double kContextRadToDeg = 57.29577951308232;

// Reads the part common to both hatch kinds; the caller appends the view fields for the view kind.
// Pattern lines come first, then scale and elevation point, then the boundary loops.
objects::HatchContextData read_hatch_context(DwgMergedReader& r, DwgVersion version) {
  objects::HatchContextData h;
  // The least size of a line is its five reals plus the short that counts its dashes, which may be
  // zero.
  const std::int64_t lines = list_count(r, bs(r), {.main = 5 * least::kBD + least::kBS});
  reserve_list(r, h.pattern_lines, lines);
  for (std::int64_t i = 0; i < lines && !r.any_error(); ++i) {
    entities::HatchPatternLine line;
    line.angle = bd(r);
    line.base_point.x = bd(r);
    line.base_point.y = bd(r);
    line.offset.x = bd(r);
    line.offset.y = bd(r);
    // Each line carries its own dash count, checked against what is left once the lines before it
    // are read.
    const std::int64_t dashes = list_count(r, bs(r), {.main = least::kBD});
    reserve_list(r, line.dash_lengths, dashes);
    for (std::int64_t k = 0; k < dashes && !r.any_error(); ++k) line.dash_lengths.push_back(bd(r));
    h.pattern_lines.push_back(std::move(line));
  }
  h.scale = bd(r);
  h.elevation_point = {bd(r), 0.0, 0.0};
  h.elevation_point.y = bd(r);
  h.elevation_point.z = bd(r);
  const std::int64_t loops = list_count(r, bl(r), {.main = least::kBL + least::kB});
  // Exact: a loop of 3 bits costs 16 bytes, where a list grown by doubling would hold up to twice that.
  h.loops.reserve(static_cast<std::size_t>(loops));
  for (std::int64_t i = 0; i < loops && !r.any_error(); ++i) {
    objects::HatchLoopContext loop;
    loop.flags = bl(r);
    loop.flag290 = b(r);
    // A set flag290 means that no boundary follows for this loop; it is still added, with its
    // flags and no edges, so the loops keep their stored positions.
    if (!loop.flag290) {
      HatchBoundaryPath path =
          read_hatch_boundary_path_contents(r, version, static_cast<std::uint32_t>(loop.flags), false);
      std::vector<entities::BoundaryEdge> edges;
      // The path is either one polyline or a list of separate edges. The test uses the flags of
      // the path just read, and a polyline becomes a single edge that holds all its vertices and
      // the closed state.
      if ((path.path_flags & HatchBoundaryPath::kPolylineFlag) != 0) {
        entities::PolylineEdge poly;
        poly.vertices.assign(path.polyline_vertices.begin(), path.polyline_vertices.end());
        poly.closed = path.is_closed;
        edges.emplace_back(std::move(poly));
        // Keeps the loop's own flags in step with the polyline edge stored in it.
        loop.flags |= entities::BoundaryPath::kPolylineFlag;
      } else {
        for (HatchEdge& e : path.edges) {
          // Only elliptic arcs are converted, in place before the move: a start angle of 1.5708
          // becomes about 90. Other edge types pass through with their values unchanged.
          if (auto* arc = std::get_if<entities::EllipticArcEdge>(&e)) {
            arc->start_angle *= kContextRadToDeg;
            arc->end_angle *= kContextRadToDeg;
          }
          // The two edge variants are distinct types, so each alternative is unwrapped and moved
          // into the target variant.
          std::visit([&edges](auto& edge) { edges.emplace_back(std::move(edge)); }, e);
        }
      }
      loop.edges = std::move(edges);
    }
    h.loops.push_back(std::move(loop));
  }
  return h;
}

// Expects a name that is_dimension_context_class accepts, since any name not tested here falls
// through to the ordinate kind. The block handle is left to the caller.
objects::DimensionContextData read_dimension_context(DwgMergedReader& r, std::string_view upper_name) {
  using objects::DimensionContextKind;
  objects::DimensionContextData d;
  d.text_location = rd2(r);
  d.flag293 = b(r);
  d.value140 = bd(r);
  // The list is in stream order, not numeric order; sorting it would put the bits into the wrong
  // flags.
  for (bool* flag : {&d.flag294, &d.flag298, &d.flag291, &d.flag70, &d.flag292, &d.flag71}) *flag = b(r);
  d.byte280 = rc(r);
  for (bool* flag : {&d.flag295, &d.flag296, &d.flag297}) *flag = b(r);
  // Says whether a second point is stored. Diametric, large radial and ordinate records have two
  // points; aligned, angular and radial ones have one.
  bool two = true;
  if (upper_name == "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::Aligned;
    two = false;
  } else if (upper_name == "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::Angular;
    two = false;
  } else if (upper_name == "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::Diametric;
  } else if (upper_name == "ACDB_RADIMOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::Radial;
    two = false;
  } else if (upper_name == "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::RadialLarge;
  } else {
    d.sub_kind = DimensionContextKind::Ordinate;
  }
  d.first_point = bd3(r);
  if (two) d.second_point = bd3(r);
  return d;
}

// Must list the same names as the chain in read_dimension_context, plus the ordinate one, which
// that chain handles by its final else.
bool is_dimension_context_class(std::string_view n) {
  return n == "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS" || n == "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS" ||
         n == "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS" || n == "ACDB_RADIMOBJECTCONTEXTDATA_CLASS" ||
         n == "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS" || n == "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS";
}

}  // namespace

std::optional<objects::ObjectContextData> read_object_context_data(DwgMergedReader& r, std::string_view upper_name,
                                                                   DwgVersion version, DxfVersion dxf_version) {
  using objects::ContextDataKind;
  // The name is compared exactly and before any read, so a name that matches nothing leaves the
  // reader where it was.
  ContextDataKind kind;
  if (upper_name == "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::AnnotationScale;
  } else if (upper_name == "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::MText;
  } else if (upper_name == "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::MTextAttribute;
  } else if (upper_name == "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::MultiLeader;
  } else if (upper_name == "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::BlockReference;
  } else if (upper_name == "ACDB_TEXTOBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::Text;
  } else if (upper_name == "ACDB_LEADEROBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::Leader;
  } else if (upper_name == "ACDB_FCFOBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::FeatureControlFrame;
  } else if (upper_name == "ACDB_HATCHSCALECONTEXTDATA_CLASS") {
    kind = ContextDataKind::HatchScale;
  } else if (upper_name == "ACDB_HATCHVIEWCONTEXTDATA_CLASS") {
    kind = ContextDataKind::HatchView;
  } else if (is_dimension_context_class(upper_name)) {
    kind = ContextDataKind::Dimension;
  } else {
    return std::nullopt;
  }
  objects::ObjectContextData o;
  o.context_kind = kind;
  o.class_version = bs(r);
  o.is_default = b(r);
  o.scale_handle = h(r);
  switch (kind) {
    // This kind has nothing beyond the three shared fields, so data keeps its default.
    case ContextDataKind::AnnotationScale: break;
    case ContextDataKind::MText: o.data = read_mtext_context(r); break;
    case ContextDataKind::MTextAttribute: o.data = read_mtext_attribute_context(r, dxf_version); break;
    case ContextDataKind::MultiLeader: o.data = read_multileader_context(r, version, true); break;
    case ContextDataKind::BlockReference: {
      objects::BlockReferenceContextData br;
      br.rotation = bd(r);
      br.insertion_point = bd3(r);
      br.scale = bd3(r);
      o.data = br;
      break;
    }
    case ContextDataKind::Text: o.data = read_text_context(r); break;
    case ContextDataKind::Leader: o.data = read_leader_context(r); break;
    case ContextDataKind::FeatureControlFrame: {
      objects::FeatureControlFrameContextData f;
      f.location = bd3(r);
      f.x_direction = bd3(r);
      o.data = f;
      break;
    }
    case ContextDataKind::HatchScale: o.data = read_hatch_context(r, version); break;
    case ContextDataKind::HatchView: {
      // The view kind is the scale kind's layout followed by the view fields, so the shared part
      // has to be read first.
      objects::HatchContextData hv = read_hatch_context(r, version);
      hv.view.view_point = bd3(r);
      hv.view.view_rotation = bd(r);
      hv.view.flag = b(r);
      hv.view.viewport_handle = h(r);
      o.data = std::move(hv);
      break;
    }
    case ContextDataKind::Dimension: {
      objects::DimensionContextData d = read_dimension_context(r, upper_name);
      // Comes after the scale handle read above, so the two handles must keep this order.
      d.block_handle = h(r);
      o.data = d;
      break;
    }
    default: break;
  }
  return o;
}

}  // namespace drevanto::io::dwg
