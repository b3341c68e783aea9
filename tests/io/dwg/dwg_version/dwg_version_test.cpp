#include <gtest/gtest.h>

#include "io/dwg/dwg_version/dwg_version.hpp"

namespace drevanto::io::dwg {
namespace {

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
  EXPECT_EQ(to_byte(std::nullopt), 255);
  EXPECT_EQ(to_byte(DwgVersion::AC21), 4);
}

}  // namespace
}  // namespace drevanto::io::dwg

#include "io/dwg/dwg_version/file_header.hpp"

namespace drevanto::io::dwg {
namespace {

TEST(DwgFileHeaderTest, StartsEmpty) {
  const DwgFileHeader h("AC1018", DwgVersion::AC18);
  EXPECT_EQ(h.version_text, "AC1018");
  EXPECT_EQ(h.dwg_version, DwgVersion::AC18);
  EXPECT_TRUE(h.locators.empty());
  EXPECT_TRUE(h.page_map.empty());
  EXPECT_TRUE(h.sections.empty());
  EXPECT_FALSE(h.is_ac18);
  EXPECT_FALSE(h.metadata.has_value());
  EXPECT_EQ(h.objects_start, 0);
}

TEST(DwgFileHeaderTest, MetadataWordsAreLittleEndian) {
  std::vector<std::uint8_t> bytes(0x110 + 3, 0);
  bytes[0x38] = 0x34;  // word 7, the page-map offset
  bytes[0x39] = 0x12;
  bytes[0x10F] = 0xAB;  // top byte of word 33
  const auto m = Dwg21CompressedMetadata::from_bytes(bytes);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->pages_map_offset(), 0x1234u);
  EXPECT_EQ(m->header_crc64(), 0xAB00000000000000ull);

  const auto short_buf = Dwg21CompressedMetadata::from_bytes(std::span(bytes).first(0x10F));
  ASSERT_FALSE(short_buf.has_value());
  EXPECT_EQ(short_buf.error().kind(), DxfError::Kind::InvalidFormat);
  EXPECT_EQ(short_buf.error().text(), "AC1021 metadata buffer too small: 271 bytes, expected at least 0x110 (272)");
}

}  // namespace
}  // namespace drevanto::io::dwg
