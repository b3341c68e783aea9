// The table-driven entity readers over small hand-written records, and every reader of the
// dispatch fed records whose counts are huge while the data is almost nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "../dxf_builders.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::read_dxf;
constexpr double kPi = std::numbers::pi;

// Wraps the test's records in the smallest file the reader gets here: an ENTITIES section, its end
// and EOF. The body goes in unchanged, so a test writes its own group 0 pairs, and its last record
// is closed by the ENDSEC pair.
TextPairs entities_file(const TextPairs& body) {
  TextPairs out = {{0, "SECTION"}, {2, "ENTITIES"}};
  out.insert(out.end(), body.begin(), body.end());
  out.push_back({0, "ENDSEC"});
  out.push_back({0, "EOF"});
  return out;
}

// Reads the records as a whole file and lists the model space entities in the order of their
// handles there. The pointers lead into keep, so the caller must hold that document for as long as
// it uses them. A failed read is recorded as a test failure and gives an empty list, with keep
// left as it was.
std::vector<const entities::Entity*> read_entities(const TextPairs& body, document::CadDocument& keep) {
  const std::string text = dxf_text(entities_file(body));
  auto r = read_dxf(as_bytes(text));
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  std::vector<const entities::Entity*> out;
  if (!r) return out;
  // The move comes before the lookup, so the pointers are taken from the document that outlives
  // this function and not from the local result.
  keep = std::move(r->document);
  for (const Handle h : keep.model_space()->entity_handles) out.push_back(keep.get_entity(h));
  return out;
}

// Returns a copy, because the document it was read from ends with this call. The size is tested
// before the first element is touched, and the kind before the cast, which would otherwise be
// undefined for another type. ADD_FAILURE stands in for ASSERT, which cannot be used in a function
// that returns a value; the default T lets the test go on.
template <class T>
T read_one(const TextPairs& body) {
  document::CadDocument doc;
  const auto list = read_entities(body, doc);
  if (list.size() != 1 || list[0]->kind() != T::kKind) {
    ADD_FAILURE() << "expected one entity of the kind, got " << list.size();
    return T{};
  }
  return static_cast<const T&>(*list[0]);
}

void expect_point(const Vector3& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
  EXPECT_DOUBLE_EQ(v.z, z);
}

TEST(FieldTableReaders, SimpleKindsReadThroughTheirTables) {
  document::CadDocument doc;
  // Three records stand back to back, so each one must stop at the next group 0. The LINE has no
  // 30 and its start gets z = 0, while its end takes z = 5 from 31.
  const auto list = read_entities({{0, "LINE"}, {8, "L1"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {31, "5"},
                                   {39, "0.5"}, {0, "ELLIPSE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "0"},
                                   {40, "0.25"}, {42, "x"}, {0, "CIRCLE"}, {10, "7"}, {40, "3"}, {210, "0"},
                                   {220, "0"}, {230, "-1"}},
                                  doc);
  ASSERT_EQ(list.size(), 3u);
  const auto& line = static_cast<const entities::Line&>(*list[0]);
  EXPECT_EQ(line.common.layer, "L1");
  expect_point(line.start, 1, 2, 0);
  expect_point(line.end, 3, 4, 5);
  EXPECT_DOUBLE_EQ(line.thickness, 0.5);
  const auto& ellipse = static_cast<const entities::Ellipse&>(*list[1]);
  expect_point(ellipse.major_axis, 2, 0, 0);
  EXPECT_DOUBLE_EQ(ellipse.ratio, 0.25);
  // A value that is not a number leaves the default.
  EXPECT_DOUBLE_EQ(ellipse.end_parameter, 2 * kPi);
  const auto& circle = static_cast<const entities::Circle&>(*list[2]);
  // X without Y is no point: the centre keeps its default.
  expect_point(circle.center, 0, 0, 0);
  expect_point(circle.normal, 0, 0, -1);
}

TEST(FieldTableReaders, MTextTextDirectionAndColumns) {
  {
    SCOPED_TRACE("chunks, direction wins over 50");
    // Groups 3 and 1 are joined in file order, "ab" + "cd" + "ef". The direction (0, 1) gives a
    // rotation of pi/2; the 30 degrees in group 50 would have given pi/6.
    const auto m = read_one<entities::MText>({{0, "MTEXT"}, {3, "ab"}, {3, "cd"}, {1, "ef"}, {11, "0"}, {21, "1"},
                                              {50, "30"}, {71, "12"}, {72, "2"}, {73, "2"}, {46, "0"}});
    EXPECT_EQ(m.value, "abcdef");
    ASSERT_TRUE(m.direction.has_value());
    expect_point(*m.direction, 0, 1, 0);
    EXPECT_DOUBLE_EQ(m.rotation, kPi / 2);
    // The 12 in group 71 and the 2 in group 72 both settle to 1, while the 2 in group 73 is kept.
    // A rectangle height of 0 in group 46 counts as no height.
    EXPECT_EQ(m.attachment_point, 1);
    EXPECT_EQ(m.drawing_direction, 1);
    EXPECT_EQ(m.line_spacing_style, 2);
    EXPECT_FALSE(m.rectangle_height.has_value());
  }
  {
    SCOPED_TRACE("zero direction ignores 50 too");
    // The presence of 11 and 21 is what shuts out group 50, not their value: (0, 0) yields no
    // direction, yet the rotation stays 0 instead of becoming 30 degrees.
    const auto m = read_one<entities::MText>({{0, "MTEXT"}, {11, "0"}, {21, "0"}, {50, "30"}});
    EXPECT_FALSE(m.direction.has_value());
    EXPECT_DOUBLE_EQ(m.rotation, 0.0);
  }
  {
    SCOPED_TRACE("angle on a flipped normal");
    // The angle is measured in the entity's own plane. With normal (0, 0, -1) the arbitrary axis
    // rule makes the plane's X axis (0, 1, 0) x (0, 0, -1) = (-1, 0, 0), so angle 0 points along
    // world -X and the rotation reads as pi. The comparison allows for rounding.
    const auto m = read_one<entities::MText>({{0, "MTEXT"}, {50, "0"}, {210, "0"}, {220, "0"}, {230, "-1"}});
    ASSERT_TRUE(m.direction.has_value());
    EXPECT_NEAR(m.direction->x, -1.0, 1e-12);
    EXPECT_NEAR(m.rotation, kPi, 1e-12);
  }
  {
    SCOPED_TRACE("column heights stop at the declared count");
    // With column data present, group 50 means a column height. Group 76 declares three, so 10, 12
    // and 14 are kept; the fourth, 16, is neither a height nor a rotation, which stays 0. The
    // colour 16711680 is 0xFF0000.
    const auto m = read_one<entities::MText>({{0, "MTEXT"}, {75, "2"}, {76, "3"}, {79, "0"}, {50, "10"}, {50, "12"},
                                              {50, "14"}, {50, "16"}, {421, "16711680"}});
    EXPECT_EQ(m.column_heights, (std::vector<double>{10, 12, 14}));
    EXPECT_DOUBLE_EQ(m.rotation, 0.0);
    EXPECT_EQ(m.background_color, Color::from_true_color_value(0xFF0000));
  }
  {
    SCOPED_TRACE("embedded column block replaces the column data");
    // Codes change meaning inside the embedded block: 72 is the column count there, not the
    // drawing direction, and 46 is a column height, not the rectangle height. The type 1 and width
    // 9 read before the block do not survive it, so both end as 0.
    const auto m = read_one<entities::MText>({{0, "MTEXT"}, {75, "1"}, {48, "9"}, {101, "Embedded Object"},
                                              {72, "2"}, {46, "5"}, {1001, "APP"}, {1000, "x"}});
    EXPECT_EQ(m.column_count, 2);
    EXPECT_EQ(m.column_heights, (std::vector<double>{5}));
    EXPECT_DOUBLE_EQ(m.column_width, 0.0);
    EXPECT_EQ(m.column_type, 0);
    // The extended data after the block is still the entity's.
    EXPECT_FALSE(m.common.xdata().empty());
  }
}

TEST(FieldTableReaders, LeaderVerticesAndFlags) {
  // The declared vertex count is the largest 32-bit integer, yet the list has two entries. The 10
  // of "9" is followed by another 10 and not by a 20, so it makes no vertex. Handles are
  // hexadecimal text: "1F" is 0x1F.
  const auto l = read_one<entities::Leader>({{0, "LEADER"}, {3, "DS"}, {76, "2147483647"}, {10, "1"}, {20, "2"},
                                             {10, "9"}, {10, "3"}, {20, "4"}, {30, "5"}, {73, "7"}, {72, "2"},
                                             {74, "1"}, {71, "0"}, {340, "1F"}, {211, "0"}, {221, "1"}});
  ASSERT_EQ(l.vertices.size(), 2u);
  expect_point(l.vertices[0], 1, 2, 0);
  expect_point(l.vertices[1], 3, 4, 5);
  EXPECT_EQ(l.dimstyle_name, "DS");
  EXPECT_EQ(l.annotation_type, 0);  // 7 is out of range: settled as the DWG reader settles it
  EXPECT_EQ(l.path_type, 0);
  EXPECT_TRUE(l.hookline_direction);
  EXPECT_FALSE(l.arrowhead_enabled);
  EXPECT_EQ(l.annotation_handle, 0x1Fu);
  expect_point(l.horizontal_direction, 0, 1, 0);
  // An absent group 73 is not the same as a bad one: without it the type is 3, whereas the
  // out-of-range 7 above gives 0.
  EXPECT_EQ(read_one<entities::Leader>({{0, "LEADER"}}).annotation_type, 3);
  EXPECT_EQ(read_one<entities::Leader>({{0, "LEADER"}, {73, "1"}}).annotation_type, 1);
}

// A coded choice read from DXF settles by the rule the DWG reader applies to the same field, so
// one out-of-range value gives one result whichever file it came from.
TEST(FieldTableReaders, CodedChoicesSettleAsInDwg) {
  struct Case {
    const char* kind;
    int code;
    const char* text;
    int want;
  };
  // For both kinds 3 is the highest value kept here. One step above it, 4, and the negative values
  // go to 0, not to the nearest end of the range.
  const Case cases[] = {
      {"LEADER", 73, "3", 3},       {"LEADER", 73, "2", 2},       {"LEADER", 73, "4", 0},
      {"LEADER", 73, "-1", 0},      {"MULTILEADER", 172, "3", 3}, {"MULTILEADER", 172, "1", 1},
      {"MULTILEADER", 172, "4", 0}, {"MULTILEADER", 172, "-2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.code) + "=" + c.text);
    // The raw number also goes straight through the normalize function, so the reader's result and
    // that function are held to the same expected value. A change to one of them alone fails here.
    const int raw = std::stoi(c.text);
    if (std::string_view(c.kind) == "LEADER") {
      EXPECT_EQ(read_one<entities::Leader>({{0, c.kind}, {c.code, c.text}}).annotation_type, c.want);
      EXPECT_EQ(entities::normalize_leader_annotation_type(raw), c.want);
    } else {
      EXPECT_EQ(read_one<entities::MultiLeader>({{0, c.kind}, {c.code, c.text}}).content_type, c.want);
      EXPECT_EQ(entities::normalize_mleader_content_type(raw), c.want);
    }
  }
}

TEST(FieldTableReaders, ToleranceDefaultsAndValues) {
  // No direction is given, so the expected (1, 0, 0) is the default. The "%%v" code must come
  // through as plain text, not replaced by a symbol.
  const auto t = read_one<entities::Tolerance>({{0, "TOLERANCE"}, {1, "%%v"}, {3, "DS"}, {10, "1"}, {20, "2"}});
  EXPECT_EQ(t.text, "%%v");
  EXPECT_EQ(t.dimension_style_name, "DS");
  expect_point(t.insertion_point, 1, 2, 0);
  expect_point(t.direction, 1, 0, 0);
}

TEST(FieldTableReaders, SplineListsFlagsAndHelixModes) {
  // The points sort by code: 10 starts a control point, 11 a fit point, 12 the start tangent. The
  // 10 of "5" has no 20 after it and is dropped, leaving two control points. Group 72 declares
  // five knots, but the three in the record are what is kept, and the unreadable degree "x" leaves
  // 3.
  const auto s = read_one<entities::Spline>({{0, "SPLINE"}, {70, "40"}, {71, "x"}, {72, "5"}, {40, "0"}, {40, "0"},
                                             {40, "1"}, {41, "0.5"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"},
                                             {30, "2"}, {10, "5"}, {11, "7"}, {21, "8"}, {12, "1"}, {22, "0"}});
  ASSERT_EQ(s.control_points.size(), 2u);
  expect_point(s.control_points[1], 1, 1, 2);
  ASSERT_EQ(s.fit_points.size(), 1u);
  EXPECT_EQ(s.knots.size(), 3u);
  EXPECT_EQ(s.weights, (std::vector<double>{0.5}));
  EXPECT_EQ(s.degree, 3);
  // 40 is 32 + 8, and 8 is the planar bit of group 70. The raw number stays in flags beside the
  // values that are split out.
  EXPECT_EQ(s.flags, 40);
  EXPECT_TRUE(s.planar);
  EXPECT_EQ(s.spline_flags & 1u, 1u);
  expect_point(s.start_tangent, 1, 0, 0);

  // The subclass marker decides what a code means: 40 is a knot under AcDbSpline and the radius
  // under AcDbHelix, and 10 moves from a control point to the axis base point. Going back to
  // AcDbSpline resumes the spline, so the late 41 still becomes a weight.
  const auto h = read_one<entities::Helix>({{0, "HELIX"}, {100, "AcDbSpline"}, {40, "2.5"}, {10, "1"}, {20, "1"},
                                            {100, "AcDbHelix"}, {40, "4"}, {10, "3"}, {20, "3"}, {90, "31"},
                                            {280, "5"}, {290, "0"}, {100, "AcDbSpline"}, {41, "0.75"}});
  EXPECT_EQ(h.spline.knots, (std::vector<double>{2.5}));
  EXPECT_EQ(h.spline.weights, (std::vector<double>{0.75}));
  ASSERT_EQ(h.spline.control_points.size(), 1u);
  EXPECT_DOUBLE_EQ(h.radius, 4.0);
  expect_point(h.axis_base_point, 3, 3, 0);
  EXPECT_EQ(h.major_release, 31);
  // The constraint was written as 5 and settles to 0.
  EXPECT_EQ(h.constraint, 0);
  EXPECT_EQ(h.handedness, 0);
}

TEST(FieldTableReaders, LightGroupsBeforeAndAfterThePhotometricMarker) {
  // Group 295 is the turning point. Before it 1 is the name and 40 the intensity, where "x" leaves
  // the default 1.0; after it the same codes fill the photometric data, so "other" does not
  // replace "L" and 2 goes to reals[0]. The two 53 groups are told apart by order: the first is a
  // web rotation, the second lands in more_reals.
  const auto l = read_one<entities::Light>({{0, "LIGHT"},   {100, "AcDbEntity"}, {92, "2"},  {310, "ABCDEF"},
                                            {310, "XY"},    {100, "AcDbLight"},  {40, "x"},  {1, "L"},
                                            {421, "1193046"}, {280, "300"},      {295, "1"}, {40, "2"},
                                            {1, "other"},   {300, "web.ies"},    {53, "0.5"}, {53, "0.25"}});
  EXPECT_EQ(l.name, "L");
  EXPECT_DOUBLE_EQ(l.intensity, 1.0);
  EXPECT_EQ(l.color, Color::from_true_color_value(0x123456));
  // Shadow softness is held to 0..255: 300 becomes 255 here and -5 becomes 0 in the record below.
  EXPECT_EQ(l.shadow_softness, 255);
  ASSERT_TRUE(l.photometric.has_value());
  EXPECT_DOUBLE_EQ(l.photometric->reals[0], 2.0);
  EXPECT_EQ(l.photometric->web_file, "web.ies");
  EXPECT_DOUBLE_EQ(l.photometric->web_rotation.y, 0.5);
  EXPECT_DOUBLE_EQ(l.photometric->more_reals[4], 0.25);
  ASSERT_TRUE(l.common.proxy_graphics().has_value());
  // Group 92 declares two bytes, so AB CD is kept out of "ABCDEF" and the third byte is cut. The
  // "XY" chunk is not hexadecimal and adds nothing.
  EXPECT_EQ(*l.common.proxy_graphics(), (std::vector<std::uint8_t>{0xAB, 0xCD}));
  // Without a 295 the web file in group 300 does not bring photometric data into being.
  const auto plain = read_one<entities::Light>({{0, "LIGHT"}, {280, "-5"}, {300, "web.ies"}});
  EXPECT_FALSE(plain.photometric.has_value());
  EXPECT_EQ(plain.shadow_softness, 0);
  EXPECT_EQ(plain.color, Color::index(7));
}

// Hotspot and falloff are degrees in the file and radians in the model; a second 90 (files before
// true colours) is the colour's raw value.
TEST(FieldTableReaders, LightAnglesAndRawColour) {
  // The first 90 is the version and the second the colour. As an unsigned number -1023410174 is
  // 0xC3000002, whose low byte 2 is the colour index.
  const auto l = read_one<entities::Light>({{0, "LIGHT"}, {100, "AcDbLight"}, {90, "2"}, {1, "L"}, {70, "3"},
                                            {290, "1"}, {90, "-1023410174"}, {50, "45.0"}, {51, "90.0"}});
  EXPECT_EQ(l.version, 2);
  EXPECT_EQ(l.color, Color::index(2));
  EXPECT_DOUBLE_EQ(l.hotspot_angle, std::numbers::pi / 4);
  EXPECT_DOUBLE_EQ(l.falloff_angle, std::numbers::pi / 2);
  const auto modern = read_one<entities::Light>({{0, "LIGHT"}, {100, "AcDbLight"}, {90, "3"}, {63, "5"}});
  EXPECT_EQ(modern.version, 3);
  EXPECT_EQ(modern.color, Color::index(5));
}

TEST(FieldTableReaders, HatchPathsEdgesAndLists) {
  // Hatch groups are read by position, so moving a pair can change its meaning. The 10/20/30
  // before the first path gives the elevation, within a path 10/20 is a vertex, a centre or a
  // control point, and after 98 it is a seed point. Group 420 also wins over the 62 beside it.
  const auto h = read_one<entities::Hatch>(
      {{0, "HATCH"},  {420, "255"}, {62, "3"},   {10, "0"},  {20, "0"},  {30, "2.5"}, {2, "ANSI31"}, {70, "0"},
       {52, "90"},    {91, "9"},    {92, "0"},   {92, "7"},  {72, "1"},  {73, "1"},   {93, "2"},     {10, "1"},
       {20, "2"},     {42, "0.5"},  {10, "3"},   {20, "4"},  {42, "0"},  {97, "2"},   {330, "1A"},   {5, "2B"},
       {92, "1"},     {93, "2"},    {72, "2"},   {10, "0"},  {20, "0"},  {40, "1"},   {50, "0"},     {51, "180"},
       {73, "0"},     {72, "3"},    {40, "0.5"}, {50, "90"}, {72, "4"},  {94, "3"},   {95, "2"},     {96, "1"},
       {40, "0"},     {40, "1"},    {10, "5"},   {20, "6"},  {97, "1"},  {11, "7"},   {21, "8"},     {12, "1"},
       {75, "1"},     {76, "7"},    {78, "3"},   {53, "45"}, {43, "1"},  {79, "2"},   {49, "0.5"},   {49, "-0.5"},
       {98, "5"},     {10, "9"},    {20, "9"},   {450, "1"}, {463, "0"}, {63, "5"},   {421, "65280"}, {470, "LINEAR"}});
  EXPECT_EQ(h.pattern_name, "ANSI31");
  EXPECT_FALSE(h.solid_fill);
  EXPECT_DOUBLE_EQ(h.pattern_angle, kPi / 2);
  EXPECT_DOUBLE_EQ(h.elevation, 2.5);
  EXPECT_TRUE(h.common.color.is_true_color());
  // The first 92 had no edges: it is not kept.
  ASSERT_EQ(h.boundary_paths.size(), 2u);
  const auto& poly = h.boundary_paths[0];
  // 7 contains the bit worth 2, which marks a polyline path. In such a path 72 says whether bulges
  // follow and 73 whether it is closed, where an edge path uses 72 for the edge type.
  EXPECT_EQ(poly.flags, 7);
  // Group 97 declares two source handles but one 330 follows; the 5 after it is not taken as the
  // second.
  EXPECT_EQ(poly.source_handles, (std::vector<Handle>{0x1A}));
  const auto& pe = std::get<entities::PolylineEdge>(poly.edges.at(0));
  EXPECT_TRUE(pe.closed);
  ASSERT_EQ(pe.vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(pe.vertices[0].bulge, 0.5);
  const auto& edges = h.boundary_paths[1].edges;
  // Group 93 says two edges and the record holds three, each opened by its own 72. The record wins
  // over the count in this direction too.
  ASSERT_EQ(edges.size(), 3u);
  const auto& arc = std::get<entities::CircularArcEdge>(edges[0]);
  EXPECT_DOUBLE_EQ(arc.end_angle, kPi);
  EXPECT_FALSE(arc.counter_clockwise);
  const auto& ell = std::get<entities::EllipticArcEdge>(edges[1]);
  // The ellipse has a start of 90 degrees and no 51, so its end is the default full turn. Angles
  // are already in radians after the read, which is why the flag for degrees is expected to be
  // false.
  EXPECT_DOUBLE_EQ(ell.start_angle, kPi / 2);
  EXPECT_DOUBLE_EQ(ell.end_angle, 2 * kPi);
  EXPECT_FALSE(h.elliptic_angles_in_degrees);
  const auto& sp = std::get<entities::SplineEdge>(edges[2]);
  EXPECT_EQ(sp.knots.size(), 2u);
  ASSERT_EQ(sp.control_points.size(), 1u);
  // No 42 follows the control point, so its weight is 1. The start tangent likewise has a 12
  // without a 22, and its x is still set.
  EXPECT_DOUBLE_EQ(sp.control_points[0].weight, 1.0);
  ASSERT_EQ(sp.fit_points.size(), 1u);
  EXPECT_DOUBLE_EQ(sp.start_tangent.x, 1.0);
  EXPECT_EQ(h.style, 1);
  EXPECT_EQ(h.pattern_type, 1);
  // Three lines declared, one present: the list is what the file holds.
  ASSERT_EQ(h.pattern_lines.size(), 1u);
  EXPECT_DOUBLE_EQ(h.pattern_lines[0].angle, kPi / 4);
  EXPECT_EQ(h.pattern_lines[0].dash_lengths.size(), 2u);
  EXPECT_EQ(h.seed_points.size(), 1u);
  EXPECT_TRUE(h.gradient_enabled);
  ASSERT_EQ(h.gradient_colors.size(), 1u);
  // The gradient colour comes with both 63 and 421; the true colour replaces the index, and 65280
  // is 0x00FF00.
  EXPECT_EQ(h.gradient_colors[0].color, Color::from_true_color_value(0x00FF00));
  EXPECT_EQ(h.gradient_name, "LINEAR");
}

TEST(FieldTableReaders, HatchCountsBoundLoopsAndNeverPad) {
  const std::string big = "2147483647";
  // Nearly every list in a hatch gets a huge count here: vertices, source handles, knots, control
  // points, fit points, pattern lines, dashes and seeds. Each holds one item at most, so a loop
  // has to end when the next pair is not its own, and the pairs that follow must still reach the
  // right list.
  const auto h = read_one<entities::Hatch>({{0, "HATCH"}, {92, "2"}, {72, "0"}, {93, big}, {10, "1"}, {20, "1"},
                                            {97, big}, {330, "1"}, {92, "1"}, {72, "4"}, {95, big}, {96, big},
                                            {40, "0"}, {10, "1"}, {20, "1"}, {97, big}, {78, "32767"}, {53, "0"},
                                            {79, "32767"}, {49, "1"}, {98, big}, {10, "2"}, {20, "2"}});
  ASSERT_EQ(h.boundary_paths.size(), 2u);
  EXPECT_EQ(std::get<entities::PolylineEdge>(h.boundary_paths[0].edges[0]).vertices.size(), 1u);
  EXPECT_EQ(h.boundary_paths[0].source_handles.size(), 1u);
  const auto& sp = std::get<entities::SplineEdge>(h.boundary_paths[1].edges[0]);
  EXPECT_EQ(sp.knots.size(), 1u);
  EXPECT_EQ(sp.control_points.size(), 1u);
  // The second 97 promises fit points and is followed straight away by 78, so the list is empty
  // and holds no default points.
  EXPECT_TRUE(sp.fit_points.empty());
  EXPECT_EQ(h.pattern_lines.size(), 1u);
  EXPECT_EQ(h.seed_points.size(), 1u);
}

TEST(FieldTableReaders, MLineVerticesAndSegments) {
  // A 41 belongs to whichever of 74 and 75 came last: after 74 it is a segment parameter, after 75
  // an area fill parameter. The 74 and 41 ahead of the first 11 have no vertex to go to and leave
  // no trace. Each 74 after the vertex opens a new segment, which gives two.
  const auto m = read_one<entities::MLine>({{0, "MLINE"}, {2, "S"},  {70, "5"},   {71, "19"}, {73, "2"},  {74, "9"},
                                            {41, "7"},   {11, "1"},  {21, "2"},   {31, "0"},  {12, "1"},  {22, "0"},
                                            {74, "2"},   {41, "0"},  {41, "1"},   {75, "0"},  {74, "2"},  {41, "0.5"},
                                            {41, "1.5"}, {75, "1"},  {41, "2"},   {11, "5"},  {21, "6"}});
  EXPECT_EQ(m.justification, 1);
  // 19 is 16 + 2 + 1, and the bit worth 16 is dropped, leaving 3. The justification 5 settles to
  // 1.
  EXPECT_EQ(m.flags, 3);
  EXPECT_EQ(m.style_element_count, 2);
  ASSERT_EQ(m.vertices.size(), 2u);
  const auto& v = m.vertices[0];
  expect_point(v.position, 1, 2, 0);
  // The record gives a direction in 12 but no miter in 13, so (0, 1, 0) is not a value read from
  // the file.
  expect_point(v.miter, 0, 1, 0);
  ASSERT_EQ(v.segments.size(), 2u);
  EXPECT_EQ(v.segments[0].parameters, (std::vector<double>{0, 1}));
  EXPECT_EQ(v.segments[1].parameters, (std::vector<double>{0.5, 1.5}));
  EXPECT_EQ(v.segments[1].area_fill_parameters, (std::vector<double>{2}));
  EXPECT_TRUE(m.vertices[1].segments.empty());
}

TEST(FieldTableReaders, ImageWipeoutAndUnderlayTwins) {
  // One clip vertex is written, with no count in 91, and the boundary is expected to hold three
  // points, so its size is not simply the number of 14 groups.
  const auto img = read_one<entities::RasterImage>({{0, "IMAGE"}, {14, "1"}, {24, "1"}, {281, "300"}, {71, "3"},
                                                    {70, "31"}, {290, "1"}, {340, "+1A"}, {13, "640"}});
  EXPECT_EQ(img.clip_boundary.size(), 3u);
  // The image brightness wraps to a byte, 300 - 256 = 44, while the wipeout below limits the same
  // 300 to 100 and lifts -7 to 0. The two kinds must not be given one shared rule without changing
  // these results. The display flags keep the low four bits: 31 becomes 15.
  EXPECT_EQ(img.brightness, 44);
  EXPECT_EQ(img.clip_boundary_type, 1);
  EXPECT_EQ(img.display_flags, 0xF);
  // Group 290 is a boolean group: "1" reads as true.
  EXPECT_EQ(img.clip_mode, 1);
  EXPECT_EQ(img.image_def_handle, std::optional<Handle>(0x1A));
  EXPECT_DOUBLE_EQ(img.size.x, 640.0);
  const auto w = read_one<entities::Wipeout>(
      {{0, "WIPEOUT"}, {91, "2"}, {14, "0"}, {24, "0"}, {14, "2"}, {281, "300"}, {282, "-7"}, {340, "zz"}});
  ASSERT_EQ(w.clip_boundary.size(), 2u);
  // The second 14 has no 24 and the vertex is still kept, with y = 0. That differs from a leader,
  // where an X without a Y is dropped.
  EXPECT_DOUBLE_EQ(w.clip_boundary[1].y, 0.0);
  EXPECT_EQ(w.brightness, 100);
  EXPECT_EQ(w.contrast, 0);
  EXPECT_FALSE(w.image_def_handle.has_value());
  // A polygonal boundary comes closed, its first vertex repeated; it is held open. A rectangle
  // of two equal corners and an open polygon keep every vertex.
  struct ClipCase {
    const char* type;
    std::vector<std::pair<const char*, const char*>> vertices;
    std::size_t kept;
  };
  for (const ClipCase& c : std::vector<ClipCase>{{"2", {{"0", "0"}, {"4", "0"}, {"4", "3"}, {"0", "0"}}, 3},
                                                 {"2", {{"0", "0"}, {"4", "0"}, {"4", "3"}}, 3},
                                                 {"1", {{"1", "1"}, {"1", "1"}}, 2}}) {
    SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(c.vertices.size()));
    // Both kinds run through the same cases, because the closing vertex has to be removed in the
    // same way for images and wipeouts.
    for (const char* kind : {"IMAGE", "WIPEOUT"}) {
      std::vector<std::pair<int, std::string>> pairs{{0, kind}, {71, c.type}};
      pairs.emplace_back(91, std::to_string(c.vertices.size()));
      for (const auto& [x, y] : c.vertices) {
        pairs.emplace_back(14, x);
        pairs.emplace_back(24, y);
      }
      const std::size_t n = std::string_view(kind) == "IMAGE" ? read_one<entities::RasterImage>(pairs).clip_boundary.size()
                                                              : read_one<entities::Wipeout>(pairs).clip_boundary.size();
      EXPECT_EQ(n, c.kept) << kind;
    }
  }
  // The record name selects the underlay kind. 19 is 16 + 2 + 1; flags keeps it whole, and the bit
  // worth 16 is the one for an inverted clip. Clip vertices come in 11/21 here, not in 14/24 as
  // for images.
  const auto u = read_one<entities::Underlay>({{0, "DGNUNDERLAY"}, {280, "19"}, {50, "90"}, {11, "1"}, {21, "2"}});
  EXPECT_EQ(u.underlay_kind, entities::kUnderlayDgn);
  EXPECT_EQ(u.flags, 0x13);
  EXPECT_TRUE(u.clip_inverted);
  EXPECT_DOUBLE_EQ(u.rotation, kPi / 2);
  ASSERT_EQ(u.clip_boundary.size(), 1u);
}

TEST(FieldTableReaders, ModelerTextLinesAndVersion) {
  // "abc" encoded is 159 - c per printable character; a caret (from "A") goes out as "^ ", as
  // AutoCAD writes it, or the text reader would take it for a control character.
  auto enc = [](std::string s) {
    std::string out;
    for (char c : s) {
      // The mapping undoes itself: 'a' is 97, 159 - 97 = 62 is '>', and 159 - 62 = 97 again. It
      // also keeps 33..126 within itself, so encoded text stays printable, and spaces pass
      // unchanged.
      if (c > 32 && c < 127) c = static_cast<char>(159 - c);
      out.push_back(c);
      if (c == '^') out.push_back(' ');
    }
    return out;
  };
  // Group 1 starts a line and 3 continues it, so "abc" and "def" join into one. The end marker is
  // recognised after decoding and is not part of the text. Its "A" also puts the caret escape to
  // use.
  const auto s = read_one<entities::Solid3D>({{0, "3DSOLID"}, {70, "1"}, {1, enc("abc")}, {3, enc("def")},
                                              {1, enc("ghi")}, {1, enc("End-of-ACIS-data")}, {350, "2F"}});
  EXPECT_EQ(s.acis.sat_text, "abcdef\nghi\n");
  EXPECT_EQ(s.history_handle, std::optional<Handle>(0x2F));
  // With version 2 in group 70 the text is not decoded and "raw" stays as written. A history
  // handle of 0 reads as no handle.
  const auto r = read_one<entities::Region>({{0, "REGION"}, {70, "2"}, {1, "raw"}, {350, "0"}});
  EXPECT_EQ(r.acis.sat_text, "raw\n");
  EXPECT_FALSE(r.history_handle.has_value());
  // From release 2013 the record carries the model's revision GUID and its flag.
  const auto g = read_one<entities::Region>({{0, "REGION"}, {290, "1"}, {2, "{8E2F4A01-00B7-4C5D-9A01-23456789ABCD}"}});
  EXPECT_TRUE(g.acis.revision.has_guid);
  EXPECT_EQ(g.acis.revision.guid_text(), "{8E2F4A01-00B7-4C5D-9A01-23456789ABCD}");
}

// Every reader of the dispatch, fed a record whose every count-like group says 2147483647 and
// that holds almost nothing else: it finishes at once, keeps no more items than the record holds
// pairs, and the record after it is still read. The counts come once at the head and once under
// each subclass marker the entity readers look for, as lists that start after a marker do.
TEST(FieldTableReaders, HugeDeclaredCountsCostOnlyTheRecord) {
  // A reader that takes a count from a code outside this list is not put to the test by it, so a
  // new count code belongs here as well. The same goes for new subclass markers in the list below.
  const std::vector<int> count_codes = {70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99,
                                        160, 170, 171, 172, 173, 174, 175, 176, 177, 270, 271, 272, 273, 274, 275, 276,
                                        277, 278, 279, 453};
  static constexpr std::string_view kMarkers[] = {
      "AcDbEntity", "AcDbArcAlignedText", "AcDbArcDimension", "AcDbAttribute", "AcDbAttributeDefinition",
      "AcDbBlock1PtParameter", "AcDbBlock2PtParameter", "AcDbBlockAction", "AcDbBlockActionWithBasePt",
      "AcDbBlockAngularConstraintParameter", "AcDbBlockAngularConstraintParameterEntity",
      "AcDbBlockConstraintParameter", "AcDbBlockElement", "AcDbBlockGrip", "AcDbBlockParameter", "AcDbCamera",
      "AcDbDimension", "AcDbEvalExpr", "AcDbGeoPositionMarker", "AcDbHatch", "AcDbHelix", "AcDbLeader", "AcDbMLeader",
      "AcDbMline", "AcDbMPolygon", "AcDbMText", "AcDbMTextObjectEmbedded", "AcDbModelerGeometry", "AcDbPointCloud",
      "AcDbPointCloudEx", "AcDbPolyline", "AcDbRadialDimensionLarge", "AcDbSection", "AcDbSectionSymbol", "AcDbSpline",
      "AcDbSurface", "AcDbTable", "AcDbBlockReference", "AcDbViewBorder", "AcDbViewRepBlockReference",
      "AcDbViewSymbol", "AcDbZombieEntity"};
  // The few data pairs come after the counts on purpose: a loop started by a count finds something
  // to take, then has to notice that the record has run out.
  const auto counts = [&](TextPairs& body) {
    for (const int c : count_codes) body.push_back({c, "2147483647"});
    body.push_back({10, "1"});
    body.push_back({20, "2"});
    body.push_back({40, "1"});
  };
  // The names come from the dispatch table itself, so a reader added there is covered without a
  // change here.
  for (const auto& row : io::dxf::reader::entity_reader_rows()) {
    for (const bool under_markers : {false, true}) {
      const std::string name(row.name);
      SCOPED_TRACE(name + (under_markers ? " under every subclass marker" : " at the head"));
      TextPairs body = {{0, name}};
      counts(body);
      if (under_markers)
        for (const std::string_view marker : kMarkers) {
          body.push_back({100, std::string(marker)});
          counts(body);
        }
      // Each copy of the counts carries one point and one real.
      const std::size_t points = under_markers ? 1 + std::size(kMarkers) : 1;
      // Taken before the POINT is appended, so the limit counts the pairs of the record under test
      // alone.
      const std::size_t pairs = body.size();
      body.push_back({0, "POINT"});
      body.push_back({10, "5"});
      body.push_back({20, "6"});
      // The time covers building the text as well as reading it. Two seconds is a wide margin for
      // so small a file, meant to catch work that grows with the declared count, not to measure
      // speed.
      const auto started = std::chrono::steady_clock::now();
      document::CadDocument doc;
      const auto list = read_entities(body, doc);
      const auto took = std::chrono::steady_clock::now() - started;
      EXPECT_LT(took, std::chrono::seconds(2));
      // These two checks are ASSERTs because back() needs a non-empty list and the cast below
      // needs a real Point. The record under test may yield no entity; the POINT after it must.
      ASSERT_FALSE(list.empty());
      ASSERT_EQ(list.back()->kind(), entities::EntityType::Point);
      expect_point(static_cast<const entities::Point&>(*list.back()).location, 5, 6, 0);
      for (const entities::Entity* e : list) {
        if (const auto* s = dynamic_cast<const entities::Spline*>(e)) {
          // A copy of the counts holds one point and one real, at most two list items, hence twice
          // the number of copies.
          EXPECT_LE(s->knots.size() + s->control_points.size() + s->fit_points.size() + s->weights.size(), 2 * points);
        } else if (const auto* m = dynamic_cast<const entities::MText*>(e)) {
          // The record has no 50 and no 46, so there is nothing a column height could have come
          // from.
          EXPECT_TRUE(m->column_heights.empty());
        } else if (const auto* l = dynamic_cast<const entities::Leader*>(e)) {
          EXPECT_LE(l->vertices.size(), points);
        } else if (const auto* h = dynamic_cast<const entities::Hatch*>(e)) {
          // Paths, edges and seeds are built from pairs; a count alone adds none of them.
          std::size_t items = h->seed_points.size() + h->gradient_colors.size() + h->pattern_lines.size();
          for (const auto* paths : {&h->boundary_paths, &h->mpolygon_paths})
            for (const auto& path : *paths) {
              // The 1 stands for the path itself. Counting paths, edges, handles and vertices
              // together against the number of pairs leaves no room for a list filled up to its
              // declared size.
              items += 1 + path.edges.size() + path.source_handles.size();
              for (const auto& edge : path.edges)
                if (const auto* poly = std::get_if<entities::PolylineEdge>(&edge)) items += poly->vertices.size();
            }
          EXPECT_LE(items, pairs);
        } else if (const auto* lw = dynamic_cast<const entities::LwPolyline*>(e)) {
          EXPECT_LE(lw->vertices.size(), points);
        } else if (const auto* ml = dynamic_cast<const entities::MLine*>(e)) {
          EXPECT_LE(ml->vertices.size(), points);
        } else if (const auto* t = dynamic_cast<const entities::Table*>(e)) {
          EXPECT_TRUE(t->rows.empty());
          EXPECT_TRUE(t->columns.empty());
        } else if (const auto* x = dynamic_cast<const entities::ExtendedEntity*>(e)) {
          if (x->proxy) {
            // The record carries no binary chunks and no handles, so payload bytes or object
            // references could only have been made up from a count.
            EXPECT_TRUE(x->proxy->data_payload.data().empty() && x->proxy->string_payload.data().empty());
            EXPECT_TRUE(x->proxy->graphics_payload.bytes.empty() && x->proxy->object_references.empty());
          }
          if (x->point_cloud_ex) {
            // Values past the second counter are pairs of their own, never made up from a count.
            const auto& d = *x->point_cloud_ex;
            EXPECT_LE(d.croppings.size() + d.extra_texts.size() + d.extra_values.size(), under_markers ? pairs : 0);
          }
          if (x->section_object) {
            EXPECT_TRUE(x->section_object->section_vertices.empty());
          }
        } else if (const auto* f = dynamic_cast<const entities::Surface*>(e)) {
          if (const auto* lofted = std::get_if<entities::LoftedSurfaceParameters>(&f->parameters)) {
            EXPECT_TRUE(lofted->cross_sections.empty() && lofted->guides.empty() && !lofted->path);
          }
          if (const auto* swept = std::get_if<entities::SweptSurfaceParameters>(&f->parameters)) {
            EXPECT_TRUE(!swept->profile && !swept->path);
          }
          if (const auto* ex = std::get_if<entities::ExtrudedSurfaceParameters>(&f->parameters)) {
            EXPECT_FALSE(ex->profile.has_value());
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::testing
