/*
 * Checks how DWG version families are found from a file's signature text and from a DXF release,
 * and what happens when there is none. Both ways lead to the same families, with several releases
 * sharing one: AC1024, AC1027 and AC1032 all give AC24. The last test fixes the names, the order
 * and the byte values of the families.
 */
#include <gtest/gtest.h>

#include "io/dwg/dwg_version/dwg_version.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// The signature has to match as a whole: a trailing space, a missing digit or lower case gives no
// family. The prefix AD is taken like AC for 1015 and 1032.
TEST(DwgVersionTest, FamilyFromSignature) {
  struct Case {
    const char* text;
    std::optional<DwgVersion> want;
  } cases[] = {
      {"AC1009", DwgVersion::AC9},  {"AC1012", DwgVersion::AC12}, {"AC1014", DwgVersion::AC12},
      {"AC1015", DwgVersion::AC15}, {"AD1015", DwgVersion::AC15}, {"AC1018", DwgVersion::AC18},
      {"AC1021", DwgVersion::AC21}, {"AC1024", DwgVersion::AC24}, {"AC1027", DwgVersion::AC24},
      {"AC1032", DwgVersion::AC24}, {"AD1032", DwgVersion::AC24}, {"AC1015 ", std::nullopt},
      {"AC1016", std::nullopt},     {"AC101", std::nullopt},      {"ac1015", std::nullopt},
      {"AB1015", std::nullopt},     {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(from_version_string(c.text), c.want);
  }
}

TEST(DwgVersionTest, FamilyFromRelease) {
  struct Case {
    DxfVersion release;
    DwgVersion want;
  } cases[] = {
      {DxfVersion::AC1009, DwgVersion::AC9},  {DxfVersion::AC1012, DwgVersion::AC12},
      {DxfVersion::AC1014, DwgVersion::AC12}, {DxfVersion::AC1015, DwgVersion::AC15},
      {DxfVersion::AC1018, DwgVersion::AC18}, {DxfVersion::AC1021, DwgVersion::AC21},
      {DxfVersion::AC1024, DwgVersion::AC24}, {DxfVersion::AC1027, DwgVersion::AC24},
      {DxfVersion::AC1032, DwgVersion::AC24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(as_str(c.release)));
    const auto got = from_dxf_version(c.release);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.want);
  }
  // An unknown release is an error here, whereas `family_or` gives back the family passed as its
  // second argument.
  const auto unknown = from_dxf_version(DxfVersion::Unknown);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().kind(), DxfError::Kind::UnsupportedVersion);
  EXPECT_EQ(unknown.error().text(), "Unknown");
  EXPECT_EQ(family_or(DxfVersion::Unknown, DwgVersion::AC15), DwgVersion::AC15);
}

TEST(DwgVersionTest, DisplayNamesAndOrder) {
  EXPECT_EQ(as_str(DwgVersion::AC9), "AC9");
  EXPECT_EQ(as_str(DwgVersion::AC12), "AC12");
  EXPECT_EQ(as_str(DwgVersion::AC24), "AC24");
  EXPECT_LT(DwgVersion::AC15, DwgVersion::AC18);
  // No family maps to 255, apart from the small number that AC21 gets.
  EXPECT_EQ(to_byte(std::nullopt), 255);
  EXPECT_EQ(to_byte(DwgVersion::AC21), 4);
}

}  // namespace
}  // namespace drevanto::io::dwg

