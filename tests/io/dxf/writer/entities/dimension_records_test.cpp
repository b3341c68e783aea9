/*
 * Writes dimension entities through record_of and compares the resulting list of (code, value)
 * pairs with groups spelled out as text. A record is read in two parts: from_marker cuts it at
 * AcDbDimension for the groups shared by the kinds, and at the kind's first subclass marker for
 * its own. A table of sample dimensions covers the kinds across four releases. The remaining tests
 * take one rule at a time: group order, values left out near their defaults, angle conversion, and
 * the ordinate's recomputed measurement and type flags.
 */
#include <algorithm>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "entities/all_entities.hpp"
#include "geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/dimension_entities.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::count_code;
using testing::from_marker;
using testing::groups;
using testing::Pairs;
using testing::record_of;
using testing::value_of;

// Joins the three coordinates of a point, whose groups lie ten apart: code "10" reads 10, 20 and
// 30 and gives, for instance, "3.0,0.0,0.0". The code must be a number, as std::stoi throws
// otherwise.
std::string point_text(const Pairs& p, std::string_view code) {
  const int c = std::stoi(std::string(code));
  return value_of(p, code) + "," + value_of(p, std::to_string(c + 10)) + "," + value_of(p, std::to_string(c + 20));
}

// The groups after AcDbDimension's last group: from the kind's first subclass marker on.
Pairs kind_groups(const Pairs& p, std::string_view marker) { return from_marker(p, marker); }

// One sample dimension with its expected output. The type is the whole value of group 70, so
// samples must leave the flags that add to it unset. The groups text runs from the marker to the
// end of the record.
struct KindCase {
  const char* name;
  std::shared_ptr<entities::Dimension> dim;
  const char* record;
  const char* type;
  const char* definition;  // group 10 as x,y,z
  const char* marker;
  const char* groups;
};

// Type numbers are not unique: arc length shares 5 with three-point angular, and large radial
// shares 4 with radius. The record name and the marker tell those apart.
std::vector<KindCase> kind_cases() {
  std::vector<KindCase> out;
  {
    auto d = std::make_shared<entities::DimensionAligned>();
    d->first_point = {1, 0, 0};
    d->second_point = {2, 0, 0};
    d->definition_point = {3, 0, 0};
    // Stored in radians but written in degrees: pi/4 comes out as 45.0 in group 52.
    d->extension_line_rotation = std::numbers::pi / 4;
    out.push_back({"aligned", d, "DIMENSION", "1", "3.0,0.0,0.0", "AcDbAlignedDimension",
                   "100=AcDbAlignedDimension 13=1.0 23=0.0 33=0.0 14=2.0 24=0.0 34=0.0 52=45.0"});
  }
  {
    auto d = std::make_shared<entities::DimensionLinear>();
    d->first_point = {1, 1, 0};
    d->second_point = {2, 1, 0};
    d->definition_point = {3, 1, 0};
    // A linear dimension carries two subclass markers, and the aligned one comes first, so that is
    // the marker to cut at. Group 50 stands between the two even for a zero rotation.
    out.push_back({"linear", d, "DIMENSION", "0", "3.0,1.0,0.0", "AcDbAlignedDimension",
                   "100=AcDbAlignedDimension 13=1.0 23=1.0 33=0.0 14=2.0 24=1.0 34=0.0 50=0.0 "
                   "100=AcDbRotatedDimension"});
  }
  {
    auto d = std::make_shared<entities::DimensionRadius>();
    d->definition_point = {5, 5, 0};
    d->chord_point = {6, 5, 0};
    d->leader_length = 0.5;
    out.push_back({"radius", d, "DIMENSION", "4", "5.0,5.0,0.0", "AcDbRadialDimension",
                   "100=AcDbRadialDimension 15=6.0 25=5.0 35=0.0 40=0.5"});
  }
  {
    auto d = std::make_shared<entities::DimensionDiameter>();
    d->definition_point = {4, 5, 0};
    d->chord_point = {6, 5, 0};
    d->leader_length = 1.5;
    out.push_back({"diameter", d, "DIMENSION", "3", "4.0,5.0,0.0", "AcDbDiametricDimension",
                   "100=AcDbDiametricDimension 15=6.0 25=5.0 35=0.0 40=1.5"});
  }
  {
    auto d = std::make_shared<entities::DimensionAngular2Ln>();
    d->arc_point = {1, 1, 0};
    d->first_line_start = {0, 0, 0};
    d->first_line_end = {2, 0, 0};
    // The z of 1 tells this point, in groups 15 to 35, from first_line_start in 13 to 33, which is
    // all zeros.
    d->second_line_start = {0, 0, 1};
    d->definition_point = {0, 2, 0};
    out.push_back({"two-line angular", d, "DIMENSION", "2", "0.0,2.0,0.0", "AcDb2LineAngularDimension",
                   "100=AcDb2LineAngularDimension 13=0.0 23=0.0 33=0.0 14=2.0 24=0.0 34=0.0 "
                   "15=0.0 25=0.0 35=1.0 16=1.0 26=1.0 36=0.0"});
  }
  {
    auto d = std::make_shared<entities::DimensionAngular3Pt>();
    d->definition_point = {1, 1, 0};
    d->first_point = {2, 0, 0};
    d->second_point = {0, 2, 0};
    d->vertex = {0, 0, 0};
    out.push_back({"three-point angular", d, "DIMENSION", "5", "1.0,1.0,0.0", "AcDb3PointAngularDimension",
                   "100=AcDb3PointAngularDimension 13=2.0 23=0.0 33=0.0 14=0.0 24=2.0 34=0.0 "
                   "15=0.0 25=0.0 35=0.0"});
  }
  {
    // is_x_type is left at its default, so the expected type is the bare 6, without the 64 of an X
    // ordinate.
    auto d = std::make_shared<entities::DimensionOrdinate>();
    d->definition_point = {0, 0, 0};
    d->feature_location = {3, 4, 0};
    d->leader_endpoint = {3, 6, 0};
    out.push_back({"ordinate", d, "DIMENSION", "6", "0.0,0.0,0.0", "AcDbOrdinateDimension",
                   "100=AcDbOrdinateDimension 13=3.0 23=4.0 33=0.0 14=3.0 24=6.0 34=0.0"});
  }
  {
    auto d = std::make_shared<entities::DimensionArcLength>();
    d->definition_point = {0, 3, 0};
    d->first_point = {2, 0, 0};
    d->second_point = {0, 2, 0};
    d->arc_center = {0, 0, 0};
    d->is_partial = true;
    d->start_angle = 0.0;
    // Unlike group 52 of the aligned kind, the arc's angles stay in radians: pi/2 is written to
    // group 41 as 1.5707963267948966, not as 90.
    d->end_angle = std::numbers::pi / 2;
    d->first_leader_point = {1, 1, 0};
    out.push_back({"arc length", d, "ARC_DIMENSION", "5", "0.0,3.0,0.0", "AcDbArcDimension",
                   "100=AcDbArcDimension 13=2.0 23=0.0 33=0.0 14=0.0 24=2.0 34=0.0 15=0.0 25=0.0 35=0.0 "
                   "70=1 40=0.0 41=1.5707963267948966 71=0 16=1.0 26=1.0 36=0.0 17=0.0 27=0.0 37=0.0"});
  }
  {
    auto d = std::make_shared<entities::DimensionLargeRadial>();
    d->definition_point = {7, 7, 0};
    d->chord_point = {9, 7, 0};
    // Written to group 40 unconverted, as 2.0. The three points do not follow the order of
    // assignment: override_center goes to 13, jog_point to 14 and chord_point to 15.
    d->jog_angle = 2.0;
    d->jog_point = {8, 6, 0};
    d->override_center = {7, 5, 0};
    out.push_back({"large radial", d, "LARGE_RADIAL_DIMENSION", "4", "7.0,7.0,0.0", "AcDbRadialDimensionLarge",
                   "100=AcDbRadialDimensionLarge 13=7.0 23=5.0 33=0.0 14=8.0 24=6.0 34=0.0 "
                   "15=9.0 25=7.0 35=0.0 40=2.0"});
  }
  return out;
}

TEST(DimensionRecords, EveryKindInEveryRelease) {
  for (const KindCase& c : kind_cases()) {
    SCOPED_TRACE(c.name);
    for (const DxfVersion v : {DxfVersion::AC1012, DxfVersion::AC1015, DxfVersion::AC1024, DxfVersion::AC1032}) {
      SCOPED_TRACE(as_str(v));
      const Pairs p = record_of(*c.dim, v);
      // front() below needs at least one pair; the first one holds the record name.
      ASSERT_FALSE(p.empty());
      EXPECT_EQ(p.front().second, c.record);
      const Pairs common = from_marker(p, "AcDbDimension");
      // An arc length record has a second group 70 further on, for is_partial; the expected 5 is
      // the first one after the marker.
      EXPECT_EQ(value_of(common, "70"), c.type);
      EXPECT_EQ(point_text(common, "10"), c.definition);
      // The comparison runs to the end of the record, so an extra group after the kind's own fails
      // as well. The same list is expected in the four releases.
      EXPECT_EQ(kind_groups(p, c.marker), groups(c.groups));
    }
  }
}

TEST(DimensionRecords, CommonGroupsInOrder) {
  entities::DimensionAligned d;
  d.base.block_name = "*D1";
  d.base.text_middle_point = {1, 2, 0};
  d.base.insertion_point = {0, 0, 0.5};
  // Adds 128 to the type: aligned is 1, so group 70 becomes 129.
  d.base.user_text_position = 1;
  d.base.measurement = 2.5;
  d.base.text_rotation = std::numbers::pi / 2;
  d.base.horizontal_direction = std::numbers::pi;
  d.base.attachment_point = 7;
  d.base.line_spacing_style = 2;
  d.base.style_name = "ISO";
  d.base.text = "<>";
  d.base.line_spacing_factor = 1.5;
  d.base.normal = {0, 0, -1};
  d.definition_point = {3, 0, 0};
  const Pairs p = record_of(d);
  const Pairs common = from_marker(p, "AcDbDimension");
  const Pairs expected = groups(
      "100=AcDbDimension 2=*D1 10=3.0 20=0.0 30=0.0 11=1.0 21=2.0 31=0.0 12=0.0 22=0.0 32=0.5 70=129 42=2.5 "
      "53=90.0 51=180.0 71=7 72=2 3=ISO 1=<> 41=1.5 210=0.0 220=0.0 230=-1.0 100=AcDbAlignedDimension");
  // Keeps the slice below inside the list. The expected text ends with the next subclass marker,
  // so a stray group after 230 would show up too.
  ASSERT_GE(common.size(), expected.size());
  EXPECT_EQ(Pairs(common.begin(), common.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

TEST(DimensionRecords, OptionalCommonGroups) {
  struct Case {
    const char* name;
    void (*edit)(entities::DimensionBase&);
    const char* code;
    const char* value;  // "<none>" when the group is left out
  };
  const Case cases[] = {
      {"direction within tolerance", [](entities::DimensionBase& b) { b.horizontal_direction = 1e-13; }, "51", "<none>"},
      {"direction above tolerance", [](entities::DimensionBase& b) { b.horizontal_direction = 1e-11; }, "51",
       "0.0000000005729577951308232"},
      {"empty override beats text", [](entities::DimensionBase& b) {
         b.text = "12";
         b.text_override = "";
       }, "1", ""},
      {"text without override", [](entities::DimensionBase& b) { b.text = "12"; }, "1", "12"},
      {"no text", [](entities::DimensionBase&) {}, "1", "<none>"},
      {"normal within tolerance", [](entities::DimensionBase& b) { b.normal = {0, 0, 0.9999999999999}; }, "210",
       "<none>"},
      {"normal off axis", [](entities::DimensionBase& b) { b.normal = {1e-11, 0, 1}; }, "210", "0.00000000001"},
      {"empty block name", [](entities::DimensionBase&) {}, "2", "<none>"},
      {"zero insertion point", [](entities::DimensionBase&) {}, "12", "<none>"},
      {"spacing factor within tolerance", [](entities::DimensionBase& b) { b.line_spacing_factor = 1 + 1e-11; },
       "41", "<none>"},
      {"rotation always written", [](entities::DimensionBase&) {}, "53", "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities::DimensionRadius d;
    c.edit(d.base);
    const Pairs common = from_marker(record_of(d), "AcDbDimension");
    // Stops before the kind's own groups, so that a code found there cannot pass for a common one.
    const Pairs head(common.begin(), std::ranges::find(common, std::pair<std::string, std::string>{
                                                                   "100", "AcDbRadialDimension"}));
    EXPECT_EQ(value_of(head, c.code), c.value);
  }
}

// Group 50 of a linear dimension is written even at zero, while 52 is dropped within tolerance. An
// aligned dimension has no 50 here.
TEST(DimensionRecords, LinearAndAlignedAngles) {
  entities::DimensionLinear lin;
  lin.rotation = 0.0;
  lin.extension_line_rotation = 1e-13;
  Pairs p = from_marker(record_of(lin), "AcDbAlignedDimension");
  EXPECT_EQ(value_of(p, "50"), "0.0");
  EXPECT_EQ(count_code(p, "52"), 0u);
  lin.rotation = std::numbers::pi / 2;
  lin.extension_line_rotation = -std::numbers::pi / 6;
  p = from_marker(record_of(lin), "AcDbAlignedDimension");
  EXPECT_EQ(value_of(p, "50"), "90.0");
  // Converting -pi/6 in doubles lands just short of -30, so only the first six characters are
  // compared.
  EXPECT_EQ(value_of(p, "52").substr(0, 6), "-29.99");

  entities::DimensionAligned al;
  al.extension_line_rotation = 0.0;
  p = from_marker(record_of(al), "AcDbAlignedDimension");
  EXPECT_EQ(count_code(p, "50"), 0u);
  EXPECT_EQ(count_code(p, "52"), 0u);
}

TEST(DimensionRecords, OrdinateWritesTheRecomputedValue) {
  auto d = entities::DimensionOrdinate::make({3, 4, 0}, {3, 6, 0}, true);
  d.definition_point = {1, 1, 0};
  d.base.measurement = 99.0;  // stale value kept by the source
  for (const bool user_position : {false, true}) {
    SCOPED_TRACE(user_position);
    d.base.user_text_position = user_position ? 1 : 0;
    const Pairs common = from_marker(record_of(d), "AcDbDimension");
    EXPECT_EQ(value_of(common, "70"), user_position ? "198" : "70");
    // The stored 99.0 is ignored. The type is 6 plus 64 for an X ordinate, 70, and a user text
    // position adds 128, giving 198.
    EXPECT_EQ(value_of(common, "42"), "2.0");  // |3 - 1| along X
  }
  // Writing leaves the entity's own measurement as it was; the new value exists only in the
  // output.
  EXPECT_EQ(d.base.measurement, 99.0);
  // Along Y the result shows which point is measured: the first one gives |4 - 1| = 3, while the
  // leader's end would give |6 - 1| = 5.
  d.is_x_type = false;
  d.base.user_text_position = 0;
  const Pairs common = from_marker(record_of(d), "AcDbDimension");
  EXPECT_EQ(value_of(common, "70"), "6");
  EXPECT_EQ(value_of(common, "42"), "3.0");
  // A block drawn for this dimension alone adds 32, with or without a text of its own place.
  d.base.single_use_block = 1;
  EXPECT_EQ(value_of(from_marker(record_of(d), "AcDbDimension"), "70"), "38");
  d.base.user_text_position = 1;
  // 6 + 32 + 128 = 166: the flags add up independently.
  EXPECT_EQ(value_of(from_marker(record_of(d), "AcDbDimension"), "70"), "166");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
