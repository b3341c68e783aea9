/*
 * Checks legacy code pages from both ends: how a page number or name picks an encoding, and what
 * that encoding does with bytes and text. The first tests are tables run in a loop, with bytes
 * written as hex so that a failure can be read. Later tests sweep the Johab syllables, feed random
 * bytes to the encodings and decode from several threads at once. Together they pin down where
 * decoding and encoding are not mirror images, since some byte sequences can be read but are not
 * written back.
 */
#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "io/dxf/code_page/legacy_encoding.hpp"
#include "io/dxf/code_page/text_escapes.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dxf::DREVANTO_TEST_FILE_ID {
namespace {

using SE = StandardEncoding;

// The casts matter: where char is signed, a byte such as 0xE9 is negative, and shifting it would
// give a negative index into kHex.
std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    out.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
    out.push_back(kHex[static_cast<unsigned char>(c) & 0xF]);
  }
  return out;
}

// Takes two digits at a time and ignores an odd one left at the end, so the hex in the tables must
// have an even length to be used in full.
std::string unhex(std::string_view h) {
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return out;
}

LegacyEncoding std_enc(SE e) { return LegacyEncoding::standard(e); }
// The optional is dereferenced unchecked, so cp must be a page that oem() serves.
LegacyEncoding oem(std::uint16_t cp) { return *LegacyEncoding::oem(cp); }

// Number to name and name to index are not inverses, so each row states both. Number 38 has the
// same name as 22, and that name leads back to 22. Numbers 0, 45 and 65535 read as ANSI_1252,
// whose index is 30. Number 43 is named UTF-8 but yields Windows-1252.
TEST(CodePageTest, EveryDwgCodePageNumber) {
  struct Case {
    std::uint16_t number;
    const char* name;
    LegacyEncoding encoding;  // what encoding_from_dwg_code_page gives
    std::uint16_t index;      // dwg_code_page_index of the name
  } cases[] = {
      {0, "ANSI_1252", std_enc(SE::Windows1252), 30},    {1, "ASCII", std_enc(SE::Windows1252), 1},
      {2, "ISO8859-1", std_enc(SE::Windows1252), 2},     {3, "ISO8859-2", std_enc(SE::Iso8859_2), 3},
      {4, "ISO8859-3", std_enc(SE::Iso8859_3), 4},       {5, "ISO8859-4", std_enc(SE::Iso8859_4), 5},
      {6, "ISO8859-5", std_enc(SE::Iso8859_5), 6},       {7, "ISO8859-6", std_enc(SE::Iso8859_6), 7},
      {8, "ISO8859-7", std_enc(SE::Iso8859_7), 8},       {9, "ISO8859-8", std_enc(SE::Iso8859_8), 9},
      {10, "ISO8859-9", std_enc(SE::Windows1254), 10},   {11, "DOS437", oem(437), 11},
      {12, "DOS850", oem(850), 12},                      {13, "DOS852", oem(852), 13},
      {14, "DOS855", oem(855), 14},                      {15, "DOS857", oem(857), 15},
      {16, "DOS860", oem(860), 16},                      {17, "DOS861", oem(861), 17},
      {18, "DOS863", oem(863), 18},                      {19, "DOS864", oem(864), 19},
      {20, "DOS865", oem(865), 20},                      {21, "DOS869", oem(869), 21},
      {22, "ANSI_932", std_enc(SE::ShiftJis), 22},       {23, "MAC-ROMAN", std_enc(SE::Macintosh), 23},
      {24, "BIG5", std_enc(SE::Big5), 24},               {25, "KOREAN", std_enc(SE::EucKr), 25},
      {26, "JOHAB", LegacyEncoding::johab(), 26},        {27, "DOS866", std_enc(SE::Ibm866), 27},
      {28, "ANSI_1250", std_enc(SE::Windows1250), 28},   {29, "ANSI_1251", std_enc(SE::Windows1251), 29},
      {30, "ANSI_1252", std_enc(SE::Windows1252), 30},   {31, "GB2312", std_enc(SE::Gbk), 31},
      {32, "ANSI_1253", std_enc(SE::Windows1253), 32},   {33, "ANSI_1254", std_enc(SE::Windows1254), 33},
      {34, "ANSI_1255", std_enc(SE::Windows1255), 34},   {35, "ANSI_1256", std_enc(SE::Windows1256), 35},
      {36, "ANSI_1257", std_enc(SE::Windows1257), 36},   {37, "ANSI_874", std_enc(SE::Windows874), 37},
      {38, "ANSI_932", std_enc(SE::ShiftJis), 22},       {39, "GB2312", std_enc(SE::Gbk), 31},
      {40, "KOREAN", std_enc(SE::EucKr), 25},            {41, "BIG5", std_enc(SE::Big5), 24},
      {42, "JOHAB", LegacyEncoding::johab(), 26},        {43, "UTF-8", std_enc(SE::Windows1252), 43},
      {44, "ANSI_1258", std_enc(SE::Windows1258), 44},   {45, "ANSI_1252", std_enc(SE::Windows1252), 30},
      {65535, "ANSI_1252", std_enc(SE::Windows1252), 30},
  };
  for (const auto& c : cases) {
    // Puts the row's number into a failure message; the EXPECT checks let the remaining rows run.
    SCOPED_TRACE(c.number);
    EXPECT_EQ(dwg_code_page_name(c.number), c.name);
    EXPECT_EQ(encoding_from_dwg_code_page(c.number), c.encoding);
    EXPECT_EQ(dwg_code_page_index(c.name), c.index);
  }
}

// Case is ignored, but the rest of the name has to fit: a leading space, a trailing x or the
// missing underscore in ANSI1251 falls back to Windows-1252, as an empty name does.
TEST(CodePageTest, EncodingFromCodePageNames) {
  // Having no encoding is a result of its own, distinct from the Windows-1252 fallback. The name
  // ascii gives it too, although page number 1, named ASCII, gives Windows-1252 in the test above.
  const std::optional<LegacyEncoding> none;
  struct Case {
    const char* name;
    std::optional<LegacyEncoding> want;
  } cases[] = {
      {"ANSI_1252", std_enc(SE::Windows1252)}, {"ansi_1252", std_enc(SE::Windows1252)},
      {"iso8859-1", std_enc(SE::Windows1252)}, {"", std_enc(SE::Windows1252)},
      {"ISO8859-9", std_enc(SE::Windows1254)}, {"iso_8859-9", std_enc(SE::Windows1254)},
      {"UTF-8", none},                         {"Unicode", none},
      {"utf8", none},                          {"ascii", none},
      {"JoHaB", LegacyEncoding::johab()},      {"dos864", oem(864)},
      {"dos866", std_enc(SE::Ibm866)},         {"dos932", std_enc(SE::ShiftJis)},
      {"DOS950", std_enc(SE::Big5)},           {"ansi_950", std_enc(SE::Big5)},
      {"ansi_936", std_enc(SE::Gbk)},          {"ansi_949", std_enc(SE::EucKr)},
      {"KOI8-R", std_enc(SE::Koi8R)},          {"koi8-u", std_enc(SE::Koi8U)},
      {"iso_8859-10", std_enc(SE::Iso8859_10)}, {"iso8859-13", std_enc(SE::Iso8859_13)},
      {"iso8859-14", std_enc(SE::Iso8859_14)}, {"ISO_8859-15", std_enc(SE::Iso8859_15)},
      {"iso8859-11", std_enc(SE::Windows1252)}, {"ANSI1251", std_enc(SE::Windows1252)},
      {" ansi_1251", std_enc(SE::Windows1252)}, {"ansi_1251", std_enc(SE::Windows1251)},
      {"ANSI_1258", std_enc(SE::Windows1258)}, {"dos866x", std_enc(SE::Windows1252)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encoding_from_code_page(c.name), c.want);
  }
}

// This lookup takes ANSI1251 without the underscore, which encoding_from_code_page does not. On
// the other hand KOI8-R and ISO 8859-10 have an encoding but no index of their own, so they give
// 30 like an unknown name.
TEST(CodePageTest, DwgCodePageIndexNames) {
  struct Case {
    const char* name;
    std::uint16_t want;
  } cases[] = {
      {"", 30},          {"ANSI1251", 29},  {"ansi1258", 44}, {"ANSI_1259", 30}, {"KOI8-R", 30},
      {"koi8-u", 30},    {"iso8859-10", 30}, {"iso_8859-15", 30}, {"iso_8859-5", 6}, {"dos950", 24},
      {"ansi_950", 24},  {"ansi_949", 25},  {"ansi_936", 31}, {"dos932", 22},    {"utf8", 43},
      {"Unicode", 43},   {"JOHAB", 26},     {"whatever", 30}, {"ANSI_874", 37},   {"ansi1250", 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dwg_code_page_index(c.name), c.want);
  }
}

// A sample of characters of each served code page, decoded and encoded back.
TEST(CodePageTest, RoundTripSamplesOfEachCodePage) {
  // A sample may hold only bytes that the encoder itself would choose, because the text must give
  // the same hex back. Some rows fix a choice: Shift_JIS 5C and 7E are the plain backslash and
  // tilde, GBK 80 is the euro sign, and byte 25 of page 864 is the Arabic percent sign U+066A.
  struct Case {
    LegacyEncoding encoding;
    const char* hex_bytes;
    const char* text;
  } cases[] = {
      {std_enc(SE::Windows1252), "80E9", "€é"},
      {std_enc(SE::Windows1250), "A3F3649F", "Łódź"},
      {std_enc(SE::Windows1251), "CFF0E8E2E5F2", "Привет"},
      {std_enc(SE::Windows1253), "D9ECDDE3E1", "Ωμέγα"},
      {std_enc(SE::Windows1254), "DDFEF0", "İşğ"},
      {std_enc(SE::Windows1255), "F9ECE5ED", "שלום"},
      {std_enc(SE::Windows1256), "D3E1C7E3", "سلام"},
      {std_enc(SE::Windows1257), "C0FEEB", "Ąžė"},
      {std_enc(SE::Windows1258), "D0FE", "Đ₫"},
      {std_enc(SE::Windows874), "C0D2C9D2", "ภาษา"},
      {std_enc(SE::Iso8859_2), "A3BC", "Łź"},
      {std_enc(SE::Iso8859_3), "A1F8", "Ħĝ"},
      {std_enc(SE::Iso8859_4), "C0B3", "Āŗ"},
      {std_enc(SE::Iso8859_5), "B6D6", "Жж"},
      {std_enc(SE::Iso8859_6), "D3E4C7E5", "سلام"},
      {std_enc(SE::Iso8859_7), "D9E1", "Ωα"},
      {std_enc(SE::Iso8859_8), "F9ECE5ED", "שלום"},
      {std_enc(SE::Iso8859_10), "AFFF", "Ŋĸ"},
      {std_enc(SE::Iso8859_13), "C0FE", "Ąž"},
      {std_enc(SE::Iso8859_14), "A1B8", "Ḃẁ"},
      {std_enc(SE::Iso8859_15), "A4BE", "€Ÿ"},
      {std_enc(SE::Koi8R), "F0D2C9D7C5D4", "Привет"},
      {std_enc(SE::Koi8U), "BDA7AEBE", "ҐїўЎ"},
      {std_enc(SE::Ibm866), "8FE0A8A2A5E2FF", "Привет\u00A0"},
      {std_enc(SE::Macintosh), "8EDBF0", "é€\uF8FF"},
      {std_enc(SE::ShiftJis), "93FA967B8CEAB15C7E80", "日本語ｱ\\~\u0080"},
      {std_enc(SE::Gbk), "D6D0CEC480", "中文€"},
      {std_enc(SE::Big5), "A4A4A4E5A3E1", "中文€"},
      {std_enc(SE::EucKr), "C7D1B1B9BEEE8C63A2E6", "한국어똠€"},
      {oem(437), "809BE1", "Ç¢ß"},
      {oem(850), "9D", "Ø"},
      {oem(852), "A5", "ą"},
      {oem(855), "81", "Ђ"},
      {oem(857), "98", "İ"},
      {oem(860), "84", "ã"},
      {oem(861), "8B", "Ð"},
      {oem(863), "84", "Â"},
      {oem(864), "25B1", "\u066A\u0661"},
      {oem(865), "9B", "ø"},
      {oem(869), "A4", "Α"},
      {LegacyEncoding::johab(), "8861D3BD41", "가힣A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.hex_bytes);
    const DecodeResult d = c.encoding.decode(unhex(c.hex_bytes));
    EXPECT_EQ(d.text, c.text);
    EXPECT_FALSE(d.had_errors);
    // Encodes the expected text and not d.text, so a wrong decode does not also show up as a wrong
    // encode.
    const EncodeResult e = c.encoding.encode(c.text);
    EXPECT_EQ(hex(e.bytes), c.hex_bytes);
    EXPECT_FALSE(e.had_errors);
  }
}

// Malformed input gives U+FFFD and sets the flag, and decoding carries on. The number of U+FFFD is
// checked as well: Shift_JIS FF FE are two bad single bytes, while GBK FE FF is one bad pair.
TEST(CodePageTest, DecodeErrorsAndByteOrderMarks) {
  // An ASCII byte that cannot complete a pair is read again as itself, so a damaged lead byte does
  // not swallow the line feed in Big5 A1 0A. GBK 81 30 FF 41 fails at its third byte: 81 is
  // replaced, 30 comes back as the digit 0, FF is replaced and 41 is A.
  struct Case {
    const char* name;
    LegacyEncoding encoding;
    const char* hex_bytes;
    // One pair can decode to two characters: Big5 88 62 gives U+00CA and U+0304.
    const char* text;
    // In these rows it is true exactly where the text holds U+FFFD. User-defined Shift_JIS pairs
    // are no error: leads F0..F9 with 188 trail bytes each make 1880 characters, so the last one,
    // F9 FC, is U+E000 + 1879 = U+E757.
    bool errors;
  } cases[] = {
      // No byte-order mark is sniffed: a single-byte code page decodes byte by byte, and bytes
      // that look like a mark are no character of a multi-byte one.
      {"windows-1252 FF FE", std_enc(SE::Windows1252), "FFFE4142", "\u00FF\u00FEAB", false},
      {"windows-1252 UTF-8 mark bytes", std_enc(SE::Windows1252), "EFBBBF41", "\u00EF\u00BB\u00BFA", false},
      {"windows-1251 FE FF", std_enc(SE::Windows1251), "FEFF41", "\u044E\u044FA", false},
      {"shift_jis FF FE", std_enc(SE::ShiftJis), "FFFE41", "\uFFFD\uFFFDA", true},
      {"gbk FE FF", std_enc(SE::Gbk), "FEFF41", "\uFFFDA", true},  // one malformed pair
      {"windows-1252 C1 bytes", std_enc(SE::Windows1252), "818D8F909D", "\u0081\u008D\u008F\u0090\u009D", false},
      {"windows-874 unmapped", std_enc(SE::Windows874), "DB41FF", "\uFFFDA\uFFFD", true},
      {"windows-1255 0xCA", std_enc(SE::Windows1255), "CA", "\u05BA", false},
      {"windows-1255 unmapped", std_enc(SE::Windows1255), "D9", "\uFFFD", true},
      {"iso-8859-8 unmapped", std_enc(SE::Iso8859_8), "A1", "\uFFFD", true},
      {"shift_jis user-defined", std_enc(SE::ShiftJis), "F040F9FC", "\uE000\uE757", false},
      {"shift_jis ascii trail read again", std_enc(SE::ShiftJis), "8541", "\uFFFDA", true},
      {"shift_jis bad single", std_enc(SE::ShiftJis), "A0FD", "\uFFFD\uFFFD", true},
      {"shift_jis truncated", std_enc(SE::ShiftJis), "4181", "A\uFFFD", true},
      {"shift_jis nec and ibm rows", std_enc(SE::ShiftJis), "8740ED40FA40", "①纊ⅰ", false},
      {"gbk four-byte", std_enc(SE::Gbk), "81308130", "\u0080", false},
      {"gbk four-byte astral", std_enc(SE::Gbk), "90308130", "\U00010000", false},
      {"gbk four-byte out of range", std_enc(SE::Gbk), "8431A530", "\uFFFD", true},
      {"gbk broken four-byte", std_enc(SE::Gbk), "8130FF41", "\uFFFD0\uFFFDA", true},
      {"gbk 0xFF", std_enc(SE::Gbk), "FF", "\uFFFD", true},
      {"big5 hkscs", std_enc(SE::Big5), "8740", "\u43F0", false},
      {"big5 combining pair", std_enc(SE::Big5), "8862", "\u00CA\u0304", false},
      {"big5 ascii trail read again", std_enc(SE::Big5), "A10A", "\uFFFD\n", true},
      {"big5 0x80", std_enc(SE::Big5), "80", "\uFFFD", true},
      {"euc-kr user-defined", std_enc(SE::EucKr), "C9A1", "\uFFFD", true},
      {"euc-kr 0x80", std_enc(SE::EucKr), "80", "\uFFFD", true},
      {"dos869 undefined", oem(869), "80", "\uFFFD", true},
      {"dos864 undefined", oem(864), "9B", "\uFFFD", true},
      {"johab lone lead", LegacyEncoding::johab(), "88", "\uFFFD", true},
      {"johab letter", LegacyEncoding::johab(), "8841", "\u3131", false},
      {"johab invalid pair keeps trail", LegacyEncoding::johab(), "8441", "\uFFFDA", true},
      {"johab symbol", LegacyEncoding::johab(), "DAD4", "\u3164", false},
      {"johab excluded range", LegacyEncoding::johab(), "DAA1", "\uFFFD\uFFFD", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult d = c.encoding.decode(unhex(c.hex_bytes));
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.had_errors, c.errors);
  }
}

// There are two kinds of replacement. Standard encodings write a decimal character reference in
// ASCII, 20013 for U+4E2D, while OEM pages and Johab write a question mark, 3F. Both set the flag.
// A character beyond U+FFFF makes one reference, 128512 for U+1F600, not one for each surrogate.
TEST(CodePageTest, EncodeUnmappableCharacters) {
  struct Case {
    const char* name;
    LegacyEncoding encoding;
    const char* text;
    // Some characters can be read but not written. GBK 81 30 81 30 decodes to U+0080 and Big5 87
    // 40 to U+43F0, yet encoding either gives a reference. Shift_JIS ED 40 decodes to the
    // character that is written as FA 5C.
    const char* hex_bytes;
    // False does not promise a way back: Shift_JIS writes the yen sign as 5C, which decodes to a
    // backslash.
    bool errors;
  } cases[] = {
      {"ncr", std_enc(SE::Windows1252), "a\u4E2Db", "61262332303031333B62", true},
      {"astral ncr", std_enc(SE::Windows1251), "\U0001F600", "26233132383531323B", true},
      {"windows-1252 C1 encodes", std_enc(SE::Windows1252), "\u0081", "81", false},
      {"shift_jis yen and overline", std_enc(SE::ShiftJis), "\u00A5\u203E", "5C7E", false},
      {"shift_jis minus", std_enc(SE::ShiftJis), "\u2212", "817C", false},
      {"shift_jis takes ibm row", std_enc(SE::ShiftJis), "纊", "FA5C", false},
      {"shift_jis user-defined not encoded", std_enc(SE::ShiftJis), "\uE000", "262335373334343B", true},
      {"gbk E5E5", std_enc(SE::Gbk), "\uE5E5", "262335383835333B", true},
      {"gbk no four-byte", std_enc(SE::Gbk), "\u0080", "26233132383B", true},
      {"big5 last pointer", std_enc(SE::Big5), "\u2550\u5341", "F9F9A451", false},
      {"big5 no hkscs rows", std_enc(SE::Big5), "\u43F0", "262331373339323B", true},
      {"dos437 euro", oem(437), "\u20AC", "3F", true},
      {"dos864 percent", oem(864), "%", "3F", true},
      {"johab syllables", LegacyEncoding::johab(), "\uD7A3\uAC00", "D3BD8861", false},
      {"johab filler", LegacyEncoding::johab(), "\u3164", "DAD4", false},
      {"johab letter", LegacyEncoding::johab(), "\u3163", "87A1", false},
      {"johab euro through EUC-KR", LegacyEncoding::johab(), "\u20AC", "D9E6", false},
      {"johab unencodable", LegacyEncoding::johab(), "\U0001F600", "3F", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodeResult e = c.encoding.encode(c.text);
    EXPECT_EQ(hex(e.bytes), c.hex_bytes);
    EXPECT_EQ(e.had_errors, c.errors);
  }
}

TEST(CodePageTest, JohabPairsBothWays) {
  // Every syllable and compatibility letter goes through Johab and back.
  const LegacyEncoding johab = LegacyEncoding::johab();
  int checked = 0;
  for (char32_t c = 0x3131; c <= 0xD7A3; ++c) {
    // Leaves two blocks: 51 letters at 0x3131..0x3163 and 11172 syllables at 0xAC00..0xD7A3, which
    // is 19 x 21 x 28.
    if (c > 0x3163 && c < 0xAC00) continue;
    std::string text;
    if (c < 0x800) continue;
    // The three-byte UTF-8 form fits every character that gets here, since they lie above U+07FF
    // and below the surrogates at U+D800. U+AC00 becomes EA B0 80.
    text.push_back(static_cast<char>(0xE0 | (c >> 12)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    const EncodeResult e = johab.encode(text);
    // ASSERT ends the test at the first bad character; EXPECT could print thousands of failures.
    ASSERT_FALSE(e.had_errors) << std::hex << static_cast<std::uint32_t>(c);
    // Must come before bytes[0] and bytes[1] are read below.
    ASSERT_EQ(e.bytes.size(), 2u);
    // Uses the pair function instead of decode(), so the result is one code point that compares
    // directly with c.
    const auto back = decode_johab_pair(static_cast<std::uint8_t>(e.bytes[0]), static_cast<std::uint8_t>(e.bytes[1]));
    ASSERT_EQ(back, std::optional<char32_t>(c)) << std::hex << static_cast<std::uint32_t>(c);
    ++checked;
  }
  // Catches a change to the skip conditions that would quietly leave characters untested.
  EXPECT_EQ(checked, 51 + 11172);
  // Three ways to be no pair: 83 is below the first lead byte, 80 falls in the gap between the
  // trail ranges, and DF falls in a gap between the lead ranges.
  EXPECT_EQ(decode_johab_pair(0x83, 0x41), std::nullopt);
  EXPECT_EQ(decode_johab_pair(0x88, 0x80), std::nullopt);
  EXPECT_EQ(decode_johab_pair(0xDF, 0x31), std::nullopt);
  // Hanja go through their EUC-KR pair: 家 is EUC-KR CAA1.
  const EncodeResult hanja = johab.encode("\u5BB6");
  EXPECT_FALSE(hanja.had_errors);
  ASSERT_EQ(hanja.bytes.size(), 2u);
  EXPECT_EQ(decode_johab_pair(static_cast<std::uint8_t>(hanja.bytes[0]), static_cast<std::uint8_t>(hanja.bytes[1])),
            std::optional<char32_t>(0x5BB6));
}

TEST(CodePageTest, ArbitraryBytesGiveWellFormedText) {
  // Damaged drawings hand the decoders any bytes: the output must stay well-formed UTF-8, a
  // decode without the flag must re-encode to the same bytes, and nothing may read out of bounds.
  std::vector<LegacyEncoding> encodings;
  // Relies on the enumerators running from 0 up to the count without gaps.
  for (int i = 0; i < kStandardEncodingCount; ++i) encodings.push_back(std_enc(static_cast<SE>(i)));
  // Page 866 is not in this list because it is served as the standard encoding Ibm866, which the
  // loop above adds.
  for (const std::uint16_t cp : {437, 850, 852, 855, 857, 860, 861, 863, 864, 865, 869}) encodings.push_back(oem(cp));
  encodings.push_back(LegacyEncoding::johab());
  // The fixed seed gives the same bytes on each run, so a failure can be repeated. All encodings
  // draw from this one generator, so adding one changes the bytes that those after it receive.
  std::mt19937 rng(12345);
  for (const LegacyEncoding& e : encodings) {
    SCOPED_TRACE(e.kind() == LegacyEncoding::Kind::Standard ? std::string(standard_name(e.standard_encoding()))
                                                             : std::to_string(e.oem_code_page()));
    for (int round = 0; round < 200; ++round) {
      // Lengths run from 0 to 11, which covers the empty string and lets a pair be cut off at the
      // end.
      std::string bytes(rng() % 12, '\0');
      // Setting the top bit keeps the byte in 0x80..0xFF, the range where the code pages differ
      // and lead bytes are found.
      for (char& b : bytes) b = static_cast<char>(0x80 | (rng() & 0xFF));
      // Only the first byte can be ASCII. A four-byte GBK sequence needs a digit as its second
      // byte, so none can arise here; the encoder does not write that form, and the byte
      // comparison below would fail on it.
      if (round % 3 == 0 && !bytes.empty()) bytes[0] = static_cast<char>(rng() & 0x7F);
      const DecodeResult d = e.decode(bytes);
      ASSERT_TRUE(utf8::is_valid(d.text)) << hex(bytes);
      const EncodeResult back = e.encode(d.text);
      // Runs the \M+ step before the \U+ step, the order used for stored values, and checks that
      // neither breaks the UTF-8.
      ASSERT_TRUE(utf8::is_valid(decode_cif_escapes(decode_mif_escapes(d.text))));
      // Shift_JIS and Big5 decode rows their encoders never write (NEC selections, HKSCS).
      if (!d.had_errors && e.kind() == LegacyEncoding::Kind::Standard &&
          e.standard_encoding() != SE::ShiftJis && e.standard_encoding() != SE::Big5) {
        // Reached only without decode errors, because U+FFFD no longer tells which byte it
        // replaced. OEM pages and Johab are held to well-formed text alone.
        EXPECT_EQ(hex(back.bytes), hex(bytes));
      }
    }
  }
}

// Even threads decode A3 as Windows-1250 and odd ones C7 D1 as EUC-KR, so each of the two
// encodings is requested by four threads at once.
TEST(CodePageTest, ConcurrentFirstUseBuildsOneTable) {
  // Threads released together race on the lazily built tables.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  // Sized before any thread starts: each thread writes its own element without a lock, and growing
  // the vector would move the elements under them.
  std::vector<std::string> results(8);
  // The lambda takes t by value, since the loop goes on changing it while the threads run.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      const LegacyEncoding e = std_enc(t % 2 ? SE::EucKr : SE::Windows1250);
      results[static_cast<std::size_t>(t)] = e.decode(t % 2 ? "\xC7\xD1" : "\xA3").text;
    });
  // Set only after all eight threads have been created, so that none gets a head start and their
  // first calls fall close together.
  go = true;
  // Joining comes before the reads of results; without it they would race with the threads'
  // writes, and destroying a joinable std::thread ends the program.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(results[static_cast<std::size_t>(t)], t % 2 ? "한" : "Ł");
}

}  // namespace
}  // namespace drevanto::io::dxf
