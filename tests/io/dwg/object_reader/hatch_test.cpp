// HATCH and MPOLYGON bodies: records written field by field with the bit writer, read back, and
// damaged copies of them.
#include <gtest/gtest.h>

#include <random>
#include <span>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::Streams;
using test::error_of;

// --- The writer side, field by field in stream order ---------------------------------------------

void write_vertices(FieldWriter& m, std::span<const entities::PolylineEdgeVertex> vs, bool bulges) {
  // Whether bulges follow is not recorded here, so the caller must already have written the flag
  // it passes as `bulges`.
  m.bl(static_cast<std::int32_t>(vs.size()));
  for (const auto& v : vs) {
    m.rd(v.x);
    m.rd(v.y);
    if (bulges) m.bd(v.bulge);
  }
}

// One flag covers the whole loop: a single nonzero bulge makes each vertex carry one. A loop that
// was flagged but holds only zero bulges would be written again without them.
bool any_bulge(const HatchBoundaryPath& p) {
  for (const auto& v : p.polyline_vertices)
    if (v.bulge != 0.0) return true;
  return false;
}

// Writes a type code from 1 to 4 and then the fields of that kind. The family matters only to
// splines, whose fit points are stored from AC24 on.
void write_edge(FieldWriter& m, const HatchEdge& edge, DwgVersion f) {
  if (const auto* e = std::get_if<entities::LineEdge>(&edge)) {
    m.rc(1);
    m.rd2(e->start);
    m.rd2(e->end);
  } else if (const auto* e = std::get_if<entities::CircularArcEdge>(&edge)) {
    m.rc(2);
    m.rd2(e->center);
    m.bd(e->radius);
    m.bd(e->start_angle);
    m.bd(e->end_angle);
    m.b(e->counter_clockwise);
  } else if (const auto* e = std::get_if<entities::EllipticArcEdge>(&edge)) {
    m.rc(3);
    m.rd2(e->center);
    m.rd2(e->major_axis);
    m.bd(e->minor_ratio);
    m.bd(e->start_angle);
    m.bd(e->end_angle);
    m.b(e->counter_clockwise);
  } else {
    // The last remaining alternative; std::get would throw if the variant held something else.
    const auto& s = std::get<entities::SplineEdge>(edge);
    m.rc(4);
    m.bl(s.degree);
    m.b(s.rational);
    m.b(s.periodic);
    // Both counts come before either list, so a reader knows both sizes before the first knot.
    m.bl(static_cast<std::int32_t>(s.knots.size()));
    m.bl(static_cast<std::int32_t>(s.control_points.size()));
    for (const double k : s.knots) m.bd(k);
    for (const auto& p : s.control_points) {
      m.rd(p.x);
      m.rd(p.y);
      // Weights are stored for rational splines only. For others the reader must supply 1.0, which
      // the samples use so that they compare equal.
      if (s.rational) m.bd(p.weight);
    }
    if (f >= DwgVersion::AC24) {
      m.bl(static_cast<std::int32_t>(s.fit_points.size()));
      // With no fit points the count of zero is still written, but the two tangents are left out.
      if (!s.fit_points.empty()) {
        for (const auto& p : s.fit_points) m.rd2(p);
        m.rd2(s.start_tangent);
        m.rd2(s.end_tangent);
      }
    }
  }
}

// A HATCH loop with its flag word, or an MPOLYGON loop.
void write_path(FieldWriter& m, const HatchBoundaryPath& p, DwgVersion f, bool mpolygon, bool extra_bit = false) {
  // An MPOLYGON loop has no flag word, closed bit, edge list or source count. It opens with a bit,
  // then one more for degenerate loops, then the bulge flag and the vertices.
  if (mpolygon) {
    m.b(false);
    if (extra_bit) m.b(true);
    m.b(any_bulge(p));
    write_vertices(m, p.polyline_vertices, any_bulge(p));
    return;
  }
  m.bl(static_cast<std::int32_t>(p.path_flags));
  // The flag word decides the form: either a polyline with its two bits and vertices, or a counted
  // list of edges.
  if (p.path_flags & HatchBoundaryPath::kPolylineFlag) {
    m.b(any_bulge(p));
    m.b(p.is_closed);
    write_vertices(m, p.polyline_vertices, any_bulge(p));
  } else {
    m.bl(static_cast<std::int32_t>(p.edges.size()));
    for (const auto& e : p.edges) write_edge(m, e, f);
  }
  // Only the number of source objects is stored with the loop. Their handles go to the handle
  // stream, written at the end of write_hatch.
  m.bl(p.source_boundary_count);
}

// Writes a body in the order in which the reader must take it. The lists in `sources` have to
// match the source_boundary_count of the loops one for one, since nothing in the handle stream
// marks where one loop's handles end.
void write_hatch(Streams& s, const HatchBody& body, const std::vector<std::vector<Handle>>& sources = {}) {
  FieldWriter& m = s.main;
  const DwgVersion f = s.family();
  if (body.is_mpolygon) m.bs(static_cast<std::int16_t>(body.mpolygon_prefix));
  // The gradient block is written from AC18 on, even for a hatch without a gradient; earlier
  // records go straight to the elevation.
  if (f >= DwgVersion::AC18) {
    m.bl(body.is_gradient);
    m.bl(body.gradient_reserved);
    m.bd(body.gradient_angle);
    m.bd(body.gradient_shift);
    m.bl(body.single_color_gradient);
    m.bd(body.gradient_tint);
    m.bl(static_cast<std::int32_t>(body.gradient_colors.size()));
    for (const auto& c : body.gradient_colors) {
      m.bd(c.value);
      m.bs(0);
      // The palette index fills the low bits under a fixed high byte, so index 5 becomes
      // 0xC3000005.
      m.bl(static_cast<std::int32_t>(0xC3000000u | c.color.palette_index()));
      // Bit 0 announces a colour name and bit 1 a book name. "Ocean" alone gives 1, "Sand" with
      // "Book" gives 3, and the strings follow in that order.
      m.rc(static_cast<std::uint8_t>((c.color_name ? 1 : 0) | (c.book_name ? 2 : 0)));
      if (c.color_name) s.texts().t(*c.color_name);
      if (c.book_name) s.texts().t(*c.book_name);
    }
    s.texts().t(body.gradient_name);
  }
  m.bd(body.elevation);
  m.bd3(body.normal);
  s.texts().t(body.pattern_name);
  m.b(body.solid_fill);
  if (!body.is_mpolygon) m.b(body.associative);
  m.bl(static_cast<std::int32_t>(body.paths.size()));
  bool derived = false;
  for (const auto& p : body.paths) {
    write_path(m, p, f, body.is_mpolygon);
    // One derived loop anywhere in the list is enough to add the pixel size further down, so the
    // flags are gathered over all loops.
    derived = derived || (p.path_flags & HatchBoundaryPath::kDerivedFlag);
  }
  // MPOLYGON leaves out the style, as it does the associative bit above; the pattern type is
  // common to both.
  if (!body.is_mpolygon) m.bs(static_cast<std::int16_t>(body.style));
  m.bs(static_cast<std::int16_t>(body.pattern_type));
  // A solid fill has no angle, scale or line definitions, and the next field follows the pattern
  // type at once.
  if (!body.solid_fill) {
    m.bd(body.pattern_angle);
    m.bd(body.pattern_scale);
    m.b(body.pattern_double);
    // The line and dash counts are 16-bit values, unlike the 32-bit counts of loops and vertices.
    m.bs(static_cast<std::int16_t>(body.pattern_lines.size()));
    for (const auto& l : body.pattern_lines) {
      m.bd(l.angle);
      m.bd2(l.base_point);
      m.bd2(l.offset);
      m.bs(static_cast<std::int16_t>(l.dash_lengths.size()));
      for (const double d : l.dash_lengths) m.bd(d);
    }
  }
  if (!body.is_mpolygon) {
    // Written only after a derived loop. A reader that expected it at other times would take the
    // seed count for part of a number.
    if (derived) m.bd(body.pixel_size);
    m.bl(static_cast<std::int32_t>(body.seed_points.size()));
    for (const auto& p : body.seed_points) m.rd2(p);
  } else {
    m.cmc_index(body.fill_color.palette_index());
    m.rd2(body.offset_vector);
    m.bl(static_cast<std::int32_t>(body.degenerate_paths.size()));
    // Degenerate loops have the same layout as the main ones plus the extra bit, hence the last
    // argument.
    for (const auto& p : body.degenerate_paths) write_path(m, p, f, true, true);
  }
  // All handles are written back to back; a reader divides them by the counts stored with the
  // loops.
  for (const auto& list : sources)
    for (const Handle h : list) s.handles.h(h, 4);
}

// --- Sample bodies ----------------------------------------------------------------------------------

HatchBoundaryPath polyline_path(std::uint32_t flags, std::vector<entities::PolylineEdgeVertex> vs, bool closed,
                                std::int32_t sources = 0) {
  HatchBoundaryPath p;
  // The polyline flag is added whatever the caller passes, so `flags` needs to name only the other
  // bits.
  p.path_flags = flags | HatchBoundaryPath::kPolylineFlag;
  p.polyline_vertices = std::move(vs);
  p.is_closed = closed;
  p.source_boundary_count = sources;
  return p;
}

entities::SplineEdge sample_spline(bool rational, bool fit_points) {
  entities::SplineEdge s;
  s.degree = 3;
  s.rational = rational;
  s.periodic = false;
  // Eight knots fit four control points of degree 3: 4 + 3 + 1 = 8.
  s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  // Weights other than 1 appear only in the rational form. In the plain form they would not be
  // written and could not be read back equal.
  s.control_points = {{0, 0, rational ? 0.5 : 1.0}, {1, 2, 1.0}, {3, 2, rational ? 2.0 : 1.0}, {4, 0, 1.0}};
  if (fit_points) {
    s.fit_points = {{0, 0}, {2, 1.5}, {4, 0}};
    s.start_tangent = {1, 1};
    s.end_tangent = {1, -1};
  }
  return s;
}

// Holds one edge of each kind, with the spline at index 3, where a test below replaces it. The
// polyline flag stays clear so that the edge list is written.
HatchBoundaryPath edge_path(DwgVersion f, std::int32_t sources) {
  HatchBoundaryPath p;
  p.path_flags = 0x1;
  p.edges.emplace_back(entities::LineEdge{{0, 0}, {10, 0}});
  p.edges.emplace_back(entities::CircularArcEdge{{10, 5}, 5.0, -1.5707963267948966, 1.5707963267948966, true});
  p.edges.emplace_back(entities::EllipticArcEdge{{5, 10}, {5, 0}, 0.5, 0.0, 3.141592653589793, false});
  // Fit points are added only where the release can store them; otherwise they would be lost in
  // writing.
  p.edges.emplace_back(sample_spline(true, f >= DwgVersion::AC24));
  p.source_boundary_count = sources;
  return p;
}

// Fills only what the given family and fill kind can store, because a field the writer skips would
// come back as its default. The three loops declare 1, 2 and 0 source objects.
HatchBody sample_hatch(DwgVersion f, bool solid) {
  HatchBody b;
  if (f >= DwgVersion::AC18) {
    b.is_gradient = true;
    b.gradient_reserved = 7;
    b.gradient_angle = 0.25;
    b.gradient_shift = 0.5;
    b.single_color_gradient = true;
    b.gradient_tint = 0.75;
    b.gradient_colors.push_back({std::string("Ocean"), std::nullopt, 0.0, Color::index(5)});
    b.gradient_colors.push_back({std::string("Sand"), std::string("Book"), 1.0, Color::index(2)});
    b.gradient_name = "LINEAR";
  }
  b.elevation = 2.5;
  b.normal = {0, 0, 1};
  b.pattern_name = solid ? "SOLID" : "ANSI31";
  b.solid_fill = solid;
  b.associative = true;
  b.paths.push_back(polyline_path(0x1, {{0, 0, 0}, {4, 0, 0.5}, {4, 4, 0}, {0, 4, 0}}, true, 1));
  b.paths.push_back(edge_path(f, 2));
  // An open loop, so that the closed bit is seen with both values.
  b.paths.push_back(polyline_path(0x10, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, false, 0));
  b.style = 1;
  b.pattern_type = 1;
  if (!solid) {
    b.pattern_angle = 0.785;
    b.pattern_scale = 2.0;
    b.pattern_double = true;
    b.pattern_lines.push_back({0.785, {0, 0}, {-0.088, 0.088}, {}});
    b.pattern_lines.push_back({1.57, {0.5, 0}, {0, 1}, {0.25, -0.125}});
  }
  b.seed_points = {{1.5, 1.5}, {3, 3}};
  return b;
}

HatchBody sample_mpolygon(DwgVersion f) {
  // Starts from the patterned hatch and then clears the associative bit, style and seeds, none of
  // which an MPOLYGON record contains.
  HatchBody b = sample_hatch(f, false);
  b.is_mpolygon = true;
  b.mpolygon_prefix = 1;
  b.associative = false;
  b.style = 0;
  b.seed_points.clear();
  // The loops are marked closed because the reader reports them so, and their last vertex differs
  // from the first because a repeated one would be dropped.
  b.paths = {polyline_path(0, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0.25}}, true),
             polyline_path(0, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}, true)};
  b.fill_color = Color::index(3);
  b.offset_vector = {0.5, -0.5};
  b.degenerate_paths = {polyline_path(0, {{7, 7, 0}, {8, 7, 0}}, true)};
  return b;
}

// The body written again: equal bytes mean every written field was read back as written.
void expect_rewrites_identically(const Streams& original, const HatchBody& read, DxfVersion v) {
  Streams again(v);
  // Written without source handles, so the handle stream is left out of the comparison; the tests
  // check it on its own.
  write_hatch(again, read);
  EXPECT_EQ(again.main.bytes(), original.main.bytes());
  // Equal bytes alone could hide a few missing zero bits in the padding of the last byte, so the
  // bit lengths are compared too.
  EXPECT_EQ(again.main.position_in_bits(), original.main.position_in_bits());
  EXPECT_EQ(again.text.bytes(), original.text.bytes());
}

// --- Boundary paths -----------------------------------------------------------------------------------

TEST(HatchBoundaryPaths, PolylineLoopsWithAndWithoutBulges) {
  for (const bool bulges : {false, true}) {
    SCOPED_TRACE(bulges);
    Streams s(DxfVersion::AC1018);
    // The stream starts behind the flag word, since the function under test gets the flags as an
    // argument.
    s.main.b(bulges);
    s.main.b(true);
    s.main.bl(3);
    for (int i = 0; i < 3; ++i) {
      s.main.rd(i);
      s.main.rd(2.0 * i);
      if (bulges) s.main.bd(i == 1 ? 0.5 : 0.0);
    }
    // The last argument of the call below tells the reader that this source count is present.
    s.main.bl(1);
    s.handles.h(0x2A, 4);  // the loop's source boundary
    DwgMergedReader r = s.reader();
    const auto p = read_hatch_boundary_path_contents(r, s.family(), 0x3, true);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(p.path_flags, 0x3u);
    EXPECT_TRUE(p.is_closed);
    EXPECT_TRUE(p.edges.empty());
    ASSERT_EQ(p.polyline_vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(p.polyline_vertices[2].y, 4.0);
    EXPECT_DOUBLE_EQ(p.polyline_vertices[1].bulge, bulges ? 0.5 : 0.0);
    EXPECT_EQ(p.source_boundary_count, 1);
  }
}

TEST(HatchBoundaryPaths, EdgeLoopsAndSplineFitPointsByRelease) {
  struct Case {
    DxfVersion v;
    bool fit_points;
  };
  // The second case matters most: AC1024 without fit points still stores a count of zero, which a
  // reader must take even though no tangents follow.
  for (const Case c : {Case{DxfVersion::AC1021, false}, Case{DxfVersion::AC1024, false},
                       Case{DxfVersion::AC1024, true}, Case{DxfVersion::AC1032, true}}) {
    SCOPED_TRACE(std::string(as_str(c.v)) + (c.fit_points ? " fit" : " no fit"));
    Streams s(c.v);
    HatchBoundaryPath path = edge_path(s.family(), 0);
    // A non-rational spline replaces the rational one, so the weights of 1.0 checked below come
    // from the reader and not from the stream.
    std::get<entities::SplineEdge>(path.edges[3]) = sample_spline(false, c.fit_points);
    s.main.bl(static_cast<std::int32_t>(path.edges.size()));
    for (const auto& e : path.edges) write_edge(s.main, e, s.family());
    DwgMergedReader r = s.reader();
    // With false as the last argument no source count is expected, and none was written.
    const auto p = read_hatch_boundary_path_contents(r, s.family(), 0, false);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_FALSE(p.is_closed);
    EXPECT_EQ(p.source_boundary_count, 0);
    ASSERT_EQ(p.edges.size(), 4u);
    const auto& arc = std::get<entities::CircularArcEdge>(p.edges[1]);
    EXPECT_DOUBLE_EQ(arc.radius, 5.0);
    EXPECT_DOUBLE_EQ(arc.start_angle, -1.5707963267948966);
    EXPECT_TRUE(arc.counter_clockwise);
    const auto& ellipse = std::get<entities::EllipticArcEdge>(p.edges[2]);
    EXPECT_EQ(ellipse.major_axis, (Vector2{5, 0}));
    EXPECT_DOUBLE_EQ(ellipse.minor_ratio, 0.5);
    EXPECT_FALSE(ellipse.counter_clockwise);
    const auto& spline = std::get<entities::SplineEdge>(p.edges[3]);
    EXPECT_EQ(spline.knots.size(), 8u);
    ASSERT_EQ(spline.control_points.size(), 4u);
    for (const auto& cp : spline.control_points) EXPECT_EQ(cp.weight, 1.0);
    EXPECT_EQ(spline.fit_points.size(), c.fit_points ? 3u : 0u);
    EXPECT_EQ(spline.end_tangent, (c.fit_points ? Vector2{1, -1} : Vector2{0, 0}));
  }
}

TEST(HatchBoundaryPaths, UnknownEdgeTypesAreSkippedButCounted) {
  Streams s(DxfVersion::AC1015);
  // Counts all four entries, two of which have unknown codes (0 and 5) and nothing but the code
  // byte. The reader must pass each by that one byte and still stop after the fourth entry, so two
  // lines remain and the final source count lines up.
  s.main.bl(4);
  s.main.rc(0);
  write_edge(s.main, entities::LineEdge{{1, 2}, {3, 4}}, s.family());
  s.main.rc(5);
  write_edge(s.main, entities::LineEdge{{5, 6}, {7, 8}}, s.family());
  s.main.bl(0);
  DwgMergedReader r = s.reader();
  const auto p = read_hatch_boundary_path_contents(r, s.family(), 0, true);
  ASSERT_EQ(error_of(r), "");
  EXPECT_EQ(r.main_remaining_bits(), 0);
  ASSERT_EQ(p.edges.size(), 2u);
  EXPECT_EQ(std::get<entities::LineEdge>(p.edges[1]).end, (Vector2{7, 8}));
}

TEST(HatchBoundaryPaths, MPolygonLoopsDropAnExactRepeatOfTheFirstVertex) {
  // The smallest double above zero. It differs from 0 in the last bit only, so a comparison with a
  // tolerance would wrongly drop that vertex.
  const double just_above = std::nextafter(0.0, 1.0);
  struct Case {
    const char* name;
    bool extra_bit;
    std::vector<entities::PolylineEdgeVertex> stored;
    std::size_t kept;
  };
  // The position alone decides: in "bulges" the last vertex repeats (0, 0) with bulge 0.25 and is
  // dropped, while the first keeps its 0.5. A lone vertex is both first and last and must stay.
  const std::vector<Case> cases = {
      {"repeat", false, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 3},
      {"last bit differs", true, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {just_above, 0, 0}}, 4},
      {"single vertex", false, {{2, 2, 0}}, 1},
      {"bulges", true, {{0, 0, 0.5}, {1, 0, 0}, {0, 0, 0.25}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Streams s(DxfVersion::AC1018);
    HatchBoundaryPath stored;
    stored.polyline_vertices = c.stored;
    write_path(s.main, stored, s.family(), true, c.extra_bit);
    DwgMergedReader r = s.reader();
    const auto p = read_mpolygon_path(r, c.extra_bit);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    // Neither the flag nor the closed state is stored in an MPOLYGON loop; the reader sets both.
    EXPECT_EQ(p.path_flags, 2u);
    EXPECT_TRUE(p.is_closed);
    EXPECT_EQ(p.polyline_vertices.size(), c.kept);
    EXPECT_DOUBLE_EQ(p.polyline_vertices[0].bulge, c.stored[0].bulge);
  }
}

TEST(HatchBoundaryPaths, RefusedCountsReadNothing) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::int32_t count;
  };
  for (const Case c : {Case{"negative vertices", 2, -1}, Case{"huge vertices", 2, 1 << 30},
                       Case{"negative edges", 0, -5}, Case{"huge edges", 0, 0x7FFFFFFF}}) {
    SCOPED_TRACE(c.name);
    Streams s(DxfVersion::AC1015);
    // The polyline form has its bulge and closed bits before the count; the edge form starts with
    // the count.
    if (c.flags & 2) {
      s.main.b(false);
      s.main.b(true);
    }
    s.main.bl(c.count);
    // Only 64 bits follow the count, so even the large positive values cannot be met.
    s.main.rd(1.0);
    DwgMergedReader r = s.reader();
    const auto p = read_hatch_boundary_path_contents(r, s.family(), c.flags, true);
    EXPECT_EQ(error_of(r).rfind("Invalid DWG array count " + std::to_string(c.count) + ":", 0), 0u) << error_of(r);
    EXPECT_TRUE(p.polyline_vertices.empty());
    EXPECT_TRUE(p.edges.empty());
    // The source count is asked for, but after the refused count it stays zero instead of being
    // read from the bits of the double.
    EXPECT_EQ(p.source_boundary_count, 0);
  }
}

// --- Bodies ---------------------------------------------------------------------------------------------

TEST(HatchBody, RoundTripsInEveryReleaseFamily) {
  for (const DxfVersion v : test::all_releases()) {
    for (const bool solid : {false, true}) {
      SCOPED_TRACE(std::string(as_str(v)) + (solid ? " solid" : " pattern"));
      Streams s(v);
      const HatchBody written = sample_hatch(s.family(), solid);
      // The lists match the declared counts 1, 2 and 0. The null handle in the second fills a
      // place in the stream, so it must be read to keep the position, though it is not returned.
      write_hatch(s, written, {{0x41}, {0x42, 0}, {}});
      DwgMergedReader r = s.reader();
      const HatchBody body = read_hatch_body(r, s.family(), false);
      ASSERT_EQ(error_of(r), "");
      EXPECT_EQ(r.main_remaining_bits(), 0);
      // Compares the whole body at once. The checks below name single fields, which also guards
      // against a mistake shared by writer and reader that would still give equal bytes.
      expect_rewrites_identically(s, body, v);

      const bool r2004 = s.family() >= DwgVersion::AC18;
      EXPECT_EQ(body.is_gradient, r2004);
      EXPECT_EQ(body.gradient_name, r2004 ? "LINEAR" : "");
      ASSERT_EQ(body.gradient_colors.size(), r2004 ? 2u : 0u);
      if (r2004) {
        EXPECT_EQ(body.gradient_colors[1].color, Color::index(2));
        EXPECT_EQ(body.gradient_colors[1].color_name, "Sand");
        EXPECT_EQ(body.gradient_colors[1].book_name, "Book");
        EXPECT_EQ(body.gradient_colors[0].book_name, std::nullopt);
      }
      EXPECT_EQ(body.pattern_name, solid ? "SOLID" : "ANSI31");
      EXPECT_TRUE(body.associative);
      EXPECT_EQ(body.style, 1);
      ASSERT_EQ(body.paths.size(), 3u);
      EXPECT_EQ(body.paths[1].edges.size(), 4u);
      EXPECT_DOUBLE_EQ(body.paths[0].polyline_vertices[1].bulge, 0.5);
      // A solid hatch stores no scale, so the default of 1.0 remains.
      EXPECT_DOUBLE_EQ(body.pattern_scale, solid ? 1.0 : 2.0);
      EXPECT_EQ(body.pattern_lines.size(), solid ? 0u : 2u);
      EXPECT_EQ(body.pixel_size, 0.0);  // no derived loop, nothing read
      EXPECT_EQ(body.seed_points.size(), 2u);

      // Runs after the body because it needs the source count of each loop to divide the handle
      // stream.
      const auto sources = read_hatch_source_boundaries(r, body);
      ASSERT_EQ(error_of(r), "");
      ASSERT_EQ(sources.size(), 3u);
      EXPECT_EQ(sources[0], (std::vector<Handle>{0x41}));
      EXPECT_EQ(sources[1], (std::vector<Handle>{0x42}));
      EXPECT_TRUE(sources[2].empty());
    }
  }
}

TEST(HatchBody, PixelSizeOnlyAfterADerivedLoop) {
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    HatchBody written = sample_hatch(s.family(), false);
    // Only the last loop is derived, so the reader has to remember the flag across the whole list
    // and not just look at the first loop.
    written.paths[2].path_flags |= HatchBoundaryPath::kDerivedFlag;
    written.pixel_size = 0.125;
    write_hatch(s, written);
    DwgMergedReader r = s.reader();
    const HatchBody body = read_hatch_body(r, s.family(), false);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_DOUBLE_EQ(body.pixel_size, 0.125);
    // Two seed points show that the pixel size was read in its right place, between the pattern
    // data and the seed count.
    EXPECT_EQ(body.seed_points.size(), 2u);
  }
}

TEST(HatchBody, PatternLineCountsAreSigned16Bit) {
  struct Case {
    const char* name;
    std::int16_t lines;
    std::int16_t dashes;
    std::size_t expect_lines;
  };
  // 256 is 0x0100, which would become 0 if only the low byte were used. 0x8000 is -32768 as a
  // signed value and counts as no lines, and -2 dashes likewise count as none; neither is an
  // error.
  for (const Case c : {Case{"256 lines", 256, 0, 256}, Case{"0x8000 lines", static_cast<std::int16_t>(0x8000), 0, 0},
                       Case{"negative dashes", 1, -2, 1}}) {
    SCOPED_TRACE(c.name);
    FieldWriter m(DxfVersion::AC1015);
    // A direct record: elevation .. pattern type, then the pattern data.
    m.bd(0);
    m.bd3({0, 0, 1});
    m.t("P");
    m.b(false);  // pattern
    m.b(false);  // not associative
    m.bl(0);     // no loops
    m.bs(0);     // style
    m.bs(1);     // pattern type
    m.bd(0);
    m.bd(1);
    m.b(false);
    m.bs(c.lines);
    // Nothing is written for a negative count, so the seed count follows directly and zero
    // remaining bits proves that the reader skipped nothing.
    const int lines = c.lines > 0 ? c.lines : 0;
    for (int i = 0; i < lines; ++i) {
      m.bd(0);
      m.bd2({0, 0});
      m.bd2({0, 1});
      m.bs(c.dashes);
      for (int k = 0; k < c.dashes; ++k) m.bd(0.5);
    }
    m.bl(0);  // seeds
    FieldWriter none(DxfVersion::AC1015);
    // No separate text stream is passed: the pattern name was written into the main stream,
    // between the normal and the fill bit.
    DwgMergedReader r = test::streams_reader(m, nullptr, none, DxfVersion::AC1015);
    const HatchBody body = read_hatch_body(r, DwgVersion::AC15, false);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    ASSERT_EQ(body.pattern_lines.size(), c.expect_lines);
    if (c.expect_lines > 0) {
      EXPECT_TRUE(body.pattern_lines[0].dash_lengths.empty());
    }
  }
}

TEST(HatchBody, MPolygonInEveryReleaseFamily) {
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    const HatchBody written = sample_mpolygon(s.family());
    write_hatch(s, written);
    DwgMergedReader r = s.reader();
    const HatchBody body = read_hatch_body(r, s.family(), true);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    // The rewrite also covers the degenerate loops and their extra bit, which the reader must take
    // though it is not part of the body.
    expect_rewrites_identically(s, body, v);
    EXPECT_TRUE(body.is_mpolygon);
    EXPECT_EQ(body.mpolygon_prefix, 1);
    EXPECT_FALSE(body.associative);
    EXPECT_EQ(body.style, 0);
    ASSERT_EQ(body.paths.size(), 2u);
    EXPECT_TRUE(body.paths[0].is_closed);
    EXPECT_EQ(body.paths[0].path_flags, 2u);
    EXPECT_EQ(body.fill_color, Color::index(3));
    EXPECT_EQ(body.offset_vector, (Vector2{0.5, -0.5}));
    ASSERT_EQ(body.degenerate_paths.size(), 1u);
    // Both vertices stay, since the second does not repeat the first.
    EXPECT_EQ(body.degenerate_paths[0].polyline_vertices.size(), 2u);
    EXPECT_TRUE(body.seed_points.empty());
  }
}

// --- Damaged records --------------------------------------------------------------------------------

// The main stream cut at every bit: each cut ends in a reader error, never in a fault.
TEST(HatchBody, EveryTruncationFails) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1032}) {
    for (const bool mpolygon : {false, true}) {
      SCOPED_TRACE(std::string(as_str(v)) + (mpolygon ? " mpolygon" : " hatch"));
      Streams s(v);
      write_hatch(s, mpolygon ? sample_mpolygon(s.family()) : sample_hatch(s.family(), false));
      const auto bits = static_cast<std::int64_t>(s.main.position_in_bits());
      // Cuts fall at bits 1, 4, 7 and so on. As 3 and 8 share no factor, they reach each bit
      // position within a byte.
      for (std::int64_t cut = 1; cut < bits; cut += 3) {
        // Each cut needs a fresh reader, because the read before it moved the position and left an
        // error.
        DwgMergedReader r = s.reader();
        // Only the main stream is shortened. Text and handles stay whole, so the error must come
        // from the main stream's end.
        r.set_main_data_end(cut);
        (void)read_hatch_body(r, s.family(), mpolygon);
        ASSERT_NE(error_of(r), "") << "cut at bit " << cut;
      }
    }
  }
}

TEST(HatchBody, RandomBitsNeverFault) {
  std::mt19937 rng(78);
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 159 bytes, so an empty record is among the inputs.
    std::vector<std::uint8_t> bytes(rng() % 160);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1024}) {
      const DwgVersion f = family_or(v, DwgVersion::AC15);
      for (const bool mpolygon : {false, true}) {
        // The main and handle readers run over the same random bytes, each with its own position,
        // so the source counts found in the body meet random handles as well.
        DwgMergedReader r(DwgBitReader(test::shared(bytes), f, v), std::nullopt,
                          DwgBitReader(test::shared(bytes), f, v), v);
        r.set_main_data_end(static_cast<std::int64_t>(bytes.size() * 8));
        const HatchBody body = read_hatch_body(r, f, mpolygon);
        (void)read_hatch_source_boundaries(r, body);
        // Whatever was kept fits the record.
        std::size_t items = body.paths.size() + body.seed_points.size() + body.gradient_colors.size();
        for (const auto& p : body.paths) items += p.polyline_vertices.size() + p.edges.size();
        // Each kept item must have cost at least one bit, so a count taken from random bits cannot
        // make the lists outgrow the input.
        EXPECT_LE(items, bytes.size() * 8 + 1);
      }
    }
  }
}

// Flipped bits in a valid record: a value back, and counts that never outgrow the record.
TEST(HatchBody, FlippedBitsStayWithinTheRecord) {
  std::mt19937 rng(5);
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1032}) {
    Streams s(v);
    write_hatch(s, sample_hatch(s.family(), false));
    const auto good = s.main.bytes();
    // Flips are drawn from the written bits only, so none is wasted on the padding of the last
    // byte.
    const auto bits = s.main.position_in_bits();
    for (int round = 0; round < 200; ++round) {
      std::vector<std::uint8_t> bytes = good;
      // Three flips a round can damage related fields together, such as a count and the flag
      // before it; two on the same bit cancel out.
      for (int k = 0; k < 3; ++k) {
        const auto bit = rng() % bits;
        bytes[bit >> 3] ^= static_cast<std::uint8_t>(0x80 >> (bit & 7));
      }
      const DwgVersion f = s.family();
      std::optional<DwgBitReader> text;
      // The text stream is passed undamaged where the release has one. The handle stream is empty
      // because this test does not read the source boundaries.
      if (s.has_text()) text.emplace(test::shared(s.text.bytes()), f, v);
      DwgMergedReader r(DwgBitReader(test::shared(bytes), f, v), std::move(text),
                        DwgBitReader(test::shared({}), f, v), v);
      r.set_main_data_end(static_cast<std::int64_t>(bits));
      const HatchBody body = read_hatch_body(r, f, false);
      // No error is demanded, since a flip may give another valid hatch; only the sizes are
      // bounded by the record's bits.
      EXPECT_LE(body.paths.size() + body.seed_points.size(), bits);
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
