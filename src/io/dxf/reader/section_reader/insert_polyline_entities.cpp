// INSERT (with its attributes), POLYLINE (with its vertices) and LWPOLYLINE records.
#include <algorithm>
#include <cmath>

#include "entities/insert.hpp"
#include "entities/lw_polyline.hpp"
#include "entities/polyface_mesh.hpp"
#include "entities/polygon_mesh.hpp"
#include "entities/polyline.hpp"
#include "entities/polyline_2d.hpp"
#include "entities/polyline_3d.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Only the letters a to z change, by the fixed distance of 32 between the two ASCII cases; other
// bytes pass through, so UTF-8 text stays intact. The result is a new string, which
// read_insert_entity can still compare after the pair it came from has been moved away.
std::string trimmed_upper(std::string_view v) {
  std::string s(trim_unicode(v));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A magnitude below 1e-12 becomes plus 1e-12, so an insert never ends up with a zero scale to
// divide by. Mirroring survives for ordinary values: -2 is returned as -2, while 0 becomes 1e-12.
double at_least_tiny(double s) { return std::fabs(s) < 1e-12 ? 1e-12 : s; }

}  // namespace

namespace {

// The pairs of a SEQEND record, up to the next record; its own handle (code 5), or none.
Result<std::optional<Handle>> read_sequence_end_handle(SectionReader& sr) {
  std::optional<Handle> handle;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // The first code 5 that yields a handle wins; later ones are passed over.
    if (p.code == 5 && !handle) handle = parse_handle(p.value);
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  // A handle of 0 counts as no handle, so the callers need only test whether one is present.
  if (handle == Handle{0}) handle.reset();
  return handle;
}

}  // namespace

// Works in two phases. The insert's own pairs are read up to the next record, then, if code 66
// asked for it, the ATTRIB records and the closing SEQEND are taken straight from the stream. A
// record that belongs to neither goes back to the stream for whoever reads next.
EntityReadResult read_insert_entity(SectionReader& sr, const EntityReadInput& in) {
  entities::Insert e;
  std::string layer = "0";
  // Held apart until all pairs are read, because whether the index applies depends on a true
  // colour that may come before or after it.
  std::optional<Color> aci;
  LineWeight weight = LineWeight::by_layer();
  // Stays false without a code 66 of exactly 1, and then the stream is left untouched after the
  // insert's own pairs.
  bool attributes_follow = false;
  bool view_rep = false;
  PointAccumulator at, normal;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    switch (p.code) {
      case 2: e.block_name = std::move(p.value); return {};
      case 8: layer = std::move(p.value); return {};
      case 10: case 20: case 30: at.take(p); return {};
      case 41: take_real(p, e.x_scale); return {};
      case 42: take_real(p, e.y_scale); return {};
      case 43: take_real(p, e.z_scale); return {};
      case 44: take_real(p, e.column_spacing); return {};
      case 45: take_real(p, e.row_spacing); return {};
      case 50: take_angle(p, e.rotation); return {};
      case 62:
        if (const auto v = p.as_int16()) aci = Color::from_index(*v);
        return {};
      case 66: {
        const auto v = p.as_int16();
        attributes_follow = v && *v == 1;
        return {};
      }
      case 70:
        // Counts of 0 or less become 1, so the grid has at least one cell. The limit must come
        // before the cast: -3 cast straight to unsigned would read as 65533 columns.
        if (const auto v = p.as_int16()) e.column_count = static_cast<std::uint16_t>(std::max<std::int16_t>(*v, 1));
        return {};
      case 71:
        if (const auto v = p.as_int16()) e.row_count = static_cast<std::uint16_t>(std::max<std::int16_t>(*v, 1));
        return {};
      // Follows the latest subclass marker, so any other code 100 switches it off again. It
      // decides what a following 330 means.
      case 100: view_rep = ascii_iequals(trim_unicode(p.value), "AcDbViewRepBlockReference"); return {};
      case 210: case 220: case 230: normal.take(p); return {};
      // The same code has two meanings. Before the view representation marker it goes to the
      // common entity data, after it it is the insert's own view_rep_handle.
      case 330:
        if (!view_rep) return apply_common_entity_pair(sr, p, e.common);
        e.view_rep_handle = p.as_handle();
        return {};
      case 370: take_line_weight(p, weight); return {};
      default: return apply_common_entity_pair(sr, p, e.common);
    }
  });
  if (!ok) return Unexpected(ok.error());
  // X and Y count only as a pair; with one of them missing the point keeps its start value, Z
  // included. Z alone is optional, so 10 and 20 without 30 still place the insert.
  if (at.seen[0] && at.seen[1]) {
    e.insertion_point.x = at.v[0];
    e.insertion_point.y = at.v[1];
    if (at.seen[2]) e.insertion_point.z = at.v[2];
  }
  normal.apply_to(e.normal);
  // Done after the loop, so it covers whatever value each scale ended up with, even when its code
  // came more than once.
  e.x_scale = at_least_tiny(e.x_scale);
  e.y_scale = at_least_tiny(e.y_scale);
  e.z_scale = at_least_tiny(e.z_scale);
  e.common.layer = std::move(layer);
  e.common.line_weight = weight;
  // A true colour wins over the index of code 62 in whichever order the two stood in the record.
  if (aci && !e.common.color.is_true_color()) e.common.color = *aci;

  // Ends at the end of the stream, at a pair that starts no record, at SEQEND or at any other
  // record. An error inside an attribute fails the whole insert.
  while (attributes_follow) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    if (p.code != 0) {
      // The pair is moved back into the stream, so p must not be read after this.
      sr.stream.push_back(std::move(p));
      break;
    }
    const std::string name = trimmed_upper(p.value);
    if (name == "ATTRIB") {
      auto a = read_attribute_record(sr);
      if (!a) return Unexpected(a.error());
      e.attributes.push_back(std::move(*a));
      continue;
    }
    if (name == "SEQEND") {
      // Kept, so that a file read and written again keeps the sequence end's handle.
      auto h = read_sequence_end_handle(sr);
      if (!h) return Unexpected(h.error());
      // The SEQEND record is consumed either way, but its handle is kept only when at least one
      // attribute was read. A kept handle is also reported to the document as in use.
      if (!e.attributes.empty()) {
        e.seqend_handle = *h;
        if (*h) in.doc.keep_handle_in_use(**h);
      }
      break;
    }
    // Another entity begins here, without a SEQEND before it. Its opening pair must go back, or
    // that entity would lose its start and be skipped.
    sr.stream.push_back(std::move(p));
    break;
  }
  return document::EntityPtr(std::make_shared<entities::Insert>(std::move(e)));
}

namespace {

// A vertex before its polyline's kind is settled. It holds what any of the plain kinds may need,
// and read_polyline_entity copies out the part that the chosen kind has room for.
struct RawVertex {
  std::string layer = "0";
  Vector3 location;
  double start_width = 0.0;
  double end_width = 0.0;
  double bulge = 0.0;
  double tangent = 0.0;
  Handle handle = 0;
  std::vector<Handle> reactors;
  std::int16_t flags = 0;
  // Set when a width was really given, which tells an explicit 0 from a missing one. A 2D polyline
  // fills only missing widths from its own defaults.
  bool start_given = false;
  bool end_given = false;
};

// Collects everything from the POLYLINE header and its vertices without deciding the kind.
// read_vertex sorts the vertices into three lists by their flags, and both the header flags and
// those lists decide the kind once the sequence has ended.
struct PolylineReading {
  entities::EntityCommon common;
  std::int16_t flags = 0;
  double elevation = 0.0, thickness = 0.0, start_width = 0.0, end_width = 0.0;
  std::int16_t m = 0, n = 0, m_density = 0, n_density = 0, curve = 0;
  PointAccumulator normal;
  std::vector<RawVertex> plain;
  std::vector<entities::PolyfaceVertex> face_vertices;
  std::vector<entities::PolyfaceFace> faces;

  // One VERTEX record after its 0/VERTEX pair.
  Result<void> read_vertex(SectionReader& sr) {
    RawVertex v;
    // Codes 71 to 74 that do not occur leave their index at 0.
    std::array<std::int16_t, 4> index{};
    std::optional<Color> color;
    PointAccumulator at;
    // A scratch target for the brace groups. Only its reactors are carried over to the vertex; the
    // rest is dropped with it.
    entities::EntityCommon links;
    auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
      switch (p.code) {
        case 5:
          if (const auto h = p.as_handle()) v.handle = *h;
          break;
        case 8: v.layer = std::move(p.value); break;
        case 102:
          // The brace groups as an entity's: the reactors are kept.
          if (auto r = apply_common_entity_pair(sr, p, links); !r) return Unexpected(r.error());
          break;
        case 10: case 20: case 30: at.take(p); break;
        case 40:
          // A pair that holds no real does not count as given, so the polyline's default width
          // still applies.
          if (p.is_real()) v.start_given = true;
          take_real(p, v.start_width);
          break;
        case 41:
          if (p.is_real()) v.end_given = true;
          take_real(p, v.end_width);
          break;
        case 42: take_real(p, v.bulge); break;
        case 50: take_angle(p, v.tangent); break;
        case 62:
          if (const auto c = p.as_int16()) color = Color::from_index(*c);
          break;
        case 70:
          if (const auto f = p.as_int16()) v.flags = *f;
          break;
        case 71: case 72: case 73: case 74:
          // The code gives the position: 71 fills index 0 and 74 fills index 3.
          if (const auto i = p.as_int16()) index[static_cast<std::size_t>(p.code - 71)] = *i;
          break;
        case 420:
          // The range admits a 32-bit value written signed or unsigned, and the mask keeps the low
          // 24 bits: -1 and 4294967295 both give 0xFFFFFF. Codes 62 and 420 set the same variable,
          // so the later one in the record wins.
          if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= static_cast<std::int64_t>(UINT32_MAX))
            color = Color::from_true_color_value(static_cast<std::uint32_t>(p.integer) & 0xFFFFFFu);
          break;
        default: break;
      }
      return {};
    });
    if (!ok) return Unexpected(ok.error());
    if (!links.reactors().empty()) v.reactors = links.reactors();
    // Each axis counts on its own here: a vertex point is a plain x, y, z triple.
    for (int i = 0; i < 3; ++i)
      if (at.seen[i]) (&v.location.x)[i] = at.v[i];
    const auto f = static_cast<std::uint16_t>(v.flags);
    // Bits 128 and 64 together mark a polyface vertex and 128 alone a face. Flags of 192 therefore
    // go to face_vertices, 128 to faces, and 64 or 32 to the plain vertices. The test for both
    // bits must come first, since the second test would also accept 192.
    if ((f & 128) && (f & 64)) {
      // The vertex and face records keep their own handle and layer, as the writer gives them back.
      entities::PolyfaceVertex pv;
      pv.common.handle = v.handle;
      pv.common.layer = v.layer;
      pv.common.set_reactors(std::move(v.reactors));
      pv.location = v.location;
      // The mask 0xFB keeps the low byte without bit 4, so 196 is stored as 192.
      pv.flags = static_cast<std::uint16_t>(f & 0xFB);
      face_vertices.push_back(std::move(pv));
    } else if (f & 128) {
      entities::PolyfaceFace face;
      face.common.handle = v.handle;
      face.common.layer = v.layer;
      face.common.set_reactors(std::move(v.reactors));
      // The mask 0xBB drops bits 64 and 4 from the low byte; 64 is already clear in this branch.
      face.flags = static_cast<std::uint16_t>(f & 0xBB);
      // The four numbers are stored as read, signs included, with no check here against the
      // vertices collected so far.
      face.vertex_indices = index;
      face.color = color;
      faces.push_back(std::move(face));
    } else {
      plain.push_back(std::move(v));
    }
    return {};
  }
};

}  // namespace

// One loop reads both the header pairs and the records after them: read_vertex stops before the
// next 0 pair, which then comes back here. The loop ends at SEQEND, at another record or at the
// end of the stream. Only then is the kind chosen, testing 64, 16 and 8 in that order, with the 2D
// polyline as what remains.
EntityReadResult read_polyline_entity(SectionReader& sr, const EntityReadInput& in) {
  PolylineReading r;
  std::optional<Handle> seqend;  // kept by every polyline kind
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    if (p.code == 0) {
      if (p.value == "VERTEX") {
        if (auto v = r.read_vertex(sr); !v) return Unexpected(v.error());
        continue;
      }
      if (p.value == "SEQEND") {
        auto h = read_sequence_end_handle(sr);
        if (!h) return Unexpected(h.error());
        // Release-12 records are renumbered after the read, which a kept SEQEND handle would
        // not follow.
        if (in.doc.version != DxfVersion::AC1009) {
          seqend = *h;
          if (seqend) in.doc.keep_handle_in_use(*seqend);
        }
        break;
      }
      // A polyline without SEQEND ends here, and the next record's opening pair is left for its
      // own reader.
      sr.stream.push_back(std::move(p));
      break;
    }
    switch (p.code) {
      case 8: r.common.layer = std::move(p.value); break;
      // Only the third coordinate of the header point has a use, as the elevation; codes 10 and 20
      // get no case of their own.
      case 30: take_real(p, r.elevation); break;
      case 39: take_real(p, r.thickness); break;
      case 40: take_real(p, r.start_width); break;
      case 41: take_real(p, r.end_width); break;
      case 62: take_color_index(p, r.common.color); break;
      case 70: if (const auto v = p.as_int16()) r.flags = *v; break;
      case 71: if (const auto v = p.as_int16()) r.m = *v; break;
      case 72: if (const auto v = p.as_int16()) r.n = *v; break;
      case 73: if (const auto v = p.as_int16()) r.m_density = *v; break;
      case 74: if (const auto v = p.as_int16()) r.n_density = *v; break;
      case 75: if (const auto v = p.as_int16()) r.curve = *v; break;
      case 210: case 220: case 230: r.normal.take(p); break;
      case 370: take_line_weight(p, r.common.line_weight); break;
      default:
        if (auto c = apply_common_entity_pair(sr, p, r.common); !c) return Unexpected(c.error());
        break;
    }
  }

  const auto flags = static_cast<std::uint16_t>(r.flags);
  const Vector3 normal = r.normal.complete() ? r.normal.value() : Vector3::unit_z();
  // The records count as much as the flag: with header flags of 0, a single vertex with bit 128 is
  // enough to make a polyface mesh. This and each later branch move data out of r, so each has to
  // return.
  if ((flags & 64) || !r.face_vertices.empty() || !r.faces.empty()) {
    entities::PolyfaceMesh e;
    e.common = std::move(r.common);
    e.flags = static_cast<std::uint16_t>(flags & 0xFF);
    e.elevation = r.elevation;
    e.vertices = std::move(r.face_vertices);
    e.faces = std::move(r.faces);
    e.seqend_handle = seqend;
    return document::EntityPtr(std::make_shared<entities::PolyfaceMesh>(std::move(e)));
  }
  // Reached only when no polyface data was found, so the vertices are all in the plain list.
  if (flags & 16) {
    entities::PolygonMesh e;
    e.common = std::move(r.common);
    e.flags = static_cast<std::uint16_t>(flags & entities::PolygonMesh::kSourceFlagMask);
    e.m_vertex_count = r.m;
    e.n_vertex_count = r.n;
    e.m_density = r.m_density;
    e.n_density = r.n_density;
    e.seqend_handle = seqend;
    e.smooth_type = entities::normalize_smooth_type(r.curve);
    e.elevation = r.elevation;
    e.normal = normal;
    e.vertices.reserve(r.plain.size());
    for (const RawVertex& v : r.plain) {
      entities::PolygonMeshVertex mv;
      mv.common.handle = v.handle;
      mv.common.layer = v.layer;
      mv.location = v.location;
      // Bit 64 only says what the record is.
      mv.flags = static_cast<std::uint16_t>(v.flags & ~64);
      e.vertices.push_back(std::move(mv));
    }
    return document::EntityPtr(std::make_shared<entities::PolygonMesh>(std::move(e)));
  }
  if (flags & 8) {
    entities::Polyline3D e;
    e.common = std::move(r.common);
    // The header bits are taken apart into separate fields: flags of 137, which is 128 + 8 + 1,
    // give a closed 3D polyline with linetype generation on.
    e.closed = flags & 1;
    e.spline_fit = flags & 4;
    e.seqend_handle = seqend;
    // These are constants because of the branch order: bit 8 is set, and 64 and 16 have already
    // been ruled out.
    e.is_3d = true;
    e.polygon_mesh = false;
    e.closed_n = flags & 32;
    e.polyface = false;
    e.linetype_generation = flags & 128;
    e.smooth_type = entities::normalize_smooth_type(r.curve);
    e.start_width = r.start_width;
    e.end_width = r.end_width;
    e.elevation = r.elevation;
    e.normal = normal;
    e.vertices.reserve(r.plain.size());
    // Not const, since the layer and reactors are moved out of each raw vertex.
    for (RawVertex& v : r.plain)
      e.vertices.push_back(
          {std::move(v.layer), v.handle, v.location, static_cast<std::uint16_t>(v.flags), std::move(v.reactors)});
    return document::EntityPtr(std::make_shared<entities::Polyline3D>(std::move(e)));
  }
  entities::Polyline2D e;
  e.common = std::move(r.common);
  e.seqend_handle = seqend;
  e.flags = flags;
  e.smooth_type = entities::normalize_smooth_type(r.curve);
  e.thickness = r.thickness;
  e.elevation = r.elevation;
  e.normal = normal;
  bool own_widths = false;
  e.vertices.reserve(r.plain.size());
  for (const RawVertex& v : r.plain) {
    // One width on one vertex is enough. With polyline widths of 0.5 and a single vertex giving
    // 0.2 for its start, that start is 0.2, every other width is 0.5, and the polyline's own
    // widths become 0. With no vertex width at all, the vertices and the polyline both hold 0.5.
    own_widths = own_widths || v.start_given || v.end_given;
    entities::Vertex2D out;
    out.location = v.location;
    out.start_width = v.start_given ? v.start_width : r.start_width;
    out.end_width = v.end_given ? v.end_width : r.end_width;
    out.bulge = v.bulge;
    out.tangent_direction = v.tangent;
    out.flags = static_cast<std::uint8_t>(v.flags & 0xFF);
    out.handle = v.handle;
    e.vertices.push_back(out);
  }
  // Once vertices carry their own widths, the defaults have been copied into those that lacked
  // one, so the polyline's pair is cleared.
  e.start_width = own_widths ? 0.0 : r.start_width;
  e.end_width = own_widths ? 0.0 : r.end_width;
  return document::EntityPtr(std::make_shared<entities::Polyline2D>(std::move(e)));
}

// The vertices are not records of their own here but runs of pairs, so order matters: 10 starts a
// vertex, 20 completes it, and the 40, 41, 42 and 91 that follow belong to the last completed one.
EntityReadResult read_lwpolyline_entity(SectionReader& sr, const EntityReadInput&) {
  entities::LwPolyline e;
  // An X waiting for its Y. A second 10 before any 20 replaces it, and one still waiting when the
  // record ends adds no vertex.
  std::optional<double> pending_x;
  PointAccumulator normal;
  // A real for the last vertex read (widths and bulge); dropped before the first vertex.
  auto to_last = [&](const DxfCodePair& p) { return p.is_real() && !e.vertices.empty(); };
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    switch (p.code) {
      case 8: e.common.layer = std::move(p.value); return {};
      case 10:
        if (p.is_real()) pending_x = p.real;
        return {};
      case 20:
        // A 20 without a waiting X adds nothing. The X is used up even when the Y is not a real,
        // so it cannot pair with a later 20.
        if (pending_x && p.is_real()) e.vertices.push_back({{*pending_x, p.real}, 0.0, 0.0, 0.0, 0});
        pending_x.reset();
        return {};
      case 38: take_real(p, e.elevation); return {};
      case 39: take_real(p, e.thickness); return {};
      case 40: if (to_last(p)) e.vertices.set_start_width(e.vertices.size() - 1, p.real); return {};
      case 41: if (to_last(p)) e.vertices.set_end_width(e.vertices.size() - 1, p.real); return {};
      case 42: if (to_last(p)) e.vertices.set_bulge(e.vertices.size() - 1, p.real); return {};
      case 43: take_real(p, e.constant_width); return {};
      case 62: take_color_index(p, e.common.color); return {};
      case 70:
        if (const auto v = p.as_int16()) {
          // Bits 1 and 128 are independent: 129 sets both fields, 128 only the second. Without a
          // usable code 70 both keep their start values.
          e.closed = (*v & 1) != 0;
          e.linetype_generation = (*v & 128) != 0;
        }
        return {};
      case 91:
        // As with widths and bulge, an id before the first vertex has no owner and is dropped.
        if (!e.vertices.empty())
          if (const auto id = p.as_int32()) e.vertices.set_id(e.vertices.size() - 1, *id);
        return {};
      case 210: case 220: case 230: normal.take(p); return {};
      case 370: take_line_weight(p, e.common.line_weight); return {};
      default: return apply_common_entity_pair(sr, p, e.common);
    }
  });
  if (!ok) return Unexpected(ok.error());
  normal.apply_to(e.normal);
  return document::EntityPtr(std::make_shared<entities::LwPolyline>(std::move(e)));
}

}  // namespace drevanto::io::dxf::reader
