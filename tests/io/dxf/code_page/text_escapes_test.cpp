#include <string>

#include <gtest/gtest.h>

#include "io/dxf/code_page/text_escapes.hpp"

namespace drevanto::io::dxf::DREVANTO_TEST_FILE_ID {
namespace {

TEST(TextEscapesTest, CifEscapes) {
  struct Case {
    const char* in;
    std::string want;
  } cases[] = {
      {"A\\U+00e9B", "A\u00E9B"},
      {"\\U+00E9", "\u00E9"},
      {"\\U+D83D\\U+DE00", "\U0001F600"},
      {"\\U+D83Dx", "x"},             // a lone high surrogate disappears
      {"\\U+DE00", ""},               // so does a lone low surrogate
      {"\\U+D83D\\U+0041", "A"},
      {"\\U+12G4", "\\U+12G4"},
      {"\\U+123", "\\U+123"},         // text ends
      {"\\u+0041", "\\u+0041"},       // lower-case u
      {"\\U++041", "A"},              // plus sign and three digits
      {"\\U+-041", "\\U+-041"},
      {"\\U+ 041", "\\U+ 041"},
      {"\\U+0000", "\\U+0000"},    // a NUL would end the text: the escape stays as written
      {"a\\U++000b", "a\\U++000b"},
      {"\\P\\U+0041\\\\", "\\PA\\\\"},
      {"\u00E9\\U+00E9", "\u00E9\u00E9"},  // counted in characters, not bytes
      {"\\\\U+0041", "\\A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(decode_cif_escapes(c.in), c.want);
  }
}

TEST(TextEscapesTest, MifEscapes) {
  struct Case {
    const char* in;
    std::string want;
  } cases[] = {
      {"\\M+18140", "\u3000"},        // Shift_JIS 81 40
      {"a\\M+2A4A4b", "a\u4E2Db"},    // Big5
      {"\\M+3C7D1", "\uD55C"},        // EUC-KR
      {"\\M+48861", "\uAC00"},        // Johab
      {"\\M+5D6D0", "\u4E2D"},        // GBK
      {"\\M+14142", "AB"},            // two bytes below 0x80 give two characters
      {"\\M+6xxxx", "\\M+6xxxx"},
      {"\\M+0xxxx", "\\M+0xxxx"},
      {"\\M+18", "\\M+18"},           // too short
      {"\\M+3FFFF", "\\M+3FFFF"},     // not a valid EUC-KR pair
      {"\\M+1FEFF", "\\M+1FEFF"},     // FE FF is no Shift_JIS pair (and no byte-order mark)
      {"\\M+5FFFE", "\\M+5FFFE"},
      {"\\m+18140", "\\m+18140"},
      {"\\M+1+8140", "\b\x14" "0"},  // plus sign and three digits: 0x0814, the bytes 08 and 14
      {"x\\P", "x\\P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(decode_mif_escapes(c.in), c.want);
  }
}

TEST(TextEscapesTest, ThreeStepDecodeOfAStoredValue) {
  // Bytes first, then \M+, then \U+: a \U+ escape produced by \M+ decoding is not possible, but a
  // legacy byte that decodes to a backslash sequence is escaped text.
  const auto enc = LegacyEncoding::standard(StandardEncoding::Windows1252);
  EXPECT_EQ(decode_text_value(enc, "\xE9\\U+00E9\\M+18140"), "\u00E9\u00E9\u3000");
  EXPECT_EQ(decode_text_value(std::nullopt, "\xC3\xA9\\U+0041"), "\u00E9A");
  EXPECT_EQ(decode_text_value(std::nullopt, "\xC3"), "\uFFFD");
}

TEST(TextEscapesTest, WritingEscapesForUnencodableCharacters) {
  const auto enc = LegacyEncoding::standard(StandardEncoding::Windows1252);
  EXPECT_EQ(encode_with_cif_escapes(enc, "\U0001F600"), "\\U+D83D\\U+DE00");
  EXPECT_EQ(encode_with_cif_escapes(enc, "\u00E9"), "\xE9");
  EXPECT_EQ(encode_with_cif_escapes(enc, "a\u4E2D\u00E9"), "a\\U+4E2D\xE9");
  const auto dos864 = *LegacyEncoding::oem(864);
  EXPECT_EQ(encode_with_cif_escapes(dos864, "5%"), "5\\U+0025");
  std::string out;
  append_cif_escape(out, 0x0A);
  EXPECT_EQ(out, "\\U+000A");
}

}  // namespace
}  // namespace drevanto::io::dxf
