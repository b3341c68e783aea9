#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "io/dxf/writer/text_writer/number_format.hpp"
#include "support/dxf_scan.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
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

// Whole numbers take a shortcut; it must give what the general conversion gives.
TEST(DxfNumberFormat, WholeNumbersMatchTheGeneralConversion) {
  const auto general = [](double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr) + ".0";
  };
  std::vector<double> values = {1.0, -1.0, 7.0, 10.0, -100.0, 4096.0, 123456789012345.0, -999999999999999.0,
                                1125899906842624.0 / 2, 2147483648.0, -2147483649.0};
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const auto magnitude = static_cast<double>(state >> 14) / static_cast<double>(1u << ((state >> 3) % 50));
    values.push_back(std::trunc((state & 1) ? -magnitude : magnitude));
  }
  for (const double v : values) {
    if (v == 0.0 || std::fabs(v) >= 1e15) continue;
    SCOPED_TRACE(v);
    ASSERT_EQ(double_text(v), general(v));
  }
}

// Fractions have their own shortest conversion; it must give what the library's gives: random
// bit patterns over the positional range, short decimals and their neighbours, and the powers of
// two, whose lower neighbour is closer.
TEST(DxfNumberFormat, FractionsMatchTheGeneralConversion) {
  const auto general = [](double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
  };
  std::uint64_t state = 0x2545F4914F6CDD1Du;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::vector<double> values = {0.5, 0.25, 0.1, 0.3, 2.0 / 3, 1e-15, 9.5e-16 * 1.05, 0.999999999999999,
                                999999999999999.9, 4503599627370495.5 / 8, 1.0 / 1024, -0.0009765625};
  for (int i = 0; i < 60000; ++i) {
    const std::uint64_t exponent = 1023 - 50 + next() % 100;  // about 2^-50 to 2^50
    const std::uint64_t fraction = next() & ((std::uint64_t{1} << 52) - 1);
    values.push_back(std::bit_cast<double>((next() & (std::uint64_t{1} << 63)) | exponent << 52 | fraction));
    values.push_back(std::bit_cast<double>(exponent << 52));
    values.push_back(std::bit_cast<double>((exponent << 52) + 1));
    const double decimal = static_cast<double>(static_cast<std::int64_t>(next() % 2000001) - 1000000) /
                           std::pow(10.0, static_cast<double>(next() % 15));
    values.push_back(decimal);
    values.push_back(std::nextafter(decimal, 0.0));
    values.push_back(std::nextafter(decimal, 2.0 * decimal + 1.0));
  }
  for (const double v : values) {
    if (std::fabs(v) < 1e-15 || std::fabs(v) >= 1e15 || std::trunc(v) == v) continue;
    SCOPED_TRACE(general(v));
    ASSERT_EQ(double_text(v), general(v));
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
  // Each count of digits, at both of its ends.
  for (int digits = 1; digits <= 16; ++digits) {
    const std::uint64_t low = digits == 1 ? 1 : std::uint64_t{1} << (4 * (digits - 1));
    const std::uint64_t high = digits == 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (4 * digits)) - 1;
    EXPECT_EQ(handle(low), "1" + std::string(static_cast<std::size_t>(digits - 1), '0'));
    EXPECT_EQ(handle(high), std::string(static_cast<std::size_t>(digits), 'F'));
  }
}

TEST(DxfNumberFormat, IntegersRightAlignedInSixColumns) {
  char buf[kNumberScratch];
  auto aligned = [&](std::int64_t v) { return std::string(buf, format_int_aligned(buf, v)); };
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "     0"},          {7, "     7"},          {10, "    10"},         {-1, "    -1"},
      {99, "    99"},         {100, "   100"},        {-100, "  -100"},       {12345, " 12345"},
      {-99999, "-99999"},     {999999, "999999"},     {1000000, "1000000"},   {-100000, "-100000"},
      {INT64_MIN, "-9223372036854775808"},            {INT64_MAX, "9223372036854775807"},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(aligned(value), want) << value;
}

class DxfTextWriterTest : public ::testing::Test {
 protected:
  std::string out;
  DxfTextWriter w{out};
};

TEST_F(DxfTextWriterTest, IntegersRightAlignInSixColumnsAroundEveryWidth) {
  // Both sides of each digit count, and of the six-column field, for either sign.
  for (const std::int32_t v : {0, 7, -7, 9, 10, -10, 99, 100, -100, 999, 1000, -999, 9999, 10000, 99999, 100000,
                               999999, 1000000, -9999, -10000, -99999, -100000, -999999, 123456789,
                               std::numeric_limits<std::int32_t>::max()}) {
    out.clear();
    ASSERT_TRUE(w.write_i32(90, v));
    std::string digits = std::to_string(v);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), ' ');
    EXPECT_EQ(out, " 90\r\n" + digits + "\r\n") << v;
  }
}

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
  // Every byte value, in runs of every length around the 16-byte steps.
  const auto hex_of = [](std::span<const std::uint8_t> v) {
    std::string h;
    for (const std::uint8_t b : v) {
      h += "0123456789ABCDEF"[b >> 4];
      h += "0123456789ABCDEF"[b & 0xF];
    }
    return h;
  };
  std::vector<std::uint8_t> all(256 + 40);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 167 + 13);
  for (std::size_t n = 0; n <= all.size(); n += n < 40 ? 1 : 64) {
    for (const std::size_t from : {std::size_t{0}, std::size_t{3}}) {
      if (from + n > all.size()) continue;
      SCOPED_TRACE(n);
      out.clear();
      const std::span<const std::uint8_t> run(all.data() + from, n);
      ASSERT_TRUE(w.write_binary(1004, run));
      EXPECT_EQ(out, "1004\r\n" + hex_of(run) + "\r\n");
    }
  }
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

TEST_F(DxfTextWriterTest, PlainTextsOfEveryShortLengthAreCopiedWhole) {
  // Each length up to past the short-copy widths, from a buffer with nothing after the text (the
  // sanitizers see any read beyond it), into a buffer already holding earlier pairs.
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string want;
  for (std::size_t n = 0; n <= 40; ++n) {
    const auto text = std::make_unique<char[]>(n + 1);
    std::memcpy(text.get(), letters.data(), n);
    ASSERT_TRUE(w.write_string(1, std::string_view(text.get(), n)));
    want += "  1\r\n" + letters.substr(0, n) + "\r\n";
    ASSERT_EQ(out, want) << n;
  }
}

TEST_F(DxfTextWriterTest, ACharacterToEscapeIsFoundAtEveryPositionOfEveryShortLength) {
  // Texts are tested for escapes eight bytes at a time, then byte by byte.
  for (const char special : {'^', '\n', '\x7F', '\x01'}) {
    for (std::size_t n = 1; n <= 24; ++n) {
      for (std::size_t at = 0; at < n; ++at) {
        std::string text(n, 'a');
        text[at] = special;
        out.clear();
        ASSERT_TRUE(w.write_string(1, text));
        std::string plain = text;
        if (special == '^') plain.replace(at, 1, "^ ");
        if (special == '\n') plain.replace(at, 1, "\\P");
        if (special == '\x7F') plain.replace(at, 1, "^?");
        if (special == '\x01') plain.replace(at, 1, "^A");
        EXPECT_EQ(out, "  1\r\n" + plain + "\r\n") << n << " " << at << " " << int(special);
      }
    }
  }
}

TEST_F(DxfTextWriterTest, AnEmptyTextIsAnEmptyLine) {
  ASSERT_TRUE(w.write_string(1, std::string_view{}));
  ASSERT_TRUE(w.write_string_caret(2, std::string_view{}));
  EXPECT_EQ(out, "  1\r\n\r\n  2\r\n\r\n");
}

TEST_F(DxfTextWriterTest, Utf8TextIsWrittenUnchanged) {
  ASSERT_TRUE(w.write_string(1, "\xEC\xB8\xB5 \xE4\xB8\xAD \xF0\x9F\x98\x80"));
  EXPECT_EQ(out, "  1\r\n\xEC\xB8\xB5 \xE4\xB8\xAD \xF0\x9F\x98\x80\r\n");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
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

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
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

// Long texts are scanned several bytes at a time: a byte that needs an escape or a conversion is
// handled the same at every position of the text, whatever the encoding.
TEST(DxfTextWriterLegacy, EveryPositionOfALongTextIsSeen) {
  struct Case {
    const char* name;
    std::optional<LegacyEncoding> encoding;
    std::string special;
    std::string plain;
    std::string caret;
  };
  const Case cases[] = {
      {"caret", std::nullopt, "^", "^ ", "^ "},
      {"line feed", std::nullopt, "\n", "\\P", "^J"},
      {"tab", std::nullopt, "\t", "\t", "^I"},
      {"control", std::nullopt, "\x01", "^A", "^A"},
      {"unit separator", std::nullopt, "\x1F", "^_", "^_"},
      {"delete", std::nullopt, "\x7F", "^?", "^?"},
      {"utf-8 kept", std::nullopt, "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
      {"code page 1252", LegacyEncoding::windows_1252(), "\xC3\xA9", "\xE9", "\xE9"},
      {"dos 864 percent", LegacyEncoding::oem(864), "%", "\\U+0025", "\\U+0025"},
  };
  const std::string filler = "ABCDEFGHIJKLMNOPQRS";
  for (const auto& c : cases) {
    for (std::size_t at = 0; at <= filler.size(); ++at) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
      const std::string in = filler.substr(0, at) + c.special + filler.substr(at);
      std::string out;
      DxfTextWriter w(out, c.encoding);
      ASSERT_TRUE(w.write_string(1, in));
      EXPECT_EQ(out, "  1\r\n" + filler.substr(0, at) + c.plain + filler.substr(at) + "\r\n");
      out.clear();
      ASSERT_TRUE(w.write_string_caret(1, in));
      EXPECT_EQ(out, "  1\r\n" + filler.substr(0, at) + c.caret + filler.substr(at) + "\r\n");
    }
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

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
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
  EXPECT_TRUE(w.write_handle(330, 0xABC));  // stale reactor: goes, and its group with it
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
    EXPECT_EQ(w.clear_dangling_references(), 4u);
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
  const std::string reactors = "102\r\n{ACAD_REACTORS\r\n330\r\nABC\r\n102\r\n}\r\n";
  const auto group = expected.find(reactors);
  ASSERT_NE(group, std::string::npos);
  expected.erase(group, reactors.size());
  EXPECT_EQ(mended, expected);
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

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// One group pair as the writer formats it: the code right-aligned in three columns.
struct Pair {
  int code;
  std::string value;
};

std::string text_of(const std::vector<Pair>& pairs) {
  std::string s;
  for (const Pair& p : pairs) {
    std::string code = std::to_string(p.code);
    if (code.size() < 3) code.insert(0, 3 - code.size(), ' ');
    s += code + "\r\n" + p.value + "\r\n";
  }
  return s;
}

using Owner = DxfTextWriter::OwnerRule;

// Writes one record head: 0 name, 5 handle, the given reactors, 330 owner.
void head(DxfTextWriter& w, std::string_view name, Handle handle, std::vector<Handle> reactors, Handle owner) {
  EXPECT_TRUE(w.write_string(0, name));
  EXPECT_TRUE(w.write_handle(5, handle));
  if (!reactors.empty()) {
    EXPECT_TRUE(w.write_string(102, "{ACAD_REACTORS"));
    for (const Handle r : reactors) EXPECT_TRUE(w.write_handle(330, r));
    EXPECT_TRUE(w.write_string(102, "}"));
  }
  EXPECT_TRUE(w.write_handle(330, owner));
}

// A dictionary entry that goes when its object is not in the file.
void entry(DxfTextWriter& w, std::string_view name, Handle h) {
  const std::size_t start = w.mark().size;
  EXPECT_TRUE(w.write_string(3, name));
  EXPECT_TRUE(w.write_handle(350, h));
  w.drop_with_last_reference(start);
}

struct MendCase {
  const char* name;
  std::function<void(DxfTextWriter&)> write;
  std::vector<Pair> expected;
  std::size_t mended;
  std::vector<Handle> left_out;
};

std::vector<MendCase> mend_cases() {
  return {
      {"a stale reactor goes, a held one keeps the group",
       [](DxfTextWriter& w) { head(w, "LINE", 0x10, {0xAB, 0x10, 0}, 0x10); },
       {{0, "LINE"}, {5, "10"}, {102, "{ACAD_REACTORS"}, {330, "10"}, {102, "}"}, {330, "10"}},
       2,
       {}},
      {"an extension dictionary that is not written goes with its group",
       [](DxfTextWriter& w) {
         EXPECT_TRUE(w.write_string(0, "LINE"));
         EXPECT_TRUE(w.write_handle(5, 0x10));
         EXPECT_TRUE(w.write_string(102, "{ACAD_XDICTIONARY"));
         EXPECT_TRUE(w.write_handle(360, 0x77));
         EXPECT_TRUE(w.write_string(102, "}"));
         EXPECT_TRUE(w.write_handle(330, 0x10));
       },
       {{0, "LINE"}, {5, "10"}, {330, "10"}},
       1,
       {}},
      {"a group that goes whole after a text that fills the room",
       [](DxfTextWriter& w) {
         EXPECT_TRUE(w.write_string(0, "LINE"));
         EXPECT_TRUE(w.write_handle(5, 0x10));
         EXPECT_TRUE(w.write_string(1, std::string(24, 'x')));
         EXPECT_TRUE(w.write_string(102, "{ACAD_XDICTIONARY"));
         EXPECT_TRUE(w.write_handle(360, 0x77));
         EXPECT_TRUE(w.write_string(102, "}"));
         EXPECT_TRUE(w.write_handle(330, 0x10));
       },
       {{0, "LINE"}, {5, "10"}, {1, std::string(24, 'x')}, {330, "10"}},
       1,
       {}},
      {"a dictionary entry goes with its name; a plain reference becomes 0",
       [](DxfTextWriter& w) {
         head(w, "DICTIONARY", 0x20, {}, 0);
         entry(w, "KEPT", 0x21);
         entry(w, "ACAD_SORTENTS", 0x22);
         entry(w, "LAST", 0x21);
         EXPECT_TRUE(w.write_handle(340, 0x22));
         head(w, "XRECORD", 0x21, {}, 0x20);
       },
       {{0, "DICTIONARY"}, {5, "20"}, {330, "0"}, {3, "KEPT"}, {350, "21"}, {3, "LAST"}, {350, "21"},
        {340, "0"}, {0, "XRECORD"}, {5, "21"}, {330, "20"}},
       2,
       {}},
      {"a missing owner becomes the replacement",
       [](DxfTextWriter& w) {
         head(w, "DICTIONARY", 0x20, {}, 0);
         const auto at = w.mark();
         head(w, "DICTIONARY", 0x30, {0x99}, 0x99);
         w.set_owner_rule(at, Owner::Replace, 0x20);
       },
       {{0, "DICTIONARY"}, {5, "20"}, {330, "0"}, {0, "DICTIONARY"}, {5, "30"}, {330, "20"}},
       2,
       {}},
      {"a replacement longer than the stale owner it takes the place of",
       [](DxfTextWriter& w) {
         head(w, "DICTIONARY", 0xABCDEF, {}, 0);
         const auto at = w.mark();
         head(w, "DICTIONARY", 0x30, {}, 0x9);
         w.set_owner_rule(at, Owner::Replace, 0xABCDEF);
         head(w, "XRECORD", 0x31, {}, 0x30);
       },
       {{0, "DICTIONARY"}, {5, "ABCDEF"}, {330, "0"}, {0, "DICTIONARY"}, {5, "30"}, {330, "ABCDEF"},
        {0, "XRECORD"}, {5, "31"}, {330, "30"}},
       1,
       {}},
      {"a replacement the file lacks gives 0",
       [](DxfTextWriter& w) {
         const auto at = w.mark();
         head(w, "DICTIONARY", 0x30, {}, 0x99);
         w.set_owner_rule(at, Owner::Replace, 0x98);
       },
       {{0, "DICTIONARY"}, {5, "30"}, {330, "0"}},
       1,
       {}},
      {"a held owner is kept whatever the rule",
       [](DxfTextWriter& w) {
         head(w, "DICTIONARY", 0x20, {}, 0);
         const auto at = w.mark();
         head(w, "XRECORD", 0x40, {}, 0x20);
         w.set_owner_rule(at, Owner::Drop);
       },
       {{0, "DICTIONARY"}, {5, "20"}, {330, "0"}, {0, "XRECORD"}, {5, "40"}, {330, "20"}},
       0,
       {}},
      {"a record left out takes the records it owns, entries naming them and references to them",
       [](DxfTextWriter& w) {
         EXPECT_TRUE(w.write_string(0, "SECTION"));
         EXPECT_TRUE(w.write_string(2, "OBJECTS"));
         head(w, "DICTIONARY", 0x20, {}, 0);
         entry(w, "A", 0x40);
         entry(w, "B", 0x41);
         entry(w, "C", 0x42);
         // The owned record comes first: the chain does not depend on the order.
         auto at = w.mark();
         head(w, "XRECORD", 0x41, {}, 0x40);
         EXPECT_TRUE(w.write_i16(70, 1));
         w.set_owner_rule(at, Owner::Drop);
         at = w.mark();
         head(w, "XRECORD", 0x40, {}, 0x99);
         EXPECT_TRUE(w.write_handle(340, 0x20));
         w.set_owner_rule(at, Owner::Drop);
         at = w.mark();
         head(w, "XRECORD", 0x42, {0x41}, 0x20);
         EXPECT_TRUE(w.write_handle(340, 0x40));
         w.set_owner_rule(at, Owner::Drop);
         EXPECT_TRUE(w.write_string(0, "ENDSEC"));
       },
       {{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "20"}, {330, "0"}, {3, "C"}, {350, "42"},
        {0, "XRECORD"}, {5, "42"}, {330, "20"}, {340, "0"}, {0, "ENDSEC"}},
       4,
       {0x41, 0x40}},
      {"an owner of 0 is no missing owner, and a later 330 is no owner",
       [](DxfTextWriter& w) {
         const auto at = w.mark();
         head(w, "LAYOUT", 0x50, {}, 0);
         EXPECT_TRUE(w.write_handle(330, 0x99));
         w.set_owner_rule(at, Owner::Drop);
       },
       {{0, "LAYOUT"}, {5, "50"}, {330, "0"}, {330, "0"}},
       1,
       {}},
      {"without a rule a missing owner becomes 0",
       [](DxfTextWriter& w) { head(w, "LINE", 0x50, {}, 0x99); },
       {{0, "LINE"}, {5, "50"}, {330, "0"}},
       1,
       {}},
      {"a rewound record defines nothing",
       [](DxfTextWriter& w) {
         head(w, "LINE", 0x50, {}, 0x50);
         const auto at = w.mark();
         head(w, "VIEWBORDER", 0x60, {}, 0x50);
         w.rewind(at);
         EXPECT_TRUE(w.write_handle(340, 0x60));
       },
       {{0, "LINE"}, {5, "50"}, {330, "50"}, {340, "0"}},
       1,
       {}},
  };
}

TEST(DxfTextWriterReferences, RecordsReferencesAndOwnersToRecordsTheFileLacks) {
  for (const MendCase& c : mend_cases()) {
    SCOPED_TRACE(c.name);
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    c.write(w);
    EXPECT_EQ(w.clear_dangling_references(), c.mended);
    EXPECT_EQ(out, text_of(c.expected));
    std::vector<Handle> left;
    for (const auto& r : w.left_out_records()) left.push_back(r.handle);
    EXPECT_EQ(left, c.left_out);
  }
}

// A dictionary entry goes with its name only while the name lies within 64 MB of the handle the
// note keeps; an entry past that stays, naming nothing.
TEST(DxfTextWriterReferences, EntryOfAHugeNameStaysNamingNothing) {
  constexpr std::size_t kBound = std::size_t{64} << 20;
  for (const std::size_t name_size : {kBound - 16, kBound + 16}) {
    SCOPED_TRACE(name_size);
    const std::string name(name_size, 'N');
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    head(w, "DICTIONARY", 0x20, {}, 0);
    entry(w, name, 0x99);
    EXPECT_EQ(w.clear_dangling_references(), 1u);
    const bool dropped = name_size + 12 < kBound;  // from the entry's code line to the handle's value
    if (dropped) {
      EXPECT_EQ(out, text_of({{0, "DICTIONARY"}, {5, "20"}, {330, "0"}}));
    } else {
      EXPECT_EQ(out, text_of({{0, "DICTIONARY"}, {5, "20"}, {330, "0"}, {3, name}, {350, "0"}}));
    }
  }
}

// The handles the records of a text define.
std::shared_ptr<const HandleSet> defined_in(std::string_view text) {
  auto held = std::make_shared<HandleSet>();
  const drevanto::testing::DxfScan scan = drevanto::testing::scan_dxf(text);
  EXPECT_TRUE(scan.ok()) << scan.error;
  for (const drevanto::testing::DxfRecord& r : scan.records)
    if (r.handle) held->insert(*r.handle);
  return held;
}

// Pieces cut within records, so that a group, a dictionary entry or a record left out spans
// several of them, are mended as one text, written in place or in a part joined as it is. Mended
// as they are written, against the handles the records define, the references give the same text.
TEST(DxfTextWriterReferences, PiecesCutWithinRecordsAreMendedAsOneText) {
  struct Size {
    std::size_t bytes;
    std::size_t room;
  };
  for (const Size size : {Size{1, 15}, Size{20, 31}, Size{40, 63}, Size{1, 88}, Size{SIZE_MAX, DxfTextWriter::kPieceRoom}}) {
    for (const bool in_part : {false, true}) {
      for (const bool ahead : {false, true}) {
        for (const MendCase& c : mend_cases()) {
          SCOPED_TRACE(std::string(c.name) + (in_part ? ", in a part" : "") + (ahead ? ", mended ahead" : "") +
                       ", room " + std::to_string(size.room));
          std::shared_ptr<const HandleSet> held;
          if (ahead) {
            std::string plain;
            DxfTextWriter first(plain);
            first.track_references();
            c.write(first);
            held = defined_in(plain);
          }
          std::string out;
          DxfTextWriter w(out);
          w.track_references();
          w.keep_parts_apart(size.bytes, size.room);
          w.mend_ahead(held);
          std::string part_text;
          DxfTextWriter part(part_text);
          if (in_part) {
            part.track_references();
            part.keep_parts_apart(size.bytes, size.room);
            part.mend_ahead(held);
            c.write(part);
            w.join_part(part);
          } else {
            c.write(w);
          }
          const std::size_t mended = w.clear_dangling_references();
          if (ahead && !c.left_out.empty()) {
            // Records left out for their owners are ones the held set names: references to them
            // were marked, not noted, so the text is told wrong and written again with every
            // reference noted (the case without mending ahead).
            EXPECT_TRUE(w.mended_ahead_wrongly());
            continue;
          }
          EXPECT_FALSE(w.mended_ahead_wrongly());
          if (!ahead) {
            EXPECT_EQ(mended, c.mended);
          }
          std::string text;
          const std::vector<std::string> pieces = w.take_text();
          for (const std::string& piece : pieces) text += piece;
          // The smallest room holds one pair, or two short ones behind a long one.
          if (size.room == 15 && !ahead) {
            EXPECT_GT(pieces.size(), c.expected.size() / 2);
          }
          EXPECT_EQ(text, text_of(c.expected));
          std::vector<Handle> left;
          for (const auto& r : w.left_out_records()) left.push_back(r.handle);
          EXPECT_EQ(left, c.left_out);
        }
      }
    }
  }
}

// A handle mended ahead that a record of the file defines after all is told, so that the text
// is written again; one that no record defines is not, nor one whose record the mend leaves out
// for its owner.
TEST(DxfTextWriterReferences, HandleMendedAheadThatARecordDefinesIsTold) {
  enum class Later { Nothing, Record, RecordLeftOutForItsOwner };
  for (const Later later : {Later::Nothing, Later::Record, Later::RecordLeftOutForItsOwner}) {
    SCOPED_TRACE(static_cast<int>(later));
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    w.mend_ahead(std::make_shared<HandleSet>(HandleSet{0x10}));
    head(w, "LINE", 0x10, {0x30}, 0x10);
    EXPECT_TRUE(w.write_handle(340, 0x30));
    const DxfTextWriter::Mark at = w.mark();
    if (later == Later::Record) head(w, "XRECORD", 0x30, {}, 0x10);
    if (later == Later::RecordLeftOutForItsOwner) {
      head(w, "XRECORD", 0x30, {}, 0x77);
      w.set_owner_rule(at, Owner::Drop);
    }
    w.clear_dangling_references();
    EXPECT_EQ(w.mended_ahead_wrongly(), later == Later::Record);
    if (later != Later::Record) {
      EXPECT_EQ(out, text_of({{0, "LINE"}, {5, "10"}, {330, "10"}, {340, "0"}}));
    }
  }
}

// Mending ahead, references to held handles are marked rather than noted. A held handle whose
// record is never written tells the text wrong only when something refers to it, wherever the
// reference stands: in a reactor group (which stays while it holds one), in a part joined later,
// or past the bits of the held set.
TEST(DxfTextWriterReferences, MarkedReferenceToAHandleNoRecordDefinesIsTold) {
  constexpr Handle kFar = Handle{1} << 40;
  struct Case {
    const char* name;
    Handle target;
    bool in_group;
    bool in_part;
    bool written;  // the target's record is in the text
  };
  const Case cases[] = {
      {"plain reference, record written", 0x30, false, false, true},
      {"plain reference, record missing", 0x30, false, false, false},
      {"in a reactor group, record missing", 0x30, true, false, false},
      {"in a reactor group beside a handle mended ahead, record written", 0x30, true, false, true},
      {"in a part, record missing", 0x30, false, true, false},
      {"in a part, record written", 0x30, false, true, true},
      {"past the bits, record missing", kFar, false, false, false},
      {"past the bits, in a part, record written", kFar, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = std::make_shared<HandleSet>(HandleSet{0x10, 0x30, 0x31, kFar});
    held->keep_dense_below(0x100);
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    w.mend_ahead(held);
    std::string part_text;
    DxfTextWriter part(part_text);
    part.track_references();
    part.mend_ahead_as(w);
    DxfTextWriter& at = c.in_part ? part : w;
    // 0x77 is not held: mended ahead, it leaves the group.
    head(at, "LINE", 0x10, c.in_group ? std::vector<Handle>{0x77, c.target} : std::vector<Handle>{}, 0x10);
    EXPECT_TRUE(at.write_handle(340, c.in_group ? 0x31 : c.target));
    if (c.in_part) w.join_part(part);
    head(w, "XRECORD", 0x31, {}, 0x10);
    if (c.written) head(w, "XRECORD", c.target, {}, 0x10);
    const std::string before = out;
    w.clear_dangling_references();
    EXPECT_EQ(w.mended_ahead_wrongly(), !c.written);
    if (c.written) {
      EXPECT_EQ(out, before);
    }
    if (c.in_group) {
      // The group still holds the marked handle: it was not cut with the one mended ahead.
      EXPECT_NE(before.find("102\r\n{ACAD_REACTORS\r\n330\r\n30\r\n102\r\n}"), std::string::npos) << before;
    }
  }
}

// A writer given a room for its pieces cuts them in blocks of that room: the pieces the file has
// written are freed and serve the ones that follow whatever the records' sizes. Only a pair the
// room cannot hold, and the last piece, take other sizes.
TEST(DxfTextWriterReferences, PiecesKeptApartTakeOneRoom) {
  constexpr std::size_t kRoom = 4096 - 1;
  std::string out;
  out.reserve(kRoom);
  DxfTextWriter w(out);
  w.keep_parts_apart(kRoom - 128, kRoom);
  std::string text;
  std::string big(3 * kRoom, 'x');
  for (int i = 0; i < 2000; ++i) {
    EXPECT_TRUE(w.write_string(0, i % 7 == 0 ? "MTEXT" : "LINE"));
    EXPECT_TRUE(w.write_handle(5, 0x100 + static_cast<Handle>(i)));
    // Records from a few bytes to several hundred: many span two pieces.
    for (int k = 0; k < i % 23; ++k) EXPECT_TRUE(w.write_point3(10, i * 0.5, k * 0.25, 1.0 / (k + 1)));
    if (i == 1000) {
      EXPECT_TRUE(w.write_string(1, big));
    }
  }
  const std::size_t size = w.size();
  const std::vector<std::string> pieces = w.take_text();
  ASSERT_GT(pieces.size(), 100u);
  std::size_t other_rooms = 0;
  std::size_t total = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    total += pieces[i].size();
    if (i + 1 == pieces.size()) continue;
    if (pieces[i].capacity() != kRoom) ++other_rooms;
    // Full but for the room the next pair might have asked (a point's is 384 bytes).
    EXPECT_GT(pieces[i].size(), kRoom - 384) << i;
  }
  EXPECT_EQ(other_rooms, 1u);  // the piece that holds the long text
  EXPECT_EQ(total, size);
}

// Text written in a separate part and appended is mended as if written in one writer: the
// notes of the part follow it to its new place.
TEST(DxfTextWriterReferences, AppendedPartsAreMendedAsOneText) {
  const auto prefix = [](DxfTextWriter& w) {
    head(w, "DICTIONARY", 0x20, {0x77}, 0);
    entry(w, "GONE", 0x66);
    EXPECT_TRUE(w.write_string(102, "{ACAD_XDICTIONARY"));
    EXPECT_TRUE(w.write_handle(360, 0x65));
    EXPECT_TRUE(w.write_string(102, "}"));
  };
  const auto part = [](DxfTextWriter& w) {
    head(w, "LINE", 0x40, {0x20, 0x99}, 0x20);
    EXPECT_TRUE(w.write_handle(340, 0x98));
    const auto at = w.mark();
    head(w, "XRECORD", 0x41, {}, 0x97);
    w.set_owner_rule(at, Owner::Drop);
    head(w, "LINE", 0x42, {0x41}, 0x41);
    const auto rewound = w.mark();
    head(w, "LINE", 0x43, {}, 0x20);
    w.rewind(rewound);
  };
  const auto suffix = [](DxfTextWriter& w) { head(w, "LINE", 0x44, {0x42, 0x43}, 0x42); };

  std::string whole;
  DxfTextWriter one(whole);
  one.track_references();
  prefix(one);
  part(one);
  suffix(one);
  const std::size_t mended = one.clear_dangling_references();

  for (const int parts : {1, 2}) {
    SCOPED_TRACE(parts);
    std::string joined;
    DxfTextWriter w(joined);
    w.track_references();
    prefix(w);
    for (int i = 0; i < parts; ++i) {
      std::string text;
      DxfTextWriter p(text);
      p.track_references();
      if (i == 0) part(p);
      if (i == parts - 1) suffix(p);
      w.append_part(p);
      EXPECT_TRUE(text.empty());
    }
    EXPECT_EQ(w.clear_dangling_references(), mended);
    EXPECT_EQ(joined, whole);
    ASSERT_EQ(w.left_out_records().size(), one.left_out_records().size());
    for (std::size_t i = 0; i < one.left_out_records().size(); ++i)
      EXPECT_EQ(w.left_out_records()[i].handle, one.left_out_records()[i].handle);
  }
  EXPECT_GT(mended, 3u);
  EXPECT_EQ(one.left_out_records().size(), 1u);
}

// Parts kept apart give the text, the mending and the records left out that copying them into
// the buffer gives, with edits in the pieces and in the buffer; a rewind
// to a mark before them takes them back.
TEST(DxfTextWriterReferences, PartsKeptApartGiveTheTextOfPartsCopiedIn) {
  constexpr int kParts = 5;
  constexpr int kRecords = 4000;  // per part: together over a megabyte
  const auto part = [](DxfTextWriter& w, int p) {
    for (int i = 0; i < kRecords; ++i) {
      const Handle h = 0x1000 + static_cast<Handle>(p * kRecords + i);
      // Every third record names a reactor the text lacks; every fifth is owned by a record of
      // another part, every seventh by none the text holds.
      std::vector<Handle> reactors;
      if (i % 3 == 0) reactors = {0x20, 0xFFFF00 + static_cast<Handle>(i)};
      const Handle owner = i % 7 == 0 ? 0xEEEE00 + static_cast<Handle>(i) : i % 5 == 0 ? h + kRecords : 0x20;
      const auto at = w.mark();
      head(w, i % 11 == 0 ? "XRECORD" : "LINE", h, reactors, owner);
      if (i % 11 == 0) w.set_owner_rule(at, Owner::Drop);
      EXPECT_TRUE(w.write_string(8, "Layer " + std::to_string(i)));
    }
  };
  const auto prefix = [](DxfTextWriter& w) {
    head(w, "DICTIONARY", 0x20, {0x77}, 0);
    entry(w, "GONE", 0x66);
  };
  const auto suffix = [](DxfTextWriter& w) { head(w, "LINE", 0x30, {0x1000, 0x99}, 0x98); };
  struct Written {
    std::string text;
    std::size_t mended = 0;
    std::vector<Handle> left_out;
    std::size_t pieces = 0;
  };
  const auto write = [&](bool apart, bool rewind) {
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    if (apart) w.keep_parts_apart();
    prefix(w);
    const auto before = w.mark();
    std::vector<std::string> texts(kParts);
    std::vector<std::unique_ptr<DxfTextWriter>> parts;
    std::vector<DxfTextWriter*> pointers;
    for (int p = 0; p < kParts; ++p) {
      parts.push_back(std::make_unique<DxfTextWriter>(texts[static_cast<std::size_t>(p)]));
      parts.back()->track_references();
      part(*parts.back(), p);
      pointers.push_back(parts.back().get());
    }
    for (DxfTextWriter* part : pointers) w.join_part(*part);
    EXPECT_GT(w.size(), std::size_t{1} << 20);
    if (rewind) w.rewind(before);
    suffix(w);
    Written r;
    r.mended = w.clear_dangling_references();
    for (const auto& left : w.left_out_records()) r.left_out.push_back(left.handle);
    const std::vector<std::string> pieces = w.take_text();
    r.pieces = pieces.size();
    for (const std::string& piece : pieces) r.text += piece;
    EXPECT_EQ(w.size(), 0u);
    return r;
  };
  for (const bool rewind : {false, true}) {
    SCOPED_TRACE(rewind ? "rewound" : "kept");
    const Written copied = write(false, rewind);
    const Written apart = write(true, rewind);
    EXPECT_EQ(copied.pieces, 1u);
    EXPECT_EQ(apart.pieces, rewind ? 2u : 1u + kParts + 1u);  // the text before the parts, the parts, the buffer
    EXPECT_GT(copied.mended, rewind ? 2u : 3u * kParts * kRecords / 10);
    EXPECT_EQ(apart.mended, copied.mended);
    EXPECT_EQ(apart.left_out, copied.left_out);
    EXPECT_TRUE(apart.text == copied.text);
  }
}

// What a sink is given is the start of the text as the writer hands it over, up to where the
// text changed after it was sent: an edit of the mending pass or a rewind into the pieces.
TEST(DxfTextWriterReferences, PiecesSentAheadStartTheTextUpToItsFirstChange) {
  struct RecordingSink final : PieceSink {
    std::string sent;
    std::size_t pieces = 0;
    void take(std::string_view piece) override {
      sent.append(piece);
      ++pieces;
    }
    void settle() override {}
  };
  constexpr int kParts = 4;
  constexpr int kRecords = 10000;  // per part: together over a megabyte
  enum class Change { None, DanglingInAPart, Rewind };
  for (const Change change : {Change::None, Change::DanglingInAPart, Change::Rewind}) {
    SCOPED_TRACE(static_cast<int>(change));
    RecordingSink sink;
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    w.keep_parts_apart();
    w.send_pieces_to(&sink);
    head(w, "DICTIONARY", 0x20, {}, 0);
    std::vector<std::string> texts(kParts);
    std::vector<std::unique_ptr<DxfTextWriter>> parts;
    std::vector<DxfTextWriter*> pointers;
    std::size_t dangling_at = 0;
    for (int p = 0; p < kParts; ++p) {
      parts.push_back(std::make_unique<DxfTextWriter>(texts[static_cast<std::size_t>(p)]));
      DxfTextWriter& part = *parts.back();
      part.track_references();
      for (int i = 0; i < kRecords; ++i) {
        const bool dangling = change == Change::DanglingInAPart && p == 2 && i == 10;
        head(part, "LINE", 0x1000 + static_cast<Handle>(p * kRecords + i), {}, dangling ? 0xABCDEF : 0x20);
        EXPECT_TRUE(part.write_string(8, "0"));
      }
      pointers.push_back(&part);
    }
    const auto first_part_at = w.mark();
    for (DxfTextWriter* part : pointers) w.join_part(*part);
    ASSERT_GT(sink.pieces, 2u);
    if (change == Change::DanglingInAPart) {
      // The owner value of the eleventh record of the third part.
      dangling_at = sink.sent.find("ABCDEF");
      ASSERT_NE(dangling_at, std::string::npos);
    }
    if (change == Change::Rewind) w.rewind(first_part_at);
    head(w, "LINE", 0x30, {}, 0x20);
    w.clear_dangling_references();
    const std::size_t unchanged = w.sent_and_unchanged();
    std::string text;
    for (const std::string& piece : w.take_text()) text += piece;
    ASSERT_LE(unchanged, sink.sent.size());
    EXPECT_TRUE(text.compare(0, unchanged, sink.sent, 0, unchanged) == 0);
    switch (change) {
      case Change::None:
        EXPECT_EQ(unchanged, sink.sent.size());
        EXPECT_GT(unchanged, std::size_t{1} << 20);
        break;
      case Change::DanglingInAPart:
        EXPECT_EQ(unchanged, dangling_at);
        EXPECT_NE(text.compare(0, unchanged + 6, sink.sent, 0, unchanged + 6), 0);
        break;
      case Change::Rewind:
        EXPECT_EQ(unchanged, first_part_at.size);
        EXPECT_LT(text.size(), sink.sent.size());
        break;
    }
  }
}

// A sink that holds what it was given for good lets the writer free those pieces: the text is
// then what the sink holds up to released_size() and take_text after it, the same bytes as
// without a sink, whether an edit or a rewind reaches the freed pieces (they are read back) or
// not; only the freed pieces that end after the first change come back. A piece that cannot be
// read back leaves the text marked as not whole.
TEST(DxfTextWriterReferences, PiecesTheSinkHoldsAreFreedAndReadBackWhenReached) {
  struct HoldingSink final : PieceSink {
    std::string held;
    bool readable = true;
    void take(std::string_view piece) override { held.append(piece); }
    void settle() override {}
    std::uint64_t held_for_good() const override { return held.size(); }
    bool read_back(std::uint64_t at, std::span<char> into) override {
      if (!readable || at + into.size() > held.size()) return false;
      std::memcpy(into.data(), held.data() + at, into.size());
      return true;
    }
  };
  constexpr int kParts = 4;
  constexpr int kRecords = 10000;  // per part: together over a megabyte
  enum class Change { None, DanglingAfterTheParts, DanglingInAPart, Rewind, Unreadable };
  struct Result {
    std::string text;
    std::size_t released = 0;
    std::size_t mended = 0;
    bool lost = false;
    std::size_t first_part_at = 0;
  };
  // Two joins of parts, so that pieces of the first are freed by the second.
  const auto write = [&](Change change, HoldingSink* sink) {
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    w.keep_parts_apart();
    if (sink != nullptr) w.send_pieces_to(sink);
    head(w, "DICTIONARY", 0x20, {}, 0);
    DxfTextWriter::Mark first_part_at;
    const auto join_parts = [&](int join) {
      std::vector<std::string> texts(kParts);
      std::vector<std::unique_ptr<DxfTextWriter>> parts;
      std::vector<DxfTextWriter*> pointers;
      for (int p = 0; p < kParts; ++p) {
        parts.push_back(std::make_unique<DxfTextWriter>(texts[static_cast<std::size_t>(p)]));
        DxfTextWriter& part = *parts.back();
        part.track_references();
        for (int i = 0; i < kRecords; ++i) {
          const bool dangling = change == Change::DanglingInAPart && join == 0 && p == 2 && i == 10;
          head(part, "LINE", 0x1000 + static_cast<Handle>((join * kParts + p) * kRecords + i), {}, dangling ? 0xABCDEF : 0x20);
          EXPECT_TRUE(part.write_string(8, "0"));
        }
        pointers.push_back(&part);
      }
      if (join == 0) first_part_at = w.mark();
      for (DxfTextWriter* part : pointers) w.join_part(*part);
    };
    join_parts(0);
    join_parts(1);
    if (change == Change::Rewind) {
      // Back to where the parts began, then parts again: pieces follow the one still freed.
      w.rewind(first_part_at);
      join_parts(2);
    }
    if (sink != nullptr && change == Change::Unreadable) sink->readable = false;
    head(w, "LINE", 0x30, {}, change == Change::DanglingAfterTheParts || change == Change::Unreadable ? 0xABCDEF : 0x20);
    if (change == Change::Unreadable) w.rewind(first_part_at);
    Result r;
    r.mended = w.clear_dangling_references();
    r.lost = w.lost_text();
    r.released = w.released_size();
    r.first_part_at = first_part_at.size;
    if (sink != nullptr) r.text = sink->held.substr(0, r.released);
    for (const std::string& piece : w.take_text()) r.text += piece;
    return r;
  };
  for (const Change change : {Change::None, Change::DanglingAfterTheParts, Change::DanglingInAPart, Change::Rewind}) {
    SCOPED_TRACE(static_cast<int>(change));
    const Result plain = write(change, nullptr);
    HoldingSink sink;
    const Result held = write(change, &sink);
    EXPECT_FALSE(held.lost);
    EXPECT_EQ(held.mended, plain.mended);
    EXPECT_EQ(held.text.size(), plain.text.size());
    EXPECT_TRUE(held.text == plain.text);
    switch (change) {
      case Change::None:
      case Change::DanglingAfterTheParts:
        // The first join's parts, at least, were freed and stay so.
        EXPECT_GT(held.released, std::size_t{1} << 20);
        break;
      case Change::DanglingInAPart:
        // Only the pieces from the edited part on were read back: the first two parts stay freed.
        EXPECT_GT(held.released, std::size_t{500} << 10);
        EXPECT_LT(held.released, held.text.size() / 4);
        break;
      case Change::Rewind:
        // Back to the end of the first piece, which stays freed.
        EXPECT_EQ(held.released, held.first_part_at);
        break;
      default:
        break;
    }
  }
  HoldingSink sink;
  EXPECT_TRUE(write(Change::Unreadable, &sink).lost);
}

// A writer that keeps parts apart cuts its own buffer too, at the first record begun past its
// piece size, and hands each piece to the sink at once: the sink has most of a long text written
// in place before it ends, and the text is that of a writer that keeps one buffer, whether
// nothing changes, a reference early in the text is mended, a record is left out or the writer
// goes back into a piece already cut.
TEST(DxfTextWriterReferences, BufferKeptApartIsCutAtRecordsAndSentAsWritten) {
  struct RecordingSink final : PieceSink {
    std::vector<std::string> pieces;
    void take(std::string_view piece) override { pieces.emplace_back(piece); }
    void settle() override {}
  };
  constexpr int kRecords = 40000;  // about 3.5 MB of text
  enum class Change { None, DanglingEarly, LeftOut, RewindIntoAPiece };
  struct Written {
    std::string text;
    std::size_t mended = 0;
    std::vector<Handle> left_out;
  };
  const auto write = [&](Change change, bool apart, RecordingSink* sink) {
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    if (apart) w.keep_parts_apart();
    if (sink != nullptr) w.send_pieces_to(sink);
    head(w, "DICTIONARY", 0x20, {}, 0);
    DxfTextWriter::Mark back_to;
    for (int i = 0; i < kRecords; ++i) {
      const Handle h = 0x1000 + static_cast<Handle>(i);
      if (i == kRecords / 2) back_to = w.mark();
      const auto at = w.mark();
      const bool dangling = (change == Change::DanglingEarly && i == 10) || (change == Change::LeftOut && i == 20000);
      head(w, "LINE", h, i % 3 == 0 ? std::vector<Handle>{0x20, 0x1000} : std::vector<Handle>{}, dangling ? 0xABCDEF : 0x20);
      if (change == Change::LeftOut && i == 20000) w.set_owner_rule(at, Owner::Drop);
      EXPECT_TRUE(w.write_string(8, "Layer " + std::to_string(i % 50)));
      EXPECT_TRUE(w.write_point3(10, 1.5 * i, 2.25, 0.0));
    }
    if (change == Change::RewindIntoAPiece) {
      w.rewind(back_to);
      head(w, "LINE", 0x30, {}, 0x20);
    }
    Written r;
    r.mended = w.clear_dangling_references();
    for (const auto& left : w.left_out_records()) r.left_out.push_back(left.handle);
    for (const std::string& piece : w.take_text()) r.text += piece;
    return r;
  };
  for (const Change change : {Change::None, Change::DanglingEarly, Change::LeftOut, Change::RewindIntoAPiece}) {
    SCOPED_TRACE(static_cast<int>(change));
    const Written plain = write(change, false, nullptr);
    RecordingSink sink;
    const Written apart = write(change, true, &sink);
    EXPECT_EQ(apart.mended, plain.mended);
    EXPECT_EQ(apart.left_out, plain.left_out);
    EXPECT_EQ(apart.text.size(), plain.text.size());
    EXPECT_TRUE(apart.text == plain.text);
    ASSERT_GE(sink.pieces.size(), 3u);
    std::size_t at = 0;
    for (std::size_t i = 0; i < sink.pieces.size(); ++i) {
      const std::string& piece = sink.pieces[i];
      // Whole records: each piece after the first begins with a record's 0 line, and none runs
      // far past the cut.
      if (i > 0) {
        EXPECT_EQ(piece.substr(0, 5), "  0\r\n") << i;
      }
      EXPECT_LT(piece.size(), DxfTextWriter::kPieceBytes + 256) << i;
      // What was sent stands in the text up to its first change.
      if (change == Change::None) {
        EXPECT_TRUE(plain.text.compare(at, piece.size(), piece) == 0) << i;
      }
      at += piece.size();
    }
    if (change == Change::None) {
      EXPECT_GT(at, plain.text.size() - DxfTextWriter::kPieceBytes);
    }
  }
}

// A sink given a floor receives nothing until the pieces kept reach it, then everything kept so
// far at once and each piece after, in order; a text that stays below it sends nothing.
TEST(DxfTextWriterReferences, PiecesGoToTheSinkOncePastItsFloor) {
  struct RecordingSink final : PieceSink {
    std::string sent;
    void take(std::string_view piece) override { sent.append(piece); }
    void settle() override {}
  };
  constexpr std::size_t kFloor = 3u << 20;
  for (const std::size_t records : {20000, 60000}) {  // about 1.7 and 5 MB
    SCOPED_TRACE(records);
    RecordingSink sink;
    std::string out;
    DxfTextWriter w(out);
    w.track_references();
    w.keep_parts_apart();
    w.send_pieces_to(&sink, kFloor);
    bool sent_early = false;
    for (std::size_t i = 0; i < records; ++i) {
      if (w.size() < kFloor && !sink.sent.empty()) sent_early = true;
      head(w, "LINE", 0x1000 + static_cast<Handle>(i), {}, 0x1000);
      EXPECT_TRUE(w.write_point3(10, 1.5 * static_cast<double>(i), 2.25, 0.0));
    }
    EXPECT_FALSE(sent_early);
    EXPECT_EQ(w.clear_dangling_references(), 0u);
    const std::size_t size = w.size();
    EXPECT_EQ(w.sent_and_unchanged(), sink.sent.size());
    std::string text;
    for (const std::string& piece : w.take_text()) text += piece;
    EXPECT_EQ(text.size(), size);
    if (size < kFloor) {
      EXPECT_TRUE(sink.sent.empty());
    } else {
      EXPECT_GE(sink.sent.size(), kFloor);
      EXPECT_GT(sink.sent.size(), size - DxfTextWriter::kPieceRoom);
      EXPECT_TRUE(text.starts_with(sink.sent));
    }
  }
}

// A writer whose sink falls behind waits for it once more than kMostUnheld of what it sent is
// not yet held, instead of keeping the whole text: what it keeps stays bounded, and the text is
// whole at the end.
TEST(DxfTextWriterReferences, WriterWaitsForASinkThatFallsBehind) {
  // Holds what it was given only when the writer waits for it, and then no more than asked.
  struct LaggingSink final : PieceSink {
    std::string given;
    std::uint64_t held = 0;
    std::size_t waits = 0;
    void take(std::string_view piece) override { given.append(piece); }
    void settle() override {}
    std::uint64_t held_for_good() const override { return held; }
    void wait_until_held(std::uint64_t bytes) override {
      ++waits;
      held = std::max<std::uint64_t>(held, std::min<std::uint64_t>(bytes, given.size()));
    }
    bool read_back(std::uint64_t at, std::span<char> into) override {
      if (at + into.size() > held) return false;
      std::memcpy(into.data(), given.data() + at, into.size());
      return true;
    }
  };
  // The last record names one that is not in the text: the mend reaches back into no freed piece.
  // About 80 bytes a record: three times the most the writer keeps unheld.
  constexpr int kRecords = static_cast<int>(3 * DxfTextWriter::kMostUnheld / 80);
  const auto write = [](DxfTextWriter& w, const std::function<void()>& after_each) {
    w.track_references();
    for (int i = 0; i < kRecords; ++i) {
      head(w, "LINE", 0x1000 + static_cast<Handle>(i), {}, 0x20);
      EXPECT_TRUE(w.write_point3(10, 1.5 * i, 2.25, 0.0));
      after_each();
    }
    head(w, "DICTIONARY", 0x20, {}, 0xABCDEF);
    return w.clear_dangling_references();
  };
  std::string plain_text;
  DxfTextWriter plain(plain_text);
  const std::size_t plain_mended = write(plain, [] {});

  LaggingSink sink;
  std::string out;
  DxfTextWriter w(out);
  w.keep_parts_apart();
  w.send_pieces_to(&sink);
  std::size_t most_kept = 0;
  const std::size_t mended = write(w, [&] { most_kept = std::max(most_kept, w.size() - w.released_size()); });
  ASSERT_GT(w.size(), 2 * DxfTextWriter::kMostUnheld);
  EXPECT_GT(sink.waits, 0u);
  EXPECT_LE(most_kept, DxfTextWriter::kMostUnheld + 2 * DxfTextWriter::kPieceRoom);
  EXPECT_EQ(mended, plain_mended);
  EXPECT_FALSE(w.lost_text());
  std::string text = sink.given.substr(0, w.released_size());
  for (const std::string& piece : w.take_text()) text += piece;
  EXPECT_EQ(text.size(), plain_text.size());
  EXPECT_TRUE(text == plain_text);
}

TEST(DxfTextWriterReferences, LeftOutRecordsNameTheirKindAndOwner) {
  std::string out;
  DxfTextWriter w(out);
  w.track_references();
  const auto at = w.mark();
  head(w, "XRECORD", 0x40, {}, 0x99);
  w.set_owner_rule(at, Owner::Drop);
  w.clear_dangling_references();
  ASSERT_EQ(w.left_out_records().size(), 1u);
  EXPECT_EQ(w.left_out_records()[0].handle, 0x40u);
  EXPECT_EQ(w.left_out_records()[0].name, "XRECORD");
  EXPECT_EQ(w.left_out_records()[0].owner, 0x99u);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
