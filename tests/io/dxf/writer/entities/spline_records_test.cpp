/*
 * Checks the groups written for SPLINE and HELIX records: their order and values after each
 * subclass marker, the bits of the 70 flag word, and which optional groups are left out. Two
 * builders give starting entities, one held by control points and one by fit points, which a test
 * may edit before record_of turns them into pairs of code and text. Comparison is on that text, so
 * the spelling of a number, such as 0.0000000001, is part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "entities/all_entities.hpp"
#include "geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/spline_entities.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::from_marker;
using testing::groups;
using testing::Pairs;
using testing::record_of;
using testing::value_of;

// Runs from R13 to R2018. The rational spline must give the same groups for each entry, so a group
// written for some releases only would fail.
constexpr DxfVersion kAllTargets[] = {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015,
                                      DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024,
                                      DxfVersion::AC1027, DxfVersion::AC1032};

entities::Spline rational_spline() {
  entities::Spline sp;
  sp.degree = 3;
  sp.rational = true;
  sp.closed = true;
  sp.planar = true;
  sp.spline_flags = 1;
  sp.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  sp.control_points = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  // Two weights stand against four control points; the points without a weight of their own are
  // written with 41=1.0.
  sp.weights = {0.5, 2.0};
  sp.fit_points = {{0, 0, 0}, {4, 0, 0}};
  sp.knot_tolerance = 1e-10;
  sp.fit_tolerance = 0.25;
  sp.start_tangent = {1, 0, 0};
  sp.normal = {0, 0, -1};
  return sp;
}

TEST(SplineRecords, RationalSplineGroupsInEveryRelease) {
  const entities::Spline sp = rational_spline();
  // 70=45 is 1 closed + 4 rational + 8 planar + 32 from spline_flags. The counts 72, 73 and 74 are
  // the vector sizes: 8 knots, 4 control points, 2 fit points. No end tangent is set, so no 13
  // group follows 12. Each 41 comes straight after its own control point.
  const Pairs expected = groups(
      "100=AcDbSpline 210=0.0 220=0.0 230=-1.0 70=45 71=3 72=8 73=4 74=2 42=0.0000000001 43=0.0 44=0.25 "
      "12=1.0 22=0.0 32=0.0 40=0.0 40=0.0 40=0.0 40=0.0 40=1.0 40=1.0 40=1.0 40=1.0 "
      "10=0.0 20=0.0 30=0.0 41=0.5 10=1.0 20=2.0 30=0.0 41=2.0 10=3.0 20=2.0 30=0.0 41=1.0 "
      "10=4.0 20=0.0 30=0.0 41=1.0 11=0.0 21=0.0 31=0.0 11=4.0 21=0.0 31=0.0");
  for (const DxfVersion v : kAllTargets) {
    SCOPED_TRACE(as_str(v));
    const Pairs p = record_of(sp, v);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), (std::pair<std::string, std::string>{"0", "SPLINE"}));
    EXPECT_EQ(from_marker(p, "AcDbSpline"), expected);
    EXPECT_EQ(p.back().first, "31");  // nothing follows the last fit point
  }
}

TEST(SplineRecords, FlagsTangentsAndWeights) {
  struct Case {
    const char* name;
    void (*edit)(entities::Spline&);
    const char* flags;
    bool tangent_12;
    std::size_t weights;
  };
  // Flag bits add up: 41 is 1 + 8 + 32, and 18 is 2 + 16. For 0x41F the low five bits are rebuilt
  // from the booleans, which are false here, and 0x400 = 1024 passes through. A tangent of -0.0
  // counts as zero but 1e-300 does not, so the zero check has no tolerance.
  const Case cases[] = {
      {"closed planar with spline flag", [](entities::Spline& s) {
         s.closed = s.planar = true;
         s.spline_flags = 1;
       }, "41", false, 0},
      {"low bits of the word replaced", [](entities::Spline& s) { s.flags = 0x41F; }, "1024", false, 0},
      {"periodic linear", [](entities::Spline& s) { s.periodic = s.linear = true; }, "18", false, 0},
      {"negative zero tangent", [](entities::Spline& s) { s.start_tangent = {0, 0, -0.0}; }, "0", false, 0},
      {"tiny tangent", [](entities::Spline& s) { s.start_tangent = {0, 1e-300, 0}; }, "0", true, 0},
      {"weights ignored when not rational", [](entities::Spline& s) { s.weights = {2, 2}; }, "0", false, 0},
      {"rational without weights", [](entities::Spline& s) { s.rational = true; }, "4", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities::Spline sp;
    // With two control points, the rational case without weights must give two 41 groups, one per
    // point.
    sp.control_points = {{0, 0, 0}, {1, 1, 0}};
    c.edit(sp);
    const Pairs p = record_of(sp);
    EXPECT_EQ(value_of(p, "70"), c.flags);
    EXPECT_EQ(value_of(p, "12") != "<none>", c.tangent_12);
    EXPECT_EQ(testing::count_code(p, "41"), c.weights);
    // No case sets a normal, so none may be written, even for the planar one.
    EXPECT_EQ(testing::count_code(p, "210"), 0u);
  }
}

// A spline held by fit data alone, as a DWG file stores one: fit points, tangents, fit tolerance.
entities::Spline fit_spline() {
  entities::Spline sp;
  sp.degree = 3;
  // The chords measure 5, 6 and 10, which makes the running sums 5, 11 and 21 exact. Every z is 0,
  // which earns the planar bit.
  sp.fit_points = {{0, 0, 0}, {3, 4, 0}, {3, 10, 0}, {9, 2, 0}};
  sp.fit_tolerance = 1e-10;
  sp.start_tangent = {0.6, 0.8, 0};
  return sp;
}

// A fit tolerance of 1e-10 counts as zero here, so control points are computed: 4 fit points give
// 4 + 2 = 6 of them and 6 + 4 = 10 knots, with the end knots repeated four times. 70=1064 is 1024
// + 32 + 8, the 8 being planar.
TEST(SplineRecords, FitSplineOfZeroToleranceGetsItsControlPoints) {
  const Pairs p = record_of(fit_spline());
  // Counts, the tolerances of a curve held by control points, then knots on the chord lengths
  // (5, 11, 21), control points, fit points.
  const Pairs head = groups("100=AcDbSpline 70=1064 71=3 72=10 73=6 74=4 42=0.000000001 43=0.0000000001 "
                            "44=0.0000000001 12=0.6 22=0.8 32=0.0 40=0.0 40=0.0 40=0.0 40=0.0 40=5.0 40=11.0 "
                            "40=21.0 40=21.0 40=21.0 40=21.0 10=0.0 20=0.0 30=0.0 10=1.0");
  const Pairs spline = from_marker(p, "AcDbSpline");
  // Without this check the prefix taken below could run past the end of a short record.
  ASSERT_GE(spline.size(), head.size());
  EXPECT_EQ(Pairs(spline.begin(), spline.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(testing::count_code(p, "10"), 6u);
  EXPECT_EQ(testing::count_code(p, "11"), 4u);
  // The last control point is the last fit point, and the four fit points close the record.
  const auto last = spline.end() - 15;
  // The offset of 15 covers 3 groups for the last control point and 4 x 3 for the fit points.
  EXPECT_EQ(Pairs(last, last + 4), groups("10=9.0 20=2.0 30=0.0 11=0.0"));
}

// Each edit breaks one condition for computing control points. The record then falls back to zero
// counts in 72 and 73, a knot tolerance of 0.0, and a flag word without 1024 and 32.
TEST(SplineRecords, FitSplinesLeftAsFitDataOnly) {
  struct Case {
    const char* name;
    void (*edit)(entities::Spline&);
    const char* flags;
  };
  const Case cases[] = {
      {"fit tolerance above zero", [](entities::Spline& s) { s.fit_tolerance = 1.0; }, "0"},
      {"closed", [](entities::Spline& s) { s.closed = true; }, "1"},
      {"not cubic", [](entities::Spline& s) { s.degree = 2; }, "0"},
      {"uniform knots", [](entities::Spline& s) { s.knot_parameterization = 2; }, "0"},
      {"coincident fit points", [](entities::Spline& s) { s.fit_points[2] = s.fit_points[1]; }, "0"},
      {"NaN fit point", [](entities::Spline& s) { s.fit_points[1].y = std::nan(""); }, "0"},
      {"one fit point", [](entities::Spline& s) { s.fit_points.resize(1); }, "0"},
      // More knots than a 16-bit count holds: the record stays whole, with its fit data.
      {"too many for the counts", [](entities::Spline& s) {
         // n fit points need n + 6 knots, so 32762 points need 32768, one more than a signed
         // 16-bit count can hold. x rises at each step, so no points coincide and the count alone
         // rules the curve out.
         s.fit_points.clear();
         for (int i = 0; i < 32762; ++i) s.fit_points.push_back({static_cast<double>(i), (i % 2) * 1.0, 0});
       }, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities::Spline sp = fit_spline();
    c.edit(sp);
    const Pairs p = record_of(sp);
    EXPECT_EQ(value_of(p, "70"), c.flags);
    EXPECT_EQ(value_of(p, "72"), "0");
    EXPECT_EQ(value_of(p, "73"), "0");
    EXPECT_EQ(value_of(p, "42"), "0.0");
    EXPECT_EQ(testing::count_code(p, "10") + testing::count_code(p, "40"), 0u);
    // No fit point is dropped, not even the one with a NaN.
    EXPECT_EQ(testing::count_code(p, "11"), sp.fit_points.size());
    for (const auto& [code, value] : p) EXPECT_EQ(value.find("nan"), std::string::npos) << code;
  }
}

TEST(SplineRecords, FitSplineOutOfPlaneHasNoPlanarBit) {
  entities::Spline sp = fit_spline();
  // One point off the plane takes away the 8: 1064 - 8 = 1056.
  sp.fit_points[2].z = 4;
  EXPECT_EQ(value_of(record_of(sp), "70"), "1056");
}

TEST(SplineRecords, HelixUsesItsOwnHeadAndTheInnerSpline) {
  entities::Helix hx;
  hx.common.handle = 0x2A;
  hx.common.layer = "COILS";
  hx.common.color = Color::index(4);
  // The inner spline's layer and color differ from the helix's, so a head taken from the wrong
  // entity shows up in groups 8 and 62.
  hx.spline.common.layer = "IGNORED";
  hx.spline.common.color = Color::index(1);
  hx.spline.degree = 3;
  hx.spline.control_points = {{1, 0, 0}, {0, 1, 0.5}};
  hx.axis_base_point = {5, 6, 0};
  hx.start_point = {6, 6, 0};
  hx.radius = 1.0;
  hx.turns = 2.5;
  hx.turn_height = 0.5;
  hx.handedness = 0;
  hx.constraint = 2;
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    const Pairs p = record_of(hx, v);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().second, "HELIX");
    EXPECT_EQ(value_of(p, "8"), "COILS");
    EXPECT_EQ(value_of(p, "62"), "4");
    const Pairs spline = from_marker(p, "AcDbSpline");
    ASSERT_FALSE(spline.empty());
    EXPECT_EQ(value_of(spline, "73"), "2");
    // No axis vector is set above, so 12, 22 and 32 hold the default 0, 0, 1.
    EXPECT_EQ(from_marker(p, "AcDbHelix"),
              groups("100=AcDbHelix 90=29 91=0 10=5.0 20=6.0 30=0.0 11=6.0 21=6.0 31=0.0 12=0.0 22=0.0 32=1.0 "
                     "40=1.0 41=2.5 42=0.5 290=0 280=2"));
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
