#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dxf/writer/text_writer/number_format.hpp"

namespace drevanto::io::dxf::writer {
namespace {

std::string double_text(double v) {
  char buf[kNumberScratch];
  return std::string(buf, format_double(buf, v));
}

TEST(DxfNumberFormat, DoublesInPositionalAndExponentForms) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-1.5, "-1.5"},
      {1e-15, "0.000000000000001"},
      {1.5e14, "150000000000000.0"},
      {999999999999999.9, "999999999999999.9"},
      {1e15, "1.0000000000000000e15"},
      {-2.5e20, "-2.5000000000000000e20"},
      {1e-16, "9.9999999999999998e-17"},
      {9.99e-16, "9.9900000000000006e-16"},
      {std::numeric_limits<double>::denorm_min(), "4.9406564584124654e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {-1e100, "-1.0000000000000000e100"},
      {57.29577951308232, "57.29577951308232"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {-std::numeric_limits<double>::infinity(), "0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(double_text(c.value), c.text);
  }
}

TEST(DxfNumberFormat, CodesAndHandles) {
  char buf[kNumberScratch];
  auto code = [&](std::int32_t v) { return std::string(buf, format_code(buf, v)); };
  auto handle = [&](std::uint64_t v) { return std::string(buf, format_handle(buf, v)); };
  EXPECT_EQ(code(0), "  0");
  EXPECT_EQ(code(10), " 10");
  EXPECT_EQ(code(-1), " -1");
  EXPECT_EQ(code(100), "100");
  EXPECT_EQ(code(1071), "1071");
  EXPECT_EQ(code(-1000), "-1000");
  EXPECT_EQ(handle(0), "0");
  EXPECT_EQ(handle(255), "FF");
  EXPECT_EQ(handle(0x2A7), "2A7");
  EXPECT_EQ(handle(0xFFFFFFFFFFFFFFFFull), "FFFFFFFFFFFFFFFF");
}

class DxfTextWriterTest : public ::testing::Test {
 protected:
  std::string out;
  DxfTextWriter w{out};
};

TEST_F(DxfTextWriterTest, IntegerPrimitivesAlignAndEndInCrLf) {
  ASSERT_TRUE(w.write_i16(70, 0));
  ASSERT_TRUE(w.write_i16(70, -12));
  ASSERT_TRUE(w.write_i16(70, -32768));
  ASSERT_TRUE(w.write_i32(90, 377));
  ASSERT_TRUE(w.write_i32(90, 1000000));
  ASSERT_TRUE(w.write_i32(90, std::numeric_limits<std::int32_t>::min()));
  ASSERT_TRUE(w.write_i64(160, -5));
  ASSERT_TRUE(w.write_byte(280, 255));
  ASSERT_TRUE(w.write_bool(290, true));
  ASSERT_TRUE(w.write_bool(290, false));
  ASSERT_TRUE(w.write_handle(5, 255));
  ASSERT_TRUE(w.write_handle(330, 0));
  EXPECT_EQ(out,
            " 70\r\n     0\r\n"
            " 70\r\n   -12\r\n"
            " 70\r\n-32768\r\n"
            " 90\r\n   377\r\n"
            " 90\r\n1000000\r\n"
            " 90\r\n-2147483648\r\n"
            "160\r\n-5\r\n"
            "280\r\n255\r\n"
            "290\r\n     1\r\n"
            "290\r\n     0\r\n"
            "  5\r\nFF\r\n"
            "330\r\n0\r\n");
}

TEST_F(DxfTextWriterTest, PointsUseConsecutiveCodes) {
  ASSERT_TRUE(w.write_point3(10, 1.0, -0.0, 1e15));
  ASSERT_TRUE(w.write_point2(110, Vector2{0.5, 2.0}));
  EXPECT_EQ(out,
            " 10\r\n1.0\r\n 20\r\n-0.0\r\n 30\r\n1.0000000000000000e15\r\n"
            "110\r\n0.5\r\n120\r\n2.0\r\n");
}

TEST_F(DxfTextWriterTest, BinaryIsOneLineOfUpperCaseHex) {
  ASSERT_TRUE(w.write_binary(310, {}));
  EXPECT_EQ(out, "310\r\n\r\n");
  out.clear();
  std::vector<std::uint8_t> bytes(40);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
  ASSERT_TRUE(w.write_binary(310, bytes));
  ASSERT_EQ(out.size(), 5u + 80u + 2u);
  EXPECT_EQ(out.substr(5, 8), "A0A1A2A3");
  EXPECT_EQ(out.substr(5 + 64, 16), "C0C1C2C3C4C5C6C7");  // across the 32-byte pieces
  EXPECT_EQ(out.substr(85), "\r\n");
}

TEST_F(DxfTextWriterTest, StringEscapes) {
  struct Case {
    const char* in;
    const char* plain;
    const char* caret;
  };
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"A^B", "A^ B", "A^ B"},
      {"^^", "^ ^ ", "^ ^ "},
      {"end^", "end^ ", "end^ "},
      {"kept^ x", "kept^ x", "kept^  x"},
      {"A^J", "A^ J", "A^ J"},
      {"A\r\nB", "A\\PB", "A^M^JB"},
      {"A\rB\nC", "A\\PB\\PC", "A^MB^JC"},
      {"\r\r\n", "\\P\\P", "^M^M^J"},
      {"tab\there", "tab\there", "tab^Ihere"},
      // Other control characters, as a damaged record may hold them, in caret form.
      {"a\x0F" "b", "a^Ob", "a^Ob"},
      {"\x01\x1F\x7F", "^A^_^?", "^A^_^?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    out.clear();
    ASSERT_TRUE(w.write_string(1, c.in));
    EXPECT_EQ(out, std::string("  1\r\n") + c.plain + "\r\n");
    out.clear();
    ASSERT_TRUE(w.write_string_caret(1, c.in));
    EXPECT_EQ(out, std::string("  1\r\n") + c.caret + "\r\n");
  }
}

TEST_F(DxfTextWriterTest, Utf8TextIsWrittenUnchanged) {
  ASSERT_TRUE(w.write_string(1, "\xEC\xB8\xB5 \xE4\xB8\xAD \xF0\x9F\x98\x80"));
  EXPECT_EQ(out, "  1\r\n\xEC\xB8\xB5 \xE4\xB8\xAD \xF0\x9F\x98\x80\r\n");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer

namespace drevanto::io::dxf::writer {
namespace {

TEST(DxfTextWriterColor, ColourNumbers) {
  std::string out;
  DxfTextWriter w(out);
  ASSERT_TRUE(w.write_aci_color(62, Color::by_layer()));
  ASSERT_TRUE(w.write_aci_color(62, Color::no_color()));
  ASSERT_TRUE(w.write_aci_color(62, Color::by_block()));
  ASSERT_TRUE(w.write_aci_color(62, Color::index(5)));
  ASSERT_TRUE(w.write_aci_color(62, Color::true_color(255, 0, 0)));
  EXPECT_EQ(out, " 62\r\n   256\r\n 62\r\n   257\r\n 62\r\n     0\r\n 62\r\n     5\r\n 62\r\n     1\r\n");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer

namespace drevanto::io::dxf::writer {
namespace {

TEST(DxfTextWriterLegacy, UnmappableCharactersBecomeUnicodeEscapes) {
  struct Case {
    const char* name;
    LegacyEncoding encoding;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"ascii", LegacyEncoding::windows_1252(), "plain 100%", "plain 100%"},
      {"mapped", LegacyEncoding::windows_1252(), "caf\xC3\xA9", "caf\xE9"},
      {"one unmappable", LegacyEncoding::windows_1252(), "\xC3\xA9\xE4\xB8\xAD!", "\xE9\\U+4E2D!"},
      {"beyond the BMP", LegacyEncoding::windows_1252(), "a\xF0\x9F\x98\x80", "a\\U+D83D\\U+DE00"},
      {"double byte", LegacyEncoding::standard(StandardEncoding::ShiftJis), "\xE3\x81\x82\xEC\xB8\xB5",
       "\x82\xA0\\U+CE35"},
      {"dos 864 percent", *LegacyEncoding::oem(864), "5%", "5\\U+0025"},
      // C1 controls have no character in a Windows code page, even where a converter maps them.
      {"c1 control", LegacyEncoding::windows_1252(), "a\xC2\x81\xC3\xA9\xC2\x9F", "a\\U+0081\xE9\\U+009F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    DxfTextWriter w(out, c.encoding);
    ASSERT_TRUE(w.write_string(1, c.in));
    EXPECT_EQ(out, std::string("  1\r\n") + c.out + "\r\n");
  }
}

TEST(DxfTextWriterLegacy, EscapesComeBeforeEncoding) {
  std::string out;
  DxfTextWriter w(out, LegacyEncoding::windows_1252());
  ASSERT_TRUE(w.write_string(1, "\xC3\xA9^\r\n\xE4\xB8\xAD"));
  EXPECT_EQ(out, "  1\r\n\xE9^ \\P\\U+4E2D\r\n");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer

namespace drevanto::io::dxf::writer {
namespace {

// Writes a tiny file: two records with handles, references to them and to absent ones.
std::string write_with_references(bool track) {
  std::string out;
  DxfTextWriter w(out);
  if (track) w.track_references();
  EXPECT_TRUE(w.write_string(0, "SECTION"));
  EXPECT_TRUE(w.write_string(9, "$HANDSEED"));
  EXPECT_TRUE(w.write_handle(5, 0x300));  // no record: not a definition
  EXPECT_TRUE(w.write_handle(390, 0x77));  // header reference to nothing
  EXPECT_TRUE(w.write_string(0, "LAYER"));
  EXPECT_TRUE(w.write_handle(5, 0x10));
  EXPECT_TRUE(w.write_string(102, "{ACAD_REACTORS"));
  EXPECT_TRUE(w.write_handle(330, 0xABC));  // stale reactor: kept
  EXPECT_TRUE(w.write_string(102, "}"));
  EXPECT_TRUE(w.write_handle(330, 0x2F));  // owner defined below
  EXPECT_TRUE(w.write_handle(348, 0x9F));  // absent object
  EXPECT_TRUE(w.write_string(0, "SORTENTSTABLE"));
  EXPECT_TRUE(w.write_handle(105, 0x2F));
  EXPECT_TRUE(w.write_handle(5, 0x300));  // a second 5 is a value, not a definition
  EXPECT_TRUE(w.write_handle(331, 0x300));
  EXPECT_TRUE(w.write_handle(331, 0x10));
  EXPECT_TRUE(w.write_handle(340, 0));
  if (track) {
    EXPECT_EQ(w.clear_dangling_references(), 3u);
  }
  return out;
}

TEST(DxfTextWriterReferences, ReferencesToAbsentRecordsBecomeZero) {
  const std::string plain = write_with_references(false);
  const std::string mended = write_with_references(true);
  std::string expected = plain;
  for (const std::string_view from : {"390\r\n77\r\n", "348\r\n9F\r\n", "331\r\n300\r\n"}) {
    const auto at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    const std::string_view code = from.substr(0, from.find('\n') + 1);
    expected.replace(at, from.size(), std::string(code) + "0\r\n");
  }
  EXPECT_EQ(mended, expected);
  EXPECT_NE(mended.find("330\r\nABC\r\n"), std::string::npos);
  EXPECT_NE(mended.find("330\r\n2F\r\n"), std::string::npos);
  EXPECT_NE(mended.find("331\r\n10\r\n"), std::string::npos);
}

TEST(DxfTextWriterReferences, NothingToClearLeavesTheBufferAlone) {
  std::string out;
  DxfTextWriter w(out);
  w.track_references();
  ASSERT_TRUE(w.write_string(0, "LINE"));
  ASSERT_TRUE(w.write_handle(5, 0x20));
  ASSERT_TRUE(w.write_handle(330, 0x20));
  const std::string before = out;
  EXPECT_EQ(w.clear_dangling_references(), 0u);
  EXPECT_EQ(out, before);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
