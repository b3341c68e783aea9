/*
 * Checks how a hatch keeps its pattern origin as a point in the extended data of its "ACAD"
 * record. The tests build that record by hand, read the origin back, then record or set a new one
 * and inspect the stored values. Recording touches the extended data alone, while setting also
 * shifts the pattern lines by the change in origin. A refused call must leave the hatch as it was.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "entities/hatch.hpp"
#include "hatch_origin/hatch_origin.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

using xdata::ExtendedDataRecord;
using xdata::XDataValue;

XDataValue pt(double x, double y) { return XDataValue::point({x, y, 0}); }
XDataValue brace(const char* b) { return XDataValue::control(b); }

// The values keep the order given, which matters because brace nesting decides which point counts
// as the origin.
Hatch with_acad(std::vector<XDataValue> values) {
  Hatch h;
  h.common.xdata_mut().add_record({"ACAD", std::move(values)});
  return h;
}

TEST(HatchOrigin, NoExtendedDataThenRecordingAppendsAnAcadRecord) {
  Hatch h;
  EXPECT_FALSE(h.stored_pattern_origin().has_value());
  EXPECT_TRUE(h.record_pattern_origin(1, 2));
  ASSERT_EQ(h.common.xdata().records.size(), 1u);
  const auto& r = h.common.xdata().records[0];
  EXPECT_EQ(r.application_name, "ACAD");
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_EQ(r.values[0], XDataValue::point({1, 2, 0}));
  EXPECT_EQ(h.stored_pattern_origin(), (Vector2{1, 2}));
}

// The new origin replaces the value at index 3 in place, so the count stays at four and the braced
// point survives.
TEST(HatchOrigin, PointsInsideBracesAreSkipped) {
  auto h = with_acad({brace("{"), pt(7, 7), brace("}"), pt(3, 4)});
  EXPECT_EQ(h.stored_pattern_origin(), (Vector2{3, 4}));
  EXPECT_TRUE(h.record_pattern_origin(5, 6));
  const auto& v = h.common.xdata().records[0].values;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[1], pt(7, 7));
  EXPECT_EQ(v[3], pt(5, 6));
}

// With no point outside the braces there is nothing to replace, so the origin goes to the end,
// where the next read finds it at depth zero.
TEST(HatchOrigin, RecordingAppendsAfterTheClosingBrace) {
  auto h = with_acad({brace("{"), pt(7, 7), brace("}")});
  EXPECT_FALSE(h.stored_pattern_origin().has_value());
  EXPECT_TRUE(h.record_pattern_origin(1, 1));
  const auto& v = h.common.xdata().records[0].values;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[2], brace("}"));
  EXPECT_EQ(v[3], pt(1, 1));
}

// If the depth fell to -1 here, the point after the brace would not count as top level and the
// origin would be lost.
TEST(HatchOrigin, StrayClosingBraceDoesNotGoBelowZero) {
  auto h = with_acad({brace("}"), pt(2, 3)});
  EXPECT_EQ(h.stored_pattern_origin(), (Vector2{2, 3}));
}

// The search stops at the first top-level point, even an unusable one, and does not fall back to
// (2, 3).
TEST(HatchOrigin, NonFiniteFirstPointReadsAsAbsent) {
  auto h = with_acad({pt(NAN, 1), pt(2, 3)});
  EXPECT_FALSE(h.stored_pattern_origin().has_value());
}

TEST(HatchOrigin, OtherApplicationNamesAreNotTheAcadRecord) {
  Hatch h;
  h.common.xdata_mut().add_record({"acad", {pt(9, 9)}});
  EXPECT_FALSE(h.stored_pattern_origin().has_value());
  EXPECT_TRUE(h.record_pattern_origin(1, 2));
  ASSERT_EQ(h.common.xdata().records.size(), 2u);
  EXPECT_EQ(h.common.xdata().records[0].values[0], pt(9, 9));
  EXPECT_EQ(h.common.xdata().records[1].application_name, "ACAD");
}

// An empty first record still hides the point in the second, and recording fills the first.
TEST(HatchOrigin, OnlyTheFirstAcadRecordCounts) {
  Hatch h;
  h.common.xdata_mut().add_record({"ACAD", {}});
  h.common.xdata_mut().add_record({"ACAD", {pt(4, 4)}});
  EXPECT_FALSE(h.stored_pattern_origin().has_value());
  EXPECT_TRUE(h.record_pattern_origin(1, 1));
  EXPECT_EQ(h.common.xdata().records[0].values.size(), 1u);
  EXPECT_EQ(h.common.xdata().records[1].values[0], pt(4, 4));
}

// The shift is (3-1, 4-1) = (2, 3), so (10, 20) becomes (12, 23). Repeating the call gives a zero
// shift and adds no second point.
TEST(HatchOrigin, SetMovesPatternLinesByTheDifference) {
  auto h = with_acad({pt(1, 1)});
  h.pattern_lines.push_back({0.0, {10, 20}, {0, 1}, {}});
  h.pattern_lines.push_back({0.0, {-1, -1}, {0, 1}, {}});
  EXPECT_TRUE(h.set_pattern_origin(3, 4));
  EXPECT_EQ(h.pattern_lines[0].base_point, (Vector2{12, 23}));
  EXPECT_EQ(h.pattern_lines[1].base_point, (Vector2{1, 2}));
  EXPECT_EQ(h.stored_pattern_origin(), (Vector2{3, 4}));
  EXPECT_TRUE(h.set_pattern_origin(3, 4));
  EXPECT_EQ(h.pattern_lines[0].base_point, (Vector2{12, 23}));
  EXPECT_EQ(h.common.xdata().records[0].values.size(), 1u);
}

// The first line could move to 1e308, but the second would reach 2.7e308, beyond a double. Both
// must be checked before either moves or the origin is written.
TEST(HatchOrigin, OverflowingPatternLineLeavesTheHatchUnchanged) {
  auto h = with_acad({pt(0, 0)});
  h.pattern_lines.push_back({0.0, {0, 0}, {0, 1}, {}});
  h.pattern_lines.push_back({0.0, {1.7e308, 0}, {0, 1}, {}});
  const Hatch before = h;
  EXPECT_FALSE(h.set_pattern_origin(1e308, 0));
  EXPECT_EQ(h.pattern_lines[0].base_point, before.pattern_lines[0].base_point);
  EXPECT_EQ(h.pattern_lines[1].base_point, before.pattern_lines[1].base_point);
  EXPECT_EQ(h.common.extended_data(), before.common.extended_data());
}

TEST(HatchOrigin, NonFiniteInputIsRefused) {
  Hatch h;
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(h.record_pattern_origin(NAN, 0));
  EXPECT_FALSE(h.set_pattern_origin(0, inf));
  EXPECT_TRUE(h.common.xdata().empty());
  // A finite target whose difference from a huge stored origin overflows.
  auto g = with_acad({pt(-1.7e308, 0)});
  // Both ends are finite but differ by 3.4e308. There are no pattern lines, so the difference
  // itself causes the refusal.
  EXPECT_FALSE(g.set_pattern_origin(1.7e308, 0));
  EXPECT_EQ(g.stored_pattern_origin(), (Vector2{-1.7e308, 0}));
}

}  // namespace
}  // namespace drevanto::entities
