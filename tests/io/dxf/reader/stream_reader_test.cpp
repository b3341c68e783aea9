/*
 * Checks how DXF group code and value pairs are read from text and binary input held in memory.
 * Some tests build pairs directly with DxfCodePair::make and look at the number, flag or handle
 * taken from the value. The others put a reader over a byte string, pull pairs until the end or
 * the first error, and compare codes, values and errors. read_pair() answers in two layers: an
 * error, or an optional pair that is empty once the input has ended. Calls on one reader share its
 * position, so peeking, pushing back, resetting or setting an encoding affects the reads that
 * follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "dxf_builders.hpp"
#include "io/dxf/reader/stream_reader.hpp"

namespace drevanto::io::dxf::reader::DREVANTO_TEST_FILE_ID {
namespace {

using namespace std::string_literals;
using testing::as_bytes;
using P = DxfCodePair::Parsed;

// The code alone decides how the text is parsed: "12" under the invalid code -1 stays None, while
// the same kind of text under 70 becomes an integer. A value that does not fit its type also gives
// None instead of an error, and the text is kept.
TEST(DxfCodePair, ParsesByTheValueTypeOfTheCode) {
  struct Case {
    int code;
    std::string text;
    P parsed;
    std::int64_t integer;
    double real;
    bool boolean;
  };
  // The limits sit one apart: under 160, 9223372036854775807 is the largest 64-bit integer and
  // parses, and one more gives None. Under 290 any non-zero integer, even -1, is true, but
  // 2147483648, one past the 32-bit maximum, gives None. Handle and binary codes (5 and 1004)
  // leave parsed at None.
  const Case cases[] = {
      {70, "  42 ", P::Integer, 42, 0, false},
      {70, "+5", P::Integer, 5, 0, false},
      {70, "5.0", P::None, 0, 0, false},
      {70, "0x10", P::None, 0, 0, false},
      {70, "", P::None, 0, 0, false},
      {70, "-", P::None, 0, 0, false},
      {160, "9223372036854775807", P::Integer, INT64_MAX, 0, false},
      {160, "9223372036854775808", P::None, 0, 0, false},
      {290, "2", P::Bool, 0, 0, true},
      {290, "-1", P::Bool, 0, 0, true},
      {290, "0", P::Bool, 0, 0, false},
      {290, "2147483648", P::None, 0, 0, false},
      {290, "true", P::None, 0, 0, false},
      {40, "1e3", P::Double, 0, 1000.0, false},
      {40, "-.5", P::Double, 0, -0.5, false},
      {40, "1,5", P::None, 0, 0, false},
      {40, "+2", P::Double, 0, 2.0, false},
      {5, "1A", P::None, 0, 0, false},
      {1004, "0A", P::None, 0, 0, false},
      {-1, "12", P::None, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " '" + c.text + "'");
    const auto p = DxfCodePair::make(c.code, c.text);
    EXPECT_EQ(p.value, c.text);  // never trimmed
    // Stops the test on a wrong kind, because the checks below pick the field to compare by that
    // kind.
    ASSERT_EQ(p.parsed, c.parsed);
    if (c.parsed == P::Integer) {
      EXPECT_EQ(p.integer, c.integer);
    }
    if (c.parsed == P::Double) {
      // Exact comparison works here because 1000, -0.5 and 2 have exact binary forms.
      EXPECT_EQ(p.real, c.real);
    }
    if (c.parsed == P::Bool) {
      EXPECT_EQ(p.boolean, c.boolean);
    }
  }
}

TEST(DxfCodePair, HandlesAndCodeTables) {
  EXPECT_EQ(DxfCodePair::make(5, "1A").as_handle(), 0x1Au);
  // Blanks around the digits, a plus sign and lower-case digits are accepted; a minus sign or an
  // 0x prefix gives no handle.
  EXPECT_EQ(DxfCodePair::make(5, " +1a ").as_handle(), 0x1Au);
  EXPECT_FALSE(DxfCodePair::make(5, "-1A").as_handle());
  EXPECT_FALSE(DxfCodePair::make(5, "0x1A").as_handle());
  EXPECT_FALSE(DxfCodePair::make(5, "10000000000000000").as_handle());  // 65 bits
  // This text also has 17 digits, but the leading zeros add nothing, so the limit is on the value
  // and not on the length.
  EXPECT_EQ(DxfCodePair::make(5, "00000000000000001").as_handle(), 1u);

  EXPECT_EQ(value_type_of_code(1004), GroupCodeValueType::BinaryChunk);
  EXPECT_EQ(value_type_of_code(1005), GroupCodeValueType::Handle);
  EXPECT_EQ(value_type_of_code(1003), GroupCodeValueType::String);
  EXPECT_EQ(value_type_of_code(-1), GroupCodeValueType::Unknown);
  EXPECT_EQ(value_type_of_code(280), GroupCodeValueType::Byte);
  // -1 survives the conversion as itself, whereas -7, 1072 and 4 collapse to kInvalid and 1032 is
  // folded to 1031.
  EXPECT_EQ(static_cast<int>(dxf_code_from_i32(-1)), -1);
  EXPECT_EQ(dxf_code_from_i32(-7), DxfCode::kInvalid);
  EXPECT_EQ(dxf_code_from_i32(1072), DxfCode::kInvalid);
  EXPECT_EQ(dxf_code_from_i32(4), DxfCode::kInvalid);
  EXPECT_EQ(static_cast<int>(dxf_code_from_i32(1032)), 1031);
  // For point codes the index equals the code divided by ten, rounded down: 210 gives 21 and 1033
  // gives 103. Codes outside the point ranges, such as 113, give no index.
  EXPECT_EQ(point_index_of_code(210), 21);
  EXPECT_EQ(point_index_of_code(1033), 103);
  EXPECT_FALSE(point_axis_of_code(19));
  EXPECT_FALSE(point_index_of_code(113));
  EXPECT_EQ(point_axis_of_code(232), PointAxis::Z);
}

// Reads every pair; the error, when there is one, ends the list.
struct Drained {
  std::vector<DxfCodePair> pairs;
  std::optional<DxfError> error;
};
// Tells the three outcomes of read_pair() apart: a failed result stores the error, an empty
// optional ends the list normally, and a pair is moved into it. Pairs read before an error are
// kept, so tests can check both.
Drained drain(DxfStreamReader& r) {
  Drained d;
  // Bounds the loop, so a reader that never reports its end fails the test instead of hanging it.
  for (int guard = 0; guard < 100000; ++guard) {
    auto p = r.read_pair();
    if (!p) {
      d.error = p.error();
      return d;
    }
    if (!*p) return d;
    d.pairs.push_back(std::move(**p));
  }
  ADD_FAILURE() << "stream did not end";
  return d;
}

TEST(DxfTextReader, LineEndsCodesAndErrors) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, std::string>> pairs;
    std::string error;  // the message, empty when none
  };
  const Case cases[] = {
      {"no final line end", "0\nSECTION", {{0, "SECTION"}}, ""},
      {"right-aligned and signed codes, CR LF", "  0\r\nA\r\n+0\r\nB\r\n0 \r\nC\r\n", {{0, "A"}, {0, "B"}, {0, "C"}}, ""},
      {"one CR of two stays", "1\nABC\r\r\n", {{1, "ABC\r"}}, ""},
      {"letters as code", "0\nA\n0\nB\n0\nC\nx\nD\n", {{0, "A"}, {0, "B"}, {0, "C"}},
       "Parse error: Invalid DXF code at line 7: 'x'"},
      {"end after code", "0\nA\n0\nB\n0\nC\n0\nD\n70\n", {{0, "A"}, {0, "B"}, {0, "C"}, {0, "D"}},
       "Parse error: Unexpected EOF after code 70 at line 9"},
      {"code beyond 32 bits", "4294967296\nA\n", {}, "Parse error: Invalid DXF code at line 1: '4294967296'"},
      {"code not UTF-8", "\xff\nA\n", {}, "Parse error: Invalid UTF-8 in code at line 1"},
      {"caret escapes", "1\nA^JB^ C\n1\n^^J\n", {{1, "A\nB^C"}, {1, "^\n"}}, ""},
      // Other control characters come back from the caret form the writers give them; a caret
      // written as "^ " never joins the character after it.
      {"control carets", "1\nA^@B^?^ @^^\n", {{1, std::string("A\0B\x7F^@\x1E", 7)}}, ""},
      {"unicode escape", "1\n\\U+00E9t\\U+00E9\n", {{1, "\xC3\xA9t\xC3\xA9"}}, ""},
      {"Latin-1 fallback", "1\n\xE9\n", {{1, "\xC3\xA9"}}, ""},
      {"stream mark skipped", "\xEF\xBB\xBF" "0\nEOF\n", {{0, "EOF"}}, ""},
      {"value mark kept", "1\n\xEF\xBB\xBFx\n", {{1, "\xEF\xBB\xBFx"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DxfTextReader r(as_bytes(c.text));
    const Drained d = drain(r);
    ASSERT_EQ(d.pairs.size(), c.pairs.size());
    for (std::size_t i = 0; i < d.pairs.size(); ++i) {
      EXPECT_EQ(d.pairs[i].code, c.pairs[i].first);
      EXPECT_EQ(d.pairs[i].value, c.pairs[i].second);
    }
    EXPECT_EQ(d.error ? d.error->message() : "", c.error);
  }
}

// No mark is sniffed inside a value: with a code page its bytes are the code page's characters,
// without one they are UTF-8 when valid and ISO 8859-1 otherwise.
TEST(DxfTextReader, ValueMarksAreBytesLikeAnyOther) {
  struct Case {
    std::string value, plain, windows_1252;
  };
  // EF BB BF is valid UTF-8 and stays as it is without a code page, but windows-1252 turns it into
  // three separate characters. FF FE is not valid UTF-8, so the fallback applies, and for these
  // two bytes it agrees with windows-1252.
  const Case cases[] = {
      {"\xEF\xBB\xBF" "abc", "\xEF\xBB\xBF" "abc", "\xC3\xAF\xC2\xBB\xC2\xBF" "abc"},
      {"\xFF\xFE" "AB", "\xC3\xBF\xC3\xBE" "AB", "\xC3\xBF\xC3\xBE" "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const std::string text = "1\n" + c.value + "\n";
    DxfTextReader plain(as_bytes(text));
    DxfTextReader legacy(as_bytes(text));
    legacy.set_encoding(LegacyEncoding::windows_1252());
    const auto a = plain.read_pair();
    const auto b = legacy.read_pair();
    ASSERT_TRUE(a && *a && b && *b);
    EXPECT_EQ((*a)->value, c.plain);
    EXPECT_EQ((*b)->value, c.windows_1252);
  }
}

TEST(DxfTextReader, LegacyEncodingAndContext) {
  // The DIMSTYLE record carries both 5 and 105, and 105 must supply its handle; the LAYER record
  // has only 5.
  const std::string text = "1\n\xE9\n0\nDIMSTYLE\n5\n1F\n105\n2A\n0\nLAYER\n5\n1F\n0\nX\n";
  DxfTextReader r(as_bytes(text));
  r.set_encoding(LegacyEncoding::standard(StandardEncoding::Windows1251));
  auto p = r.read_pair();
  ASSERT_TRUE(p && *p);
  EXPECT_EQ((*p)->value, "\xD0\xB9");  // windows-1251 0xE9 is U+0439
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.read_pair());
  EXPECT_EQ(r.diagnostic_context().handle, 0x2Au);
  EXPECT_EQ(r.diagnostic_context().record_type, "DIMSTYLE");
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(r.read_pair());
  EXPECT_EQ(r.diagnostic_context().handle, 0x1Fu);
  EXPECT_EQ(r.diagnostic_context().line, 11u);
  ASSERT_TRUE(r.read_pair());
  // The 0 group just read starts a new record, so the handle of the previous one must be gone.
  EXPECT_FALSE(r.diagnostic_context().handle);
}

TEST(DxfTextReader, PeekPushBackAndReset) {
  const std::string text = "0\nA\n1\nB\n";
  DxfTextReader r(as_bytes(text));
  EXPECT_EQ(*r.peek_code(), 0);
  EXPECT_EQ(*r.peek_code(), 0);
  auto a = r.read_pair();
  EXPECT_EQ((*a)->value, "A");
  EXPECT_EQ(*r.peek_code(), 1);
  r.push_back(DxfCodePair::make(7, "X"));  // drops the peeked pair
  EXPECT_EQ((**r.read_pair()).value, "X");
  // The peeked pair 1/B was the last of the input, so once it is dropped and X is read, the stream
  // is at its end.
  EXPECT_FALSE(*r.read_pair());
  ASSERT_TRUE(r.reset());
  EXPECT_EQ((**r.read_pair()).value, "A");
}

TEST(DxfBinaryReader, LayoutsValuesAndEnds) {
  auto bin = [](std::string body) { return std::string(kBinarySentinel) + body; };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> pairs;
    bool error;
  };
  const double ninf = -std::numeric_limits<double>::infinity();
  std::string ninf_bytes(8, '\0');
  // Copies the bytes in host order, which agrees with the low-byte-first layout of the stream on a
  // little-endian host.
  std::memcpy(ninf_bytes.data(), &ninf, 8);
  // With one-byte codes, FF announces a two-byte code, so FF E8 03 is 0x03E8 = 1000. With two-byte
  // codes, 36 01 is 0x0136 = 310, followed by a length byte and that many bytes, given back as hex
  // text. The s suffix keeps the zero bytes that would otherwise cut the literals short.
  const Case cases[] = {
      {"one-byte codes", bin("\0SECTION\0\x02" "ENTITIES\0\xFF\xE8\x03x\0"s),
       {{0, "SECTION"}, {2, "ENTITIES"}, {1000, "x"}}, false},
      {"two-byte code -1", bin("\xFF\xFFname\0"s), {{-1, "name"}}, false},
      {"minus infinity", bin("\x28\0"s + ninf_bytes), {{40, "-inf"}}, false},
      {"empty chunk", bin("\x36\x01\0"s), {{310, ""}}, false},
      {"chunk", bin("\x36\x01\x02\xAB\x01"s), {{310, "AB01"}}, false},
      {"int16 negative", bin("\x46\0\xFE\xFF"s), {{70, "-2"}}, false},
      {"bool", bin("\x22\x01\x07"s), {{290, "1"}}, false},
      {"double inside", bin("\x28\0\0\0"s), {}, true},
      {"chunk longer than the rest", bin("\x36\x01\xFF\x00"s), {}, true},
      {"invalid UTF-8 replaced", bin("\x01\0\xFF\0"s), {{1, "\xEF\xBF\xBD"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = open_dxf_stream(as_bytes(c.bytes));
    // Opening succeeds even for the cut-off cases; their error appears only when the pair is read.
    ASSERT_TRUE(s) << s.error().message();
    const Drained d = drain(**s);
    ASSERT_EQ(d.pairs.size(), c.pairs.size());
    for (std::size_t i = 0; i < d.pairs.size(); ++i) {
      EXPECT_EQ(d.pairs[i].code, c.pairs[i].first);
      EXPECT_EQ(d.pairs[i].value, c.pairs[i].second);
    }
    EXPECT_EQ(d.error.has_value(), c.error);
    if (d.error) {
      EXPECT_EQ(d.error->kind(), DxfError::Kind::Io);
    }
  }
}

TEST(DxfBinaryReader, ParsedValuesAndOpening) {
  // 1.5 is 0x3FF8000000000000 as a double, stored here low byte first. The pair must carry both
  // the number and a text made from it.
  const std::string bytes = std::string(kBinarySentinel) + "\x28\0"s + "\0\0\0\0\0\0\xF8\x3F"s;
  auto s = open_dxf_stream(as_bytes(bytes));
  ASSERT_TRUE(s);
  auto p = (*s)->read_pair();
  ASSERT_TRUE(p && *p);
  EXPECT_EQ((*p)->value, "1.5");
  EXPECT_TRUE((*p)->is_real());
  EXPECT_EQ((*p)->real, 1.5);

  // The start marks the input as binary, so a wrong ending is an error and the input is not
  // retried as text.
  const std::string bad_sentinel = "AutoCAD Binary DXF\r\n\x1A\x01xx"s;
  auto bad = open_dxf_stream(as_bytes(bad_sentinel));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Parse error: Invalid binary DXF sentinel");
  // With no code after the sentinel, the opening itself fails, unlike the cut-off values above.
  const std::string sentinel_only(kBinarySentinel);
  auto short_one = open_dxf_stream(as_bytes(sentinel_only));
  ASSERT_FALSE(short_one);
  EXPECT_EQ(short_one.error().kind(), DxfError::Kind::Io);
  // A text whose first line is short is text.
  const std::string eof = "0\nEOF\n";
  auto text = open_dxf_stream(as_bytes(eof));
  ASSERT_TRUE(text);
  EXPECT_EQ((**(*text)->read_pair()).value, "EOF");
}

TEST(XDataRecorder, RecordsExtendedDataAndHandle) {
  struct Case {
    const char* name;
    testing::TextPairs pairs;
    std::vector<std::string> recorded;
    std::optional<std::string> handle;
  };
  // Recording starts at 1001 and stops at the first code outside extended data, so a 1000 before
  // the 1001 or after the 70 is not recorded. The handle is taken separately and stored without
  // its blanks.
  const Case cases[] = {
      {"record with xdata",
       {{0, "LAYER"}, {5, "1F"}, {2, "A"}, {1001, "APP"}, {1000, "x"}, {1040, "2.5"}, {0, "LAYER"}},
       {"APP", "x", "2.5"}, "1F"},
      {"70 ends the block", {{1000, "x"}, {1001, "APP"}, {70, "1"}, {1000, "y"}}, {"APP"}, std::nullopt},
      {"first handle wins", {{5, " 1F "}, {105, "2A"}}, {}, "1F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = testing::dxf_text(c.pairs);
    auto s = open_dxf_stream(as_bytes(text));
    ASSERT_TRUE(s);
    (*s)->record_xdata(true);
    (void)drain(**s);
    RecordedPairs rec = (*s)->take_recorded_pairs();
    std::vector<std::string> got;
    for (const auto& p : rec.pairs) got.push_back(p.value);
    EXPECT_EQ(got, c.recorded);
    EXPECT_EQ(rec.handle_text, c.handle);
    // Taking the pairs empties the recorder, so a second call must find neither pairs nor a
    // handle.
    RecordedPairs again = (*s)->take_recorded_pairs();
    EXPECT_FALSE(again.handle_text);
    EXPECT_TRUE(again.pairs.empty());
  }
}

TEST(XDataRecorder, PushBackIsAStack) {
  const std::string text = "9\nNEXT\n";
  auto s = open_dxf_stream(as_bytes(text));
  ASSERT_TRUE(s);
  (*s)->push_back(DxfCodePair::make(1, "A"));
  (*s)->push_back(DxfCodePair::make(2, "B"));
  (*s)->push_back(DxfCodePair::make(3, "C"));
  // The last pair pushed is seen first, and the stream's own pair comes only after the three
  // pushed ones.
  EXPECT_EQ(*(*s)->peek_code(), 3);
  std::string order;
  for (int i = 0; i < 4; ++i) order += (**(*s)->read_pair()).value;
  EXPECT_EQ(order, "CBANEXT");
}

}  // namespace
}  // namespace drevanto::io::dxf::reader
