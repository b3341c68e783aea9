/*
 * Checks how extended data records, each an application name with a list of typed values, are
 * looked up, removed and merged with values produced from a model. The merge tests compare whole
 * value lists, since both the order and the values that the model does not cover must survive. The
 * value tests check that the kind takes part in equality and decides which accessor gives the
 * payload.
 */
#include <gtest/gtest.h>

#include "xdata/extended_data.hpp"

namespace drevanto::xdata::DREVANTO_TEST_FILE_ID {
namespace {

using V = XDataValue;

ExtendedData with_record(const char* app, std::vector<XDataValue> values) {
  ExtendedData d;
  d.add_record({app, std::move(values)});
  return d;
}

// The merge has two modes. When the modelled values are a key followed by an opening brace, the
// stored group after the same key is replaced up to its matching brace, nested groups included;
// without a complete group, everything is appended. Otherwise each modelled value overwrites the
// next stored one of its kind, so 9, 8 over 5, "s", 7 gives 9, "s", 8. Once a kind is not found,
// the rest is appended too: "t" does not overwrite "s" after 3 found no place.
TEST(ExtendedDataMergeTest, BraceAndKindModes) {
  const auto key = V::string("DesignCenter Data");
  struct Case {
    const char* name;
    std::vector<XDataValue> stored;
    std::vector<XDataValue> modeled;
    std::vector<XDataValue> want;
  } cases[] = {
      {"group replaced, trailing value kept",
       {key, V::control("{"), V::int16(1), V::int16(1), V::control("}"), V::string("tail")},
       {key, V::control("{"), V::int16(1), V::int16(0), V::control("}")},
       {key, V::control("{"), V::int16(1), V::int16(0), V::control("}"), V::string("tail")}},
      {"nested group replaced whole",
       {V::string("head"), key, V::control("{"), V::int16(1), V::control("{"), V::int16(7), V::control("}"),
        V::control("}"), V::string("tail")},
       {key, V::control("{"), V::int16(2), V::control("}")},
       {V::string("head"), key, V::control("{"), V::int16(2), V::control("}"), V::string("tail")}},
      {"unclosed group: appended",
       {key, V::control("{"), V::int16(1)},
       {key, V::control("{"), V::int16(2), V::control("}")},
       {key, V::control("{"), V::int16(1), key, V::control("{"), V::int16(2), V::control("}")}},
      {"key last: appended",
       {V::int16(4), key},
       {key, V::control("{"), V::control("}")},
       {V::int16(4), key, key, V::control("{"), V::control("}")}},
      {"kind mode overwrites in order",
       {V::int16(5), V::string("s"), V::int16(7)},
       {V::int16(9), V::int16(8)},
       {V::int16(9), V::string("s"), V::int16(8)}},
      {"kind mode appends once a kind is missing",
       {V::string("s")},
       {V::int16(3), V::string("t")},
       {V::string("s"), V::int16(3), V::string("t")}},
      {"empty modelled record keeps stored values", {V::int16(1)}, {}, {V::int16(1)}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = with_record("ACAD", c.stored);
    d.merge_modeled_record({"ACAD", c.modeled});
    // Must hold before records[0] is read, and shows that the merge did not add a second ACAD
    // record.
    ASSERT_EQ(d.records.size(), 1u);
    EXPECT_EQ(d.records[0].values, c.want);
  }
}

TEST(ExtendedDataMergeTest, MergedRecordMovesLastAndNewApplicationsAreAdded) {
  ExtendedData d;
  d.add_record({"ACAD", {V::int16(1)}});
  d.add_record({"OTHER", {}});
  d.add_record({"ACAD", {V::int16(2)}});
  // Of the two ACAD records, the first is merged, its 1 becoming 5, and then moves to the end. The
  // order changes from 1, OTHER, 2 to OTHER, 2, 5, with the second ACAD record left alone.
  d.merge_modeled_record({"ACAD", {V::int16(5)}});
  ASSERT_EQ(d.records.size(), 3u);
  EXPECT_EQ(d.records[0].application_name, "OTHER");
  EXPECT_EQ(d.records[1].values, std::vector<XDataValue>{V::int16(2)});
  EXPECT_EQ(d.records[2].values, std::vector<XDataValue>{V::int16(5)});

  // With no record to merge into, the modelled one is added as it is.
  d.merge_modeled_record({"NEW", {V::real(1.5)}});
  EXPECT_EQ(d.records.back().application_name, "NEW");
}

TEST(ExtendedDataTest, LookupsAreCaseSensitiveAndActOnTheFirst) {
  ExtendedData d;
  d.add_record({"ACAD", {V::int16(1)}});
  d.add_record({"ACAD", {V::int16(2)}});
  EXPECT_EQ(d.get_record("acad"), nullptr);
  ASSERT_NE(d.get_record("ACAD"), nullptr);
  EXPECT_EQ(d.get_record("ACAD")->values[0].int16_value(), 1);
  // Removal hands back the first match, holding 1, and leaves the later record of the same name in
  // place.
  auto removed = d.remove_record("ACAD");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->values[0].int16_value(), 1);
  EXPECT_EQ(d.records.size(), 1u);
  EXPECT_FALSE(d.remove_record("NONE"));
}

TEST(XDataValueTest, KindsCarryTheirGroupCodesAndCompareByKind) {
  EXPECT_EQ(V::point({1, 2, 3}, XDataKind::WorldDirection).code(), 1013);
  EXPECT_EQ(V::real(2.0, XDataKind::ScaleFactor).code(), 1042);
  EXPECT_EQ(V::handle(0x1F).code(), 1005);
  // The same text or number under another kind is a different value, so a brace stored as a string
  // cannot pass for a group delimiter.
  EXPECT_NE(V::string("{"), V::control("{"));
  EXPECT_NE(V::real(1.0), V::real(1.0, XDataKind::Distance));
  // There is no widening between integer kinds: a 16-bit 3 reads as 0 through the 32-bit accessor.
  EXPECT_EQ(V::int16(3).int32_value(), 0);
  // The argument lands at index 3, where the first merge case has its second 16-bit value.
  EXPECT_EQ(design_center_units_values(4)[3], V::int16(4));
  EXPECT_EQ(design_center_units_values(4).size(), 5u);
}

// Each value holds its own kind's payload only; asked for another, it answers empty or zero.
TEST(XDataValueTest, PayloadsOfOtherKindsReadEmptyOrZero) {
  const V text = V::string("layer text");
  const V bytes = V::binary({1, 2, 3});
  const V handle = V::handle(0x2A);
  const V point = V::point({1, 2, 3});
  const V real = V::real(-2.5, XDataKind::Distance);
  EXPECT_EQ(text.text(), "layer text");
  EXPECT_TRUE(text.bytes().empty());
  EXPECT_EQ(text.handle_value(), 0u);
  EXPECT_EQ(bytes.bytes(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(bytes.text(), "");
  EXPECT_EQ(handle.handle_value(), 0x2Au);
  EXPECT_EQ(handle.int32_value(), 0);
  EXPECT_EQ(handle.point_value(), (Vector3{}));
  EXPECT_EQ(point.point_value(), (Vector3{1, 2, 3}));
  EXPECT_EQ(point.real_value(), 0.0);
  EXPECT_EQ(real.real_value(), -2.5);
  EXPECT_EQ(real.handle_value(), 0u);
  EXPECT_EQ(V::int16(-2).int16_value(), -2);
  // -70000 does not fit in 16 bits, so a payload narrowed on the way would show here.
  EXPECT_EQ(V::int32(-70000).int32_value(), -70000);
  // The integer's bits are not reinterpreted as a handle.
  EXPECT_EQ(V::int32(-70000).handle_value(), 0u);
  EXPECT_EQ(V::layer_name("0").text(), "0");
  // Separately built binary values compare by their bytes, and two empty ones are equal.
  EXPECT_EQ(V::binary({}), V::binary({}));
  EXPECT_NE(V::binary({1}), V::binary({2}));
}

}  // namespace
}  // namespace drevanto::xdata
