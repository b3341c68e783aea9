/*
 * Pins the groups of HATCH and MPOLYGON records, in order and with their exact values. Single
 * boundary edges go straight to write_hatch_boundary_paths, while whole hatches go through
 * write_entity_body, and both results are parsed into code and value pairs with the padding
 * stripped. The expected side is a compact string that groups() turns into the same kind of pairs.
 * Several tests start from pattern_hatch or spline_edge and change a few fields, so an edit to
 * either fixture reaches more than one expected string.
 */
#include <algorithm>
#include <numbers>

#include <gtest/gtest.h>

#include "entities/all_entities.hpp"
#include "geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/hatch_entities.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using entities::BoundaryPath;
using testing::count_code;
using testing::from_marker;
using testing::groups;
using testing::Pairs;
using testing::record_of;
using testing::trimmed_pairs;
using testing::value_of;

// Writes one edge on its own, without the loop's flags, edge count or source handles around it. A
// failed write is reported without ending the test, so the comparison that follows still shows
// what was written.
Pairs edge_groups(const entities::BoundaryEdge& edge, DxfVersion v) {
  std::string out;
  DxfTextWriter w(out);
  EXPECT_TRUE(write_hatch_boundary_paths(w, v, edge));
  return trimmed_pairs(out);
}

entities::SplineEdge spline_edge(bool rational, bool with_fit) {
  entities::SplineEdge e;
  e.degree = 2;
  e.rational = rational;
  e.knots = {0, 0, 0, 1, 1, 1};
  // The middle weight of 0.5 should appear as group 42 only when rational is set. With the flag
  // off the same points must come out as bare 10 and 20 pairs.
  e.control_points = {{0, 0, 1}, {1, 1, 0.5}, {2, 0, 1}};
  if (with_fit) {
    e.fit_points = {{0, 0}, {2, 0}};
    e.start_tangent = {1, 1};
    e.end_tangent = {1, -1};
  }
  return e;
}

TEST(HatchRecords, EdgeKinds) {
  struct Case {
    const char* name;
    entities::BoundaryEdge edge;
    DxfVersion version;
    const char* groups;
  };
  // A circular arc is held in radians, so pi becomes 51=180.0, while an elliptic arc is held in
  // degrees and its 180.0 passes unchanged. The rational spline carries fit data, yet AC1018 has
  // no 97 group for it; from AC1024 on the count is written even when it is 0. For a polyline 72
  // tells whether it has bulges: a single 0.5 makes every vertex write a 42, zeros included,
  // whereas values of 1e-11 count as no bulge and drop the group everywhere.
  const Case cases[] = {
      {"line", entities::LineEdge{{1, 2}, {3, 4}}, DxfVersion::AC1015, "72=1 10=1.0 20=2.0 11=3.0 21=4.0"},
      {"circular arc in radians", entities::CircularArcEdge{{0, 0}, 2.0, 0.0, std::numbers::pi, false},
       DxfVersion::AC1015, "72=2 10=0.0 20=0.0 40=2.0 50=0.0 51=180.0 73=0"},
      {"elliptic arc already in degrees", entities::EllipticArcEdge{{1, 1}, {2, 0}, 0.5, 0.0, 180.0, true},
       DxfVersion::AC1015, "72=3 10=1.0 20=1.0 11=2.0 21=0.0 40=0.5 50=0.0 51=180.0 73=1"},
      {"rational spline before fit data", spline_edge(true, true), DxfVersion::AC1018,
       "72=4 94=2 73=1 74=0 95=6 96=3 40=0.0 40=0.0 40=0.0 40=1.0 40=1.0 40=1.0 "
       "10=0.0 20=0.0 42=1.0 10=1.0 20=1.0 42=0.5 10=2.0 20=0.0 42=1.0"},
      {"spline with fit data", spline_edge(false, true), DxfVersion::AC1024,
       "72=4 94=2 73=0 74=0 95=6 96=3 40=0.0 40=0.0 40=0.0 40=1.0 40=1.0 40=1.0 "
       "10=0.0 20=0.0 10=1.0 20=1.0 10=2.0 20=0.0 97=2 11=0.0 21=0.0 11=2.0 21=0.0 12=1.0 22=1.0 13=1.0 23=-1.0"},
      {"spline without fit data", spline_edge(false, false), DxfVersion::AC1032,
       "72=4 94=2 73=0 74=0 95=6 96=3 40=0.0 40=0.0 40=0.0 40=1.0 40=1.0 40=1.0 "
       "10=0.0 20=0.0 10=1.0 20=1.0 10=2.0 20=0.0 97=0"},
      {"polyline with a bulge", entities::PolylineEdge{{{0, 0, 0}, {1, 0, 0.5}, {1, 1, 0}}, true},
       DxfVersion::AC1015, "72=1 73=1 93=3 10=0.0 20=0.0 42=0.0 10=1.0 20=0.0 42=0.5 10=1.0 20=1.0 42=0.0"},
      {"polyline with negligible bulges", entities::PolylineEdge{{{0, 0, 1e-11}, {1, 0, -1e-11}}, false},
       DxfVersion::AC1015, "72=0 73=0 93=2 10=0.0 20=0.0 10=1.0 20=0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(edge_groups(c.edge, c.version), groups(c.groups));
  }
}

TEST(HatchRecords, SplineFitDataFollowsTheRelease) {
  const entities::BoundaryEdge edge = spline_edge(false, true);
  for (const DxfVersion v : {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                             DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    const Pairs p = edge_groups(edge, v);
    // The comparison relies on DxfVersion being ordered by release.
    const bool fit = v >= DxfVersion::AC1024;
    EXPECT_EQ(count_code(p, "97"), fit ? 1u : 0u);
    EXPECT_EQ(count_code(p, "11"), fit ? 2u : 0u);
    // With fit data the edge ends in the y of the end tangent, without it in the y of the last
    // control point. Checking the last group also catches anything left over after the cut.
    EXPECT_EQ(p.back().first, fit ? "23" : "20");
  }
}

entities::Hatch pattern_hatch() {
  entities::Hatch h;
  h.common.layer = "HATCHES";
  h.pattern_name = "ANSI31";
  h.solid_fill = false;
  h.pattern_type = 1;
  h.style = 1;
  // Angles are held in radians and written in degrees, so this gives 52=90.0 and the first pattern
  // line's pi/4 gives 53=45.0.
  h.pattern_angle = std::numbers::pi / 2;
  h.pattern_scale = 2.0;
  h.pattern_double = true;
  h.elevation = 1.5;
  // Offsets and dashes are written as stored: 45=-0.5 and 46=0.5 stay the same although
  // pattern_scale is 2.0.
  h.pattern_lines = {{std::numbers::pi / 4, {0, 0}, {-0.5, 0.5}, {}}, {0.0, {1, 0}, {0, 1}, {0.25, -0.125}}};
  BoundaryPath outer;
  outer.flags = 1;
  outer.edges = {entities::LineEdge{{0, 0}, {1, 0}}, entities::LineEdge{{1, 0}, {0, 0}}};
  outer.source_handles = {0x50};
  h.boundary_paths = {outer};
  h.seed_points = {{0.5, 0.25}};
  return h;
}

TEST(HatchRecords, PatternHatchGroups) {
  const Pairs p = record_of(pattern_hatch(), DxfVersion::AC1018);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front().second, "HATCH");
  // from_marker returns everything up to the end of the record, so this also proves that nothing
  // follows the seed point. The elevation becomes the z of a point at x and y 0. 71 is 0 since the
  // hatch is not associative, yet the path still lists its source handle, in hex, as 330=50.
  EXPECT_EQ(from_marker(p, "AcDbHatch"),
            groups("100=AcDbHatch 10=0.0 20=0.0 30=1.5 210=0.0 220=0.0 230=1.0 2=ANSI31 70=0 71=0 91=1 "
                   "92=1 93=2 72=1 10=0.0 20=0.0 11=1.0 21=0.0 72=1 10=1.0 20=0.0 11=0.0 21=0.0 97=1 330=50 "
                   "75=1 76=1 52=90.0 41=2.0 77=1 78=2 53=45.0 43=0.0 44=0.0 45=-0.5 46=0.5 79=0 "
                   "53=0.0 43=1.0 44=0.0 45=0.0 46=1.0 79=2 49=0.25 49=-0.125 98=1 10=0.5 20=0.25"));
}

TEST(HatchRecords, SolidPolylineHatchWritesPixelSizeOnce) {
  entities::Hatch h;
  h.pixel_size = 0.75;
  BoundaryPath a;
  a.flags = BoundaryPath::kPolylineFlag | BoundaryPath::kDerivedFlag;
  a.edges = {entities::PolylineEdge{{{0, 0, 0}, {2, 0, 0}, {2, 2, 1}}, true}};
  BoundaryPath b = a;
  // The extra bit makes the two paths differ in flags while both remain derived, and 47 must still
  // come only once for the whole hatch.
  b.flags = 6 | 16;
  h.boundary_paths = {a, b};
  const Pairs p = from_marker(record_of(h), "AcDbHatch");
  EXPECT_EQ(count_code(p, "47"), 1u);
  EXPECT_EQ(count_code(p, "52"), 0u);
  EXPECT_EQ(count_code(p, "78"), 0u);
  EXPECT_EQ(count_code(p, "93"), 2u);  // the polyline bodies' own counts, none from the loops
  // From the 76 group straight to 47 and the seed points.
  const auto at76 = std::ranges::find(p, std::pair<std::string, std::string>{"76", "1"});
  ASSERT_NE(at76, p.end());
  EXPECT_EQ(Pairs(at76, p.end()), groups("76=1 47=0.75 98=0"));
  // Without a derived path no 47.
  h.boundary_paths[0].flags = 2;
  h.boundary_paths[1].flags = 2;
  EXPECT_EQ(count_code(record_of(h), "47"), 0u);
}

TEST(HatchRecords, AssociativityAndSourceHandles) {
  entities::Hatch h;
  h.associative = true;
  BoundaryPath path;
  path.flags = 1;
  path.edges = {entities::LineEdge{}};
  path.source_handles = {0, 0x77};
  h.boundary_paths = {path};

  struct Case {
    const char* name;
    bool mpolygon;
    std::vector<Handle> written;
    const char* assoc;
    const char* sources;
  };
  // An empty set means no filter, so even the zero handle is written. Once the set holds anything,
  // a source must be in it: with {0x1F, 0x99} the handle 0x77 drops out, and with no source left a
  // hatch writes 71 as 0. An MPOLYGON keeps its stored 71 of 1 in the same situation.
  const Case cases[] = {
      {"no handle set: all stored handles", false, {}, "1", "97=2 330=0 330=77"},
      {"source not written", false, {0x1F, 0x99}, "0", "97=0"},
      {"source written, zero dropped", false, {0x1F, 0x77}, "1", "97=1 330=77"},
      {"mpolygon ignores the set", true, {0x1F, 0x99}, "1", "97=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.is_mpolygon = c.mpolygon;
    // record_of makes its own harness and offers no way to fill written_handles, so the writer is
    // set up by hand here.
    testing::WriterHarness wh;
    wh.s.written_handles.insert(c.written.begin(), c.written.end());
    ASSERT_TRUE(write_entity_body(wh.s, h, 0x1F));
    const Pairs p = trimmed_pairs(wh.out);
    const Pairs body = from_marker(p, c.mpolygon ? "AcDbMPolygon" : "AcDbHatch");
    EXPECT_EQ(value_of(body, "71"), c.assoc);
    const auto at97 = std::ranges::find_if(body, [](const auto& g) { return g.first == "97"; });
    // The search has to start at the 97 group. An MPOLYGON also has a 75 directly after its
    // marker, and finding that one would put the end of the range before its start.
    const auto at75 = std::find_if(at97, body.end(), [](const auto& g) { return g.first == "75"; });
    EXPECT_EQ(Pairs(at97, at75), groups(c.sources));
  }

  // Without paths, or with paths that list no sources, there is nothing to be associated with. A
  // zero handle counts while the set is empty, but not once the set is in use, even if the set
  // contains 0.
  EXPECT_FALSE(hatch_has_written_source({}, {}));
  BoundaryPath empty;
  EXPECT_FALSE(hatch_has_written_source(std::vector{empty}, {}));
  BoundaryPath zero;
  zero.source_handles = {0};
  EXPECT_TRUE(hatch_has_written_source(std::vector{zero}, {}));
  EXPECT_FALSE(hatch_has_written_source(std::vector{zero}, {0}));
}

TEST(HatchRecords, Gradient) {
  entities::Hatch h;
  EXPECT_EQ(count_code(record_of(h), "450"), 0u);
  h.gradient_enabled = true;
  h.gradient_reserved = 0;
  // Unlike pattern_angle, this is not turned into degrees: 1.5 goes out as 460=1.5.
  h.gradient_angle = 1.5;  // written as held
  h.gradient_shift = 0.25;
  h.gradient_single_color = true;
  h.gradient_tint = 0.5;
  h.gradient_name = "LINEAR";
  // An indexed colour gives only a 63 group. A true colour gives the matching index in 63 and its
  // packed value in 421: 255 * 65536 = 16711680.
  h.gradient_colors = {{.value = 0.0, .color = Color::index(5)}, {.value = 1.0, .color = Color::true_color(255, 0, 0)}};
  const Pairs p = record_of(h);
  const auto at450 = std::ranges::find_if(p, [](const auto& g) { return g.first == "450"; });
  EXPECT_EQ(Pairs(at450, p.end()),
            groups("450=1 451=0 460=1.5 461=0.25 452=1 462=0.5 453=2 463=0.0 63=5 463=1.0 63=1 421=16711680 "
                   "470=LINEAR"));
}

TEST(HatchRecords, MPolygonForm) {
  entities::Hatch h = pattern_hatch();
  h.is_mpolygon = true;
  h.fill_color = Color::by_layer();
  h.mpolygon_offset = {2, 3};
  // Without source handles the path ends in 97=0 instead of the 97=1 330=50 that the plain hatch
  // has.
  h.boundary_paths[0].source_handles.clear();
  h.mpolygon_paths = h.boundary_paths;  // the second list is not written
  // Drops the dashed line, so 78 becomes 1 and no 49 groups follow.
  h.pattern_lines.resize(1);
  const Pairs p = record_of(h);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front().second, "MPOLYGON");
  // The shared part keeps the order of a HATCH. What differs is the 75 right after the marker and
  // the tail: the fill colour in 62 (256 for by layer), the offset in 11 and 21, and a closing 99.
  EXPECT_EQ(from_marker(p, "AcDbMPolygon"),
            groups("100=AcDbMPolygon 75=1 10=0.0 20=0.0 30=1.5 210=0.0 220=0.0 230=1.0 2=ANSI31 70=0 71=0 91=1 "
                   "92=1 93=2 72=1 10=0.0 20=0.0 11=1.0 21=0.0 72=1 10=1.0 20=0.0 11=0.0 21=0.0 97=0 "
                   "75=1 76=1 52=90.0 41=2.0 77=1 78=1 53=45.0 43=0.0 44=0.0 45=-0.5 46=0.5 79=0 "
                   "62=256 11=2.0 21=3.0 99=0"));
  // pattern_hatch does set a seed point, so this shows that the MPOLYGON form leaves it out.
  EXPECT_EQ(count_code(p, "98"), 0u);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
