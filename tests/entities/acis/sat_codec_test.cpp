// SAT text reading and writing, token queries, placement and the SAB-preparation rewrites.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "entities/acis/dxf_text.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/acis/writer.hpp"
#include "types/utf8.hpp"

namespace drevanto::entities::acis::DREVANTO_TEST_FILE_ID {
namespace {

// The number before each text is its length, 8 for drevanto and 24 for the date. The closing
// newline matters, as the tests append records directly.
constexpr const char* kHeader = "700 0 1 0\n8 drevanto 8 ACIS 7.0 24 Thu Jan 01 00:00:00 2023\n10 1e-006 1e-010\n";

// A failed parse is reported and gives an empty document, so a caller should assert the record
// count before it indexes the records.
SatDocument parse_ok(std::string_view text) {
  auto d = SatParser::parse(text);
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message);
  return d ? std::move(*d) : SatDocument{};
}

std::string line_of(const SatRecord& r, std::uint32_t major = 7) {
  SatDocument d;
  d.header.major_version = major;
  d.header.body_count = 1;
  d.records = {r};
  const std::string text = SatWriter::write(d);
  std::size_t pos = 0;
  // Skips the three header lines: version and counts, texts, numbers. The header in use must
  // therefore write all three.
  for (int i = 0; i < 3; ++i) pos = text.find('\n', pos) + 1;
  return text.substr(pos, text.find('\n', pos) - pos);
}

TEST(SatParser, HeaderForms) {
  // With the text and number lines absent the parser applies its own fallbacks: the scale becomes
  // 1e-6, whereas a default SatDocument is written with 10.
  const SatDocument bare = parse_ok("700 0 1 0");
  EXPECT_TRUE(bare.records.empty());
  EXPECT_EQ(bare.header.product_id, "");
  EXPECT_DOUBLE_EQ(bare.header.unit_scale, 1e-6);
  EXPECT_DOUBLE_EQ(bare.header.resabs, 1e-10);
  EXPECT_FALSE(bare.header.resnor.has_value());

  // A record may follow the first line directly; it must not be taken for the header's text line.
  const SatDocument direct = parse_ok("700 0 1 0\nbody $-1 -1 $-1 $1 $-1 $-1 #\n");
  ASSERT_EQ(direct.records.size(), 1u);
  EXPECT_EQ(direct.records[0].entity_type, "body");

  const SatDocument plain = parse_ok(std::string(kHeader));
  // Header texts may also have an @ before their length, and both spellings must give the same
  // header.
  const SatDocument at = parse_ok("700 0 1 0\n@8 drevanto @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n10 1e-006 1e-010\n");
  EXPECT_EQ(plain.header, at.header);
  EXPECT_EQ(plain.header.date, "Thu Jan 01 00:00:00 2023");
  EXPECT_EQ(plain.header.acis_version, "ACIS 7.0");

  struct Bad {
    const char* text;
    std::uint8_t kind;
    const char* message;
  };
  // Blank input is kind 0 and a version that is not an unsigned number is kind 1. A second line
  // that gives neither header texts nor a record is kind 3.
  for (const Bad& b : {Bad{"", 0, ""}, Bad{"  \n ", 0, ""}, Bad{"7x0 0 1 0", 1, "invalid version: 7x0"},
                       Bad{"-700 0 1 0", 1, "invalid version: -700"}, Bad{"700 0 1 0\nfoo", 3, "missing"}}) {
    SCOPED_TRACE(b.text);
    const auto r = SatParser::parse(b.text);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, b.kind);
    EXPECT_EQ(r.error().message, b.message);
  }
}

TEST(SatParser, RecordsJoinSplitAndEnd) {
  // Lines of one record are joined without a separator, so the blank before the line break is what
  // keeps $2 and $3 apart.
  const SatDocument joined = parse_ok(std::string(kHeader) + "face $-1 -1 $-1 $2 \n$3 $4 forward single #\n");
  ASSERT_EQ(joined.records.size(), 1u);
  const auto& t = joined.records[0].tokens;
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[1].integer(), 2);
  EXPECT_EQ(t[2].integer(), 3);
  // Without that blank the two pointers run together into one word that is no valid number, and
  // the pointer becomes -1.
  const SatDocument glued = parse_ok(std::string(kHeader) + "face $-1 -1 $-1 $2\n$3 $4 forward single #\n");
  EXPECT_EQ(glued.records[0].tokens[1], SatToken::pointer(-1));  // "$2$3"

  // A leading negative number sets the record's index, here 5, and the next record without a
  // number goes on from it with 6.
  const SatDocument idx = parse_ok(std::string(kHeader) + "-5 body $-1 -1 $-1 $1 $-1 $-1 #\nlump $-1 -1 $-1 #\n");
  ASSERT_EQ(idx.records.size(), 2u);
  EXPECT_EQ(idx.records[0].index, 5);
  EXPECT_EQ(idx.records[1].index, 6);

  // The # lies within the five counted characters, so it is text and must not end the record.
  const SatDocument str = parse_ok(std::string(kHeader) + "name_attrib-gen-attrib $-1 -1 $-1 @5 ab#cd #\n");
  ASSERT_EQ(str.records.size(), 1u);
  EXPECT_EQ(str.records[0].tokens.back(), SatToken::counted("ab#cd"));

  // Records behind the end marker are ignored.
  const SatDocument ended = parse_ok(std::string(kHeader) + "body $-1 -1 #\nEnd-of-ACIS-data\nlump $-1 -1 #\n");
  EXPECT_EQ(ended.records.size(), 1u);
  // The marker may also stand on the record's own line and closes it in place of the missing #.
  const SatDocument tail = parse_ok(std::string(kHeader) + "vertex $-1 -1 $-1 $2 $3 End-of-ASM-data");
  ASSERT_EQ(tail.records.size(), 1u);
  EXPECT_EQ(tail.records[0].tokens.size(), 3u);

  // The sense is read as a keyword, but the counted unknown at the end stays a string; without its
  // count the same word would be a keyword.
  const SatDocument edge = parse_ok(std::string(kHeader) + "edge $-1 -1 $-1 $3 0 $4 1 $5 $6 forward @7 unknown #\n");
  ASSERT_EQ(edge.records[0].tokens.size(), 9u);
  EXPECT_EQ(edge.records[0].tokens[2], SatToken::integer_value(0));
  EXPECT_EQ(edge.records[0].tokens[7], SatToken::enum_word("forward"));
  EXPECT_EQ(edge.records[0].tokens[8], SatToken::counted("unknown"));
}

TEST(SatParser, DamagedIndicesFailThePayloadCleanly) {
  // An index no 32-bit record number holds must neither wrap nor overflow.
  for (const char* rec : {"-2147483648 body $-1 -1 #", "-2147483647 body $-1 -1 #", "-99999999999999999999 body $-1 -1 #"}) {
    SCOPED_TRACE(rec);
    const auto r = SatParser::parse(std::string(kHeader) + rec + "\n");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, 4);
  }
  // Pointers that do not fit become "none"; a counted string longer than its record stops there.
  const SatDocument d = parse_ok(std::string(kHeader) + "body $-1 -1 $99999999999 @999 x #\n");
  ASSERT_EQ(d.records.size(), 1u);
  EXPECT_EQ(d.records[0].tokens[0], SatToken::pointer(-1));
  // A count that ends inside a multi-byte character keeps whole characters only.
  const SatDocument cut = parse_ok(std::string(kHeader) + "body $-1 -1 @3 \xC3\xA9\xC3\xA9 #\n");
  ASSERT_FALSE(cut.records[0].tokens.empty());
  EXPECT_EQ(cut.records[0].tokens[0], SatToken::counted("\xC3\xA9"));
}

// Text from a damaged drawing need not be UTF-8; the texts SAB stores must be, so malformed bytes
// become U+FFFD and the SAB written from the model reads back (a fuzzing find).
TEST(SatParser, MalformedUtf8TextsStillWriteAReadableSab) {
  // Malformed bytes stand in a header text, a type name and a counted string. The @99 exceeds its
  // line and stops at the line end, and @5 counts the bytes as stored, before a replacement makes
  // the text longer. The literals are split because a hex escape would otherwise swallow the
  // letters d and b.
  const SatDocument d = parse_ok(
      "700 0 1 0\n@8 drevanto @8 ACIS 7.0 @99 Thu \xFF Jan\n10 1e-006 1e-010\n"
      "bo\xC3" "dy $-1 -1 $-1 @5 a\xFE\xC3\xA9" "b #\n");
  EXPECT_EQ(d.header.date, "Thu \xEF\xBF\xBD Jan");
  ASSERT_EQ(d.records.size(), 1u);
  EXPECT_TRUE(utf8::is_valid(d.records[0].entity_type));
  ASSERT_EQ(d.records[0].tokens.size(), 2u);
  EXPECT_EQ(d.records[0].tokens[1], SatToken::counted("a\xEF\xBF\xBD\xC3\xA9" "b"));
  const auto sab = SabWriter::write(d);
  ASSERT_TRUE(sab.has_value());
  // The reader refuses a header text that is not UTF-8, so reading the blob back proves that the
  // replacement took place before writing.
  const auto back = SabReader::read_with_consumed(*sab);
  ASSERT_TRUE(back.has_value()) << static_cast<int>(back.error().kind) << " at " << back.error().position;
  EXPECT_EQ(back->consumed, sab->size());
  EXPECT_EQ(back->document.header.date, d.header.date);
}

TEST(SatParser, WordClassification) {
  struct Case {
    const char* word;
    SatToken token;
  };
  const Case cases[] = {
      {"T", SatToken::boolean(true)},         {"true", SatToken::boolean(true)},
      {"TRUE", SatToken::boolean(true)},      {"F", SatToken::boolean(false)},
      {"Forward", SatToken::enum_word("forward")}, {"-0", SatToken::real_value(-0.0)},
      {"+0", SatToken::integer_value(0)},     {"1e5", SatToken::real_value(1e5)},
      {"I", SatToken::word("I")},             {"no_shear", SatToken::word("no_shear")},
      {"$7", SatToken::pointer(7)},           {"unknown", SatToken::enum_word("unknown")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const SatDocument d = parse_ok(std::string(kHeader) + "thing $-1 -1 " + c.word + " #\n");
    ASSERT_EQ(d.records.size(), 1u);
    ASSERT_EQ(d.records[0].tokens.size(), 1u);
    EXPECT_EQ(d.records[0].tokens[0], c.token);
    // -0.0 compares equal to 0.0, so the token comparison alone would miss a lost sign.
    if (c.token.kind == SatTokenKind::Float) {
      EXPECT_EQ(std::signbit(d.records[0].tokens[0].real()), std::signbit(c.token.real()));
    }
  }
  const SatDocument inf = parse_ok(std::string(kHeader) + "thing $-1 -1 inf #\n");
  EXPECT_TRUE(std::isinf(inf.records[0].tokens[0].real()));
}

TEST(SatParser, LegacyLayoutGetsItsPlaceholdersAndWritesBack) {
  const std::string h4 = "400 3 1 0\n8 drevanto 8 ACIS 4.0 24 Thu Jan 01 00:00:00 2023\n10 1e-006 1e-010\n";
  // Version 4 records have no history number and lack fields that the model expects. The lump
  // gains a null pointer behind its first pointer; the edge gains a null pointer in front and a
  // real 0 after each of its first two pointers, which turns 5 tokens into 8.
  const std::string text = h4 + "lump $-1 $2 $3 $4 #\nedge $-1 $3 $4 $5 $6 forward #\n";
  const SatDocument d = parse_ok(text);
  ASSERT_EQ(d.records.size(), 2u);
  const std::vector<SatToken> lump{SatToken::pointer(2), SatToken::pointer(-1), SatToken::pointer(3), SatToken::pointer(4)};
  EXPECT_EQ(d.records[0].tokens, lump);
  const std::vector<SatToken> edge{SatToken::pointer(-1), SatToken::pointer(3), SatToken::real_value(0), SatToken::pointer(4),
                                   SatToken::real_value(0), SatToken::pointer(5), SatToken::pointer(6), SatToken::enum_word("forward")};
  EXPECT_EQ(d.records[1].tokens, edge);
  // The writer must leave the placeholders out again, so the text returns unchanged. That includes
  // the header's count of 3, which version 4 takes from the stored value and not from the two
  // records.
  EXPECT_EQ(SatWriter::write(d), text + "End-of-ACIS-data\n");
}

// The tokens are counted before they are read: the list ends at its size, not at the next power
// of two, whatever the token forms and the placeholders the layout adds.
TEST(SatParser, TokenListsHoldOneRoomForTheirTokens) {
  const std::string h4 = "400 3 1 0\n8 drevanto 8 ACIS 4.0 24 Thu Jan 01 00:00:00 2023\n10 1e-006 1e-010\n";
  struct Case {
    std::string text;
    std::size_t tokens;
  };
  // In the first case, "a b c" is one token of five characters. In the second, "$ 3" is a single
  // pointer despite the blank and @99 takes the rest of the record. The third has no closing #.
  // The transform has five numbers and gains a leading null pointer, which makes 6.
  const Case cases[] = {
      {std::string(kHeader) + "thing $-1 -1 @5 a b c 1 2.5 T forward w #\n", 6},
      {std::string(kHeader) + "thing $-1 -1 $2 $ 3 @99 a b #\n", 3},
      {std::string(kHeader) + "thing $-1 -1 a b c d e", 5},
      {std::string(kHeader) + "transform $-1 -1 1 0 0 0 1 #\n", 6},
      {h4 + "lump $-1 $2 $3 $4 #\n", 4},
      {h4 + "edge $-1 $3 $4 $5 $6 forward #\n", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SatDocument d = parse_ok(c.text);
    ASSERT_EQ(d.records.size(), 1u);
    EXPECT_EQ(d.records[0].tokens.size(), c.tokens);
    // Holds only if the parser reserves the exact number up front, placeholders included; growth
    // by doubling would leave spare room.
    EXPECT_EQ(d.records[0].tokens.capacity(), d.records[0].tokens.size());
  }
}

TEST(SatWriter, HeaderAndRecordLines) {
  EXPECT_EQ(SatWriter::write(SatDocument{}),
            "700 0 0 0\n8 drevanto 8 ACIS 7.0 24 Thu Jan 01 00:00:00 2023\n10 1e-006 1e-010\nEnd-of-ACIS-data\n");
  SatDocument d;
  // The count written depends on the version. Version 7 writes 0 as above, version 4 the stored
  // 12, and version 218 the actual number of records, 3.
  d.records.resize(3);
  d.header.record_count = 12;
  d.header.major_version = 4;
  EXPECT_TRUE(SatWriter::write(d).starts_with("400 12 "));
  d.header.major_version = 218;
  EXPECT_TRUE(SatWriter::write(d).starts_with("21800 3 "));
  d.header.resnor.reset();
  EXPECT_NE(SatWriter::write(d).find("\n10 1e-006\n"), std::string::npos);

  SatRecord tr;
  tr.entity_type = "transform";
  // The model keeps a null pointer ahead of the matrix, and the writer drops it: in the expected
  // line the matrix follows the history directly.
  tr.tokens.push_back(SatToken::pointer(-1));
  for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}) tr.tokens.push_back(SatToken::real_value(v));
  for (const char* w : {"no_rotate", "no_reflect", "no_shear"}) tr.tokens.push_back(SatToken::word(w));
  EXPECT_EQ(line_of(tr), "transform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #");

  SatRecord s;
  s.entity_type = "x";
  s.tokens = {SatToken::counted("unknown")};
  // Version 7 marks a counted string with @ and writes the history number. Version 4 writes the
  // bare length and has no history.
  EXPECT_EQ(line_of(s), "x $-1 -1 @7 unknown #");
  EXPECT_EQ(line_of(s, 4), "x $-1 7 unknown #");
  // The payload is a little-endian double kept from a binary file. It is written as a plain
  // decimal, not in the exponent form that append_sat_number gives to values this small.
  s.tokens = {SatToken::raw_sab(6, {72, 175, 188, 154, 242, 215, 122, 62})};  // 1e-7
  EXPECT_EQ(line_of(s), "x $-1 -1 0.0000001 #");
}

// The CAD program's text of a binary model: 19 significant digits, no save date, and the spline
// data of a parameter-space curve on the lines of its parts; counts that do not read leave the
// record on one line.
TEST(SatWriter, CadProgramLayout) {
  const std::string head = "700 0 1 0\n8 drevanto 8 ACIS 7.0 24 Thu Jan 01 00:00:00 2023\n1 1e-006 1e-010\n";
  // Written is the expected record text; it differs from the input only where the spline data
  // could be laid out.
  struct Case {
    const char* what;
    const char* record;
    const char* written;
  };
  // In the first case, degree 1 and two knots of multiplicity 1 give 1 + 1 - 1 + 1 = 2 points. The
  // lines are therefore the knots, two points of two coordinates, the tolerance, and the rest up
  // to the closing brace. The second case asks for nine knots but has room for two, and in the
  // third a multiplicity of 3 does not go with degree 1.
  const Case cases[] = {
      {"parameter-space curve",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 1 open 2 0 1 2.5 1 0 0 1 0.1 0 spline forward { ref 0 } I I I I } 0 0 #",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 1 open 2\n 0 1 2.5 1\n 0 0\n 1 0.1000000000000000056\n 0\n"
       " spline forward { ref 0 } I I I I\n } 0 0 #"},
      {"knot count beyond the record",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 1 open 9 0 1 2.5 1 } 0 0 #",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 1 open 9 0 1 2.5 1 } 0 0 #"},
      {"multiplicity above the degree",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 1 open 2 0 3 2.5 1 0 0 1 0 0 spline forward { ref 0 } I I I I } 0 0 #",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 1 open 2 0 3 2.5 1 0 0 1 0 0 spline forward { ref 0 } I I I I } 0 0 #"},
      // Counts from the file at the ends of 64 bits: they fail to lay out, never overflow.
      {"largest degree",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 9223372036854775807 open 1 0 1 0 0 } 0 0 #",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 9223372036854775807 open 1 0 1 0 0 } 0 0 #"},
      {"multiplicities whose sum passes 64 bits",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 9223372036854775806 open 2 0 9223372036854775807 1 "
       "9223372036854775807 0 0 } 0 0 #",
       "pcurve $-1 -1 $-1 0 reversed { exppc nubs 9223372036854775806 open 2 0 9223372036854775807 1 "
       "9223372036854775807 0 0 } 0 0 #"},
      {"point counts whose product passes 64 bits",
       "spline-surface $-1 -1 $-1 { exactsur full nubs 1 2305843009213693952 open open none none 2 2 "
       "0 2 1 2 0 2305843009213693953 1 2305843009213693953 0 0 0 } #",
       "spline-surface $-1 -1 $-1 { exactsur full nubs 1 2305843009213693952 open open none none 2 2 "
       "0 2 1 2 0 2305843009213693953 1 2305843009213693953 0 0 0 } #"},
  };
  // In the last case the first direction has 2 + 2 - 1 + 1 = 4 points and the second 2^61 + 3.
  // Their product is 2^63 + 12, past the signed 64-bit range, so the sum and the product both need
  // a check before they are used.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SatDocument d = parse_ok(head + c.record + "\n");
    // The date is written as a text of length 0. The numbers show 19 digits, so 1e-6 appears as
    // the double nearest to it, with a two-digit exponent.
    EXPECT_EQ(SatWriter::write(d, SatLayout::CadProgram),
              "700 0 1 0\n8 drevanto 8 ACIS 7.0 0\n1 9.999999999999999547e-07 1.000000000000000036e-10\n" +
                  std::string(c.written) + "\nEnd-of-ACIS-data\n");
  }
}

// The line-break pass is linear in the words: it had copied every break for each "{", so a model
// of a few megabytes of braces held a conversion for minutes.
TEST(SatWriter, CadProgramLayoutIsLinearInTheWords) {
  // The record is nothing but opening braces, none of them closed, so open levels pile up to the
  // full word count.
  const auto seconds_for = [](std::size_t braces) {
    SatDocument d;
    d.header.major_version = 7;
    d.header.body_count = 1;
    SatRecord r;
    r.entity_type = "x";
    r.tokens.assign(braces, SatToken::word("{"));
    d.records = {r};
    double best = 1e9;
    // The best of three runs counts, which keeps a pause by the system from deciding the result.
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const std::string text = SatWriter::write(d, SatLayout::CadProgram);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      // A brace takes at least itself and a blank. The check also keeps the written text in use.
      EXPECT_GT(text.size(), 2 * braces);
    }
    return best;
  };
  // A linear pass takes about 4 times as long for the larger model, so the limit of 8 lies between
  // that and 16. The 0.05 s covers timer noise when the small run is very short.
  const double small = seconds_for(50'000);
  const double large = seconds_for(200'000);
  // Four times the words: a quadratic pass takes sixteen times as long.
  EXPECT_LT(large, 8 * small + 0.05) << small << " s, then " << large << " s";
}

TEST(SatWriter, NumberForms) {
  struct Case {
    double v;
    const char* text;
  };
  // Plain notation runs from 0.001 up to just below 1e15. Outside that range the exponent has a
  // sign and at least three digits, so 0.000999 becomes 9.99e-004. Whole values have no decimal
  // point, and negative zero keeps its sign.
  for (const Case& c : {Case{0.0, "0"}, Case{-0.0, "-0"}, Case{123.0, "123"}, Case{-3.0, "-3"},
                        Case{999999999999999.0, "999999999999999"}, Case{1e15, "1e+015"}, Case{0.001, "0.001"},
                        Case{0.000999, "9.99e-004"}, Case{1.5e-7, "1.5e-007"}, Case{2.5e15, "2.5e+015"},
                        Case{1e300, "1e+300"}, Case{0.5, "0.5"}, Case{123.25, "123.25"},
                        Case{std::numeric_limits<double>::infinity(), "inf"}, Case{std::nan(""), "NaN"}}) {
    SCOPED_TRACE(c.text);
    std::string out;
    append_sat_number(out, c.v);
    EXPECT_EQ(out, c.text);
  }
}

TEST(SatToken, QueriesAndDisplay) {
  // A real counts as an integer only if it is whole and in range. 2^63 is the double nearest to
  // the 64-bit maximum and gives that maximum, while 1e19 is refused.
  EXPECT_EQ(SatToken::real_value(2.5).as_integer(), std::nullopt);
  EXPECT_EQ(SatToken::real_value(-0.0).as_integer(), 0);
  EXPECT_EQ(SatToken::real_value(1e19).as_integer(), std::nullopt);
  EXPECT_EQ(SatToken::real_value(9223372036854775808.0).as_integer(), std::numeric_limits<std::int64_t>::max());
  // Tag 3 holds a signed two-byte integer with the low byte first: 0xFFFE is -2. Tag 4 needs four
  // bytes, so a payload of three has no value.
  EXPECT_EQ(SatToken::raw_sab(3, {0xFE, 0xFF}).as_integer(), -2);
  EXPECT_EQ(SatToken::raw_sab(4, {1, 0, 0}).as_integer(), std::nullopt);
  EXPECT_EQ(SatToken::integer_value(-3).as_float(), -3.0);
  EXPECT_EQ(SatToken::pointer(3).as_float(), std::nullopt);
  EXPECT_EQ(SatToken::raw_sab(21, {1, 0, 0, 0}).as_float(), 1.0);

  struct Case {
    SatToken t;
    const char* text;
  };
  // A whole real keeps .0, which sets it apart from an integer. The count behind @ is in bytes:
  // the accented letter takes two, so five letters give 6. Raw texts lose their length prefix, and
  // a raw tag with no text form shows its hex tag and payload size, as 0c and 4 for tag 12.
  const Case cases[] = {
      {SatToken::real_value(2.0), "2.0"},
      {SatToken::real_value(0.5), "0.5"},
      {SatToken::real_value(1e20), "100000000000000000000.0"},
      {SatToken::real_value(std::nan("")), "NaN"},
      {SatToken::counted("h\xC3\xA9llo"), "@6 h\xC3\xA9llo"},
      {SatToken::raw_sab(7, {3, 'a', 'b', 'c'}), "@3 abc"},
      {SatToken::raw_sab(13, {3, 'a', 'b', 'c'}), "abc"},
      {SatToken::raw_sab(15, {}), "{"},
      {SatToken::raw_sab(12, {1, 2, 3, 4}), "<sab:0c:4>"},
      {SatToken::raw_sab(17, {}), "<sab:11:0>"},
      {SatToken::boolean(true), "TRUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.t.display(), c.text);
  }
  // The result is an index. The unknown at 1 is passed over, and forward is accepted although it
  // is a plain word and not a keyword token.
  EXPECT_EQ(find_logical_token({SatToken::word("x"), SatToken::enum_word("unknown"), SatToken::word("forward")}), 2u);
}

// The index is left at its default, so a test that depends on record numbers has to set them
// itself.
SatRecord record(std::string type, std::vector<SatToken> tokens, std::int32_t attribute = -1) {
  SatRecord r;
  r.entity_type = std::move(type);
  r.tokens = std::move(tokens);
  r.attribute = attribute;
  return r;
}

std::vector<SatToken> reals(std::initializer_list<double> v) {
  std::vector<SatToken> out;
  for (double x : v) out.push_back(SatToken::real_value(x));
  return out;
}

TEST(SatDocument, PlacementReadAndWritten) {
  SatDocument d;
  // Nine matrix values, three for the translation and the scale. With the null pointer put in
  // front, the translation starts at token 10 and the scale is token 13.
  auto t = reals({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7, 2});
  t.insert(t.begin(), SatToken::pointer(-1));
  d.records.push_back(record("transform", t));
  const SatPlacement p = d.placement();
  EXPECT_EQ(p.translation, (std::array<double, 3>{5, 6, 7}));
  EXPECT_EQ(p.scale, 2.0);
  // Cuts off the last translation value and the scale. A transform that is too short must give the
  // default placement, not the 5 and 6 that are still there.
  d.records[0].tokens.resize(12);
  EXPECT_EQ(d.placement().translation, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(d.placement().scale, 1.0);

  struct Words {
    std::array<double, 9> m;
    double scale;
    const char* rotate;
    const char* reflect;
    const char* shear;
  };
  // The three words are derived from the values: the identity needs none of them, a negative scale
  // is a reflection even with an identity matrix, and a quarter turn about z is a rotation.
  for (const Words& w : {Words{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, "no_rotate", "no_reflect", "no_shear"},
                         Words{{1, 0, 0, 0, 1, 0, 0, 0, 1}, -1, "no_rotate", "reflect", "no_shear"},
                         Words{{0, 1, 0, -1, 0, 0, 0, 0, 1}, 1, "rotate", "no_reflect", "no_shear"}}) {
    SatDocument e;
    e.set_placement(w.m, {1, 2, 3}, w.scale);
    ASSERT_EQ(e.records.size(), 1u);
    const auto& tok = e.records[0].tokens;
    // One pointer, 9 + 3 + 1 numbers and three words make 17, so the words start at 14.
    ASSERT_EQ(tok.size(), 17u);
    EXPECT_EQ(tok[14].text(), w.rotate);
    EXPECT_EQ(tok[15].text(), w.reflect);
    EXPECT_EQ(tok[16].text(), w.shear);
  }

  SatDocument b;
  b.records = {record("body", {SatToken::pointer(-1), SatToken::pointer(1), SatToken::pointer(-1), SatToken::pointer(-1)}),
               record("lump", {}), record("End-of-ACIS-data", {})};
  // The new transform has to go in ahead of the end marker, at index 2, and the body's last
  // pointer is set to it. The record count is raised to match.
  b.set_placement({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 1);
  ASSERT_EQ(b.records.size(), 4u);
  EXPECT_EQ(b.records[2].entity_type, "transform");
  EXPECT_EQ(b.records[3].entity_type, "End-of-ACIS-data");
  EXPECT_EQ(b.records[0].tokens[3], SatToken::pointer(2));
  EXPECT_EQ(b.header.record_count, 4u);
}

TEST(SatDocument, StripAndCompletion) {
  SatDocument d;
  d.records = {record("body", {SatToken::pointer(3)}, 2), record("lump", {}), record("name_attrib-gen-attrib", {}),
               record("shell", {})};
  // Records are numbered by position, so that the renumbering after the strip can be seen.
  for (std::size_t i = 0; i < d.records.size(); ++i) d.records[i].index = static_cast<std::int32_t>(i);
  SatDocument topo = d;
  // A variant without the attribute record and without the reference to it. The strip has nothing
  // to remove there and must leave the whole document as it was, header included.
  topo.records.erase(topo.records.begin() + 2);
  topo.records[0].attribute = -1;
  const SatDocument before = topo;
  topo.strip_for_sab();
  EXPECT_EQ(topo, before);
  // Removing record 2 moves the shell from 3 to 2, so its index and the body's pointer must
  // follow. The body's attribute pointed at the removed record and becomes -1.
  d.strip_for_sab();
  ASSERT_EQ(d.records.size(), 3u);
  EXPECT_EQ(d.records[2].entity_type, "shell");
  EXPECT_EQ(d.records[2].index, 2);
  EXPECT_EQ(d.records[0].tokens[0], SatToken::pointer(2));
  EXPECT_EQ(d.records[0].attribute, -1);
  EXPECT_EQ(d.header.record_count, 3u);
  EXPECT_EQ(d.header.unit_scale, 1.0);

  SatDocument e;
  e.header.body_count = 1;
  // Eight tokens are one short of a full version 7 edge; completion adds the counted string at the
  // end.
  auto edge = std::vector<SatToken>(8, SatToken::pointer(-1));
  e.records = {record("edge", edge)};
  auto c = e.completed_for_restore();
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->records[0].tokens.back(), SatToken::counted("unknown"));
  e.header.major_version = 4;
  // An empty result means that there was nothing to complete, as for this edge in a version 4
  // model.
  EXPECT_FALSE(e.completed_for_restore().has_value());

  SatDocument plane;
  plane.header.body_count = 1;
  auto pt = reals({0, 0, 0, 0, 0, 1});
  // Pointer, origin and normal only. Completion appends forward_v right behind them and ends the
  // record with I.
  pt.insert(pt.begin(), SatToken::pointer(-1));
  plane.records = {record("plane-surface", pt)};
  c = plane.completed_for_restore();
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->records[0].tokens.back(), SatToken::word("I"));
  EXPECT_EQ(c->records[0].tokens[pt.size()], SatToken::word("forward_v"));
  // Once forward_v is there, the surface counts as complete even without the words that would
  // follow it.
  plane.records[0].tokens.push_back(SatToken::word("forward_v"));
  EXPECT_FALSE(plane.completed_for_restore().has_value());

  SatDocument order;
  // The body stands last and has to come first. The others move down by one, so the body's pointer
  // 0 becomes 1 and the lump's pointer 3 becomes 0. The body count is taken from the records.
  order.records = {record("lump", {SatToken::pointer(3)}), record("shell", {}), record("face", {}),
                   record("body", {SatToken::pointer(0)})};
  c = order.completed_for_restore();
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->records[0].entity_type, "body");
  EXPECT_EQ(c->records[0].tokens[0], SatToken::pointer(1));
  EXPECT_EQ(c->records[1].tokens[0], SatToken::pointer(0));
  EXPECT_EQ(c->header.body_count, 1u);

  // The writers complete and reorder a model as they walk it: the bytes of its completed copy.
  SatDocument whole = order;
  whole.records.push_back(record("edge", edge));
  whole.records.push_back(record("plane-surface", pt));
  // The attributes point at the body and at the lump, both of which move, so these references must
  // be renumbered like the pointers among the tokens.
  whole.records[1].attribute = 3;
  whole.records[4].attribute = 0;
  c = whole.completed_for_restore();
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(SatWriter::write(whole), SatWriter::write(*c));
  EXPECT_EQ(SatWriter::write(whole, SatLayout::CadProgram), SatWriter::write(*c, SatLayout::CadProgram));
  const auto sab = SabWriter::write(whole), completed_sab = SabWriter::write(*c);
  ASSERT_TRUE(sab.has_value() && completed_sab.has_value());
  EXPECT_EQ(*sab, *completed_sab);
  // Guards against both sides being equally wrong: the body's pointer must show the lump's new
  // place, 1.
  EXPECT_NE(SatWriter::write(whole).find("body $-1 -1 $1 #"), std::string::npos);
}

TEST(DxfAcisText, CharacterTransform) {
  EXPECT_EQ(encode_dxf_acis_text("", true), "");
  // A printable character c becomes 159 - c, so b (98) turns into = (61), and blanks stay. The
  // mapping is its own inverse, which is why decoding works the same way.
  EXPECT_EQ(encode_dxf_acis_text("body $-1 -1 #", false), "=0;& {rn rn |");
  EXPECT_EQ(decode_dxf_acis_text("=0;& {rn rn |"), "body $-1 -1 #");
  // With the flag set, a blank follows each ^. Decoding does not take it out, so the text comes
  // back as A and a blank.
  EXPECT_EQ(encode_dxf_acis_text("A", true), "^ ");
  EXPECT_EQ(encode_dxf_acis_text("A", false), "^");
  EXPECT_EQ(decode_dxf_acis_text("^ "), "A ");
  // A control character has no counterpart and is written as ^, the same as A. For 0x7F the
  // formula gives 32, a blank. Tab, line breaks and bytes above ASCII pass through unchanged.
  EXPECT_EQ(encode_dxf_acis_text("\x01", false), "^");
  EXPECT_EQ(encode_dxf_acis_text("\x7F", false), " ");
  EXPECT_EQ(encode_dxf_acis_text("\xC3\xA9\t\r\n", true), "\xC3\xA9\t\r\n");
}

}  // namespace
}  // namespace drevanto::entities::acis
