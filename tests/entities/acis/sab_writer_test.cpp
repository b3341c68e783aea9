// SAB output: tag choices per record kind, and the keyword passes of the reader that undo them.
#include <gtest/gtest.h>

#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "sab_builder.hpp"

namespace drevanto::entities::acis::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Attribute and history keep their defaults, which the writer still puts out ahead of the tokens.
SatRecord record(std::string type, std::vector<SatToken> tokens) {
  SatRecord r;
  r.entity_type = std::move(type);
  r.tokens = std::move(tokens);
  return r;
}

// The bytes of the first record's tokens (after its name, attribute and history).
Bytes first_record_tokens(const SatRecord& r, std::uint32_t major = 7) {
  SatDocument d;
  d.header.major_version = major;
  d.header.body_count = 1;
  d.records = {r};
  const auto out = SabWriter::write(d);
  EXPECT_TRUE(out.has_value());
  // EXPECT_TRUE does not end the function, so the failed result must not be read below.
  if (!out) return {};
  test::SabBuilder head;
  // The expected header is rebuilt field by field, both to check it and to learn its length. It
  // fits the ACIS form only; the record count is 0 because the writer stores none for version 7.
  head.raw("ACIS BinaryFile").u32(major * 100).u32(0).u32(1).u32(0);
  head.text(d.header.product_id).text(d.header.acis_version).text(d.header.date);
  head.number(10.0).number(1e-6).number(1e-10);
  std::size_t at = head.size();
  EXPECT_TRUE(std::equal(head.bytes().begin(), head.bytes().end(), out->begin()));
  // Skip the name parts, then tag 12 + 4 bytes and tag 4 + 4 bytes.
  while ((*out)[at] == 14) at += 2 + (*out)[at + 1];
  // The last name part has tag 13, so it ended the loop and is skipped here: tag, length byte and
  // text.
  at += 2 + (*out)[at + 1];
  at += 10;
  // The four terminator parts take a tag and a length byte each: 5 + 4 + 6 + 6 = 21 bytes.
  const std::size_t end = out->size() - 21 - 1;  // the terminator and the record's tag 17
  return Bytes(out->begin() + static_cast<std::ptrdiff_t>(at), out->begin() + static_cast<std::ptrdiff_t>(end));
}

Bytes tags_of(const Bytes& b) {
  // Tags of a token stream made of fixed-size tokens and 1-byte-length texts.
  Bytes tags;
  std::size_t i = 0;
  while (i < b.size()) {
    const std::uint8_t t = b[i++];
    tags.push_back(t);
    switch (t) {
      case 4: case 12: case 21: i += 4; break;
      case 6: i += 8; break;
      case 19: case 20: i += 24; break;
      // At this point i stands on the length byte, so the step covers that byte and the text.
      case 7: case 13: case 14: i += 1 + b[i]; break;
      // Tags such as 10, 11, 15 and 16 have no payload. A text with a longer length field (tag 8
      // or 9) would also land here and have its payload read as tags, so such streams must not be
      // passed in.
      default: break;
    }
  }
  return tags;
}

// Integers on purpose: the cases show that the writer chooses integer or real tags by the record's
// kind, not by the token's.
std::vector<SatToken> ints(std::initializer_list<std::int64_t> v) {
  std::vector<SatToken> out;
  for (auto x : v) out.push_back(SatToken::integer_value(x));
  return out;
}

TEST(SabWriter, HeaderFlagsAndTerminator) {
  SatDocument d;
  d.header.has_history = true;
  auto out = SabWriter::write(d);
  ASSERT_TRUE(out.has_value());
  // Byte 27 is the low byte of the flags: 15 for the signature, then 4 each for version, record
  // count and body count. Byte 19 is the low byte of the record count.
  EXPECT_EQ((*out)[27], 1);
  EXPECT_EQ((*out)[19], 0);
  // Behind this part come only tag, length and the four letters of data, 6 bytes in all. The
  // shorter ASM moves the start to 9 bytes from the end.
  EXPECT_EQ(std::string(out->end() - 10, out->end() - 6), std::string("ACIS"));
  d.header.major_version = 218;
  out = SabWriter::write(d);
  EXPECT_EQ((*out)[27], 13);
  EXPECT_EQ(std::string(out->end() - 9, out->end() - 6), std::string("ASM"));
  d.header.major_version = 6;
  // Version 6 writes the stored count, 9 here, although the document has no records.
  d.header.record_count = 9;
  out = SabWriter::write(d);
  EXPECT_EQ((*out)[19], 9);
}

TEST(SabWriter, TagsByRecordKind) {
  struct Case {
    const char* name;
    SatRecord rec;
    Bytes tags;
  };
  auto transform = ints({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  // A transform's leading null pointer is a placeholder of the model, and the expected tags show
  // that it is not written. The 13 numbers become four tags of three reals (20) and one single
  // real (6).
  transform.insert(transform.begin(), SatToken::pointer(-1));
  for (const char* w : {"no_rotate", "no_reflect", "no_shear"}) transform.push_back(SatToken::word(w));
  // A keyword's tag depends on its place in the record: forward, single and out in a face give 11,
  // and their opposites give 10. Inside braces, full becomes an enum value with tag 21 while
  // exactcur stays a name with tag 13.
  const Case cases[] = {
      {"point reals", record("point", ints({1, 2, 3})), {19}},
      {"body integers", record("body", ints({1, 2, 3})), {4, 4, 4}},
      {"transform", record("transform", transform), {20, 20, 20, 20, 6, 11, 11, 11}},
      {"face reversed", record("face", {SatToken::enum_word("reversed"), SatToken::enum_word("double"), SatToken::enum_word("in")}), {10, 10, 10}},
      {"face forward", record("face", {SatToken::enum_word("forward"), SatToken::enum_word("single"), SatToken::enum_word("out")}), {11, 11, 11}},
      {"wire", record("wire", {SatToken::enum_word("in"), SatToken::enum_word("out")}), {10, 11}},
      {"subtype word", record("x", {SatToken::word("{"), SatToken::word("exactcur"), SatToken::enum_word("full"), SatToken::word("}")}), {15, 13, 21, 16}},
      // The ACIS 7 tail "I I" is added to a straight line that lacks it.
      {"straight", record("straight-curve", ints({0, 0, 0, 1, 0, 0})), {19, 20, 11, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tags_of(first_record_tokens(c.rec)), c.tags);
  }
}

TEST(SabWriter, SplineNumbersBecomeRealsWhereTheyAreData) {
  // exactcur full nubs 3 open 2 | knots 0 x4, 1 x4 | 6 control points of 3 coordinates | fit tol.
  std::vector<SatToken> t{SatToken::word("{"), SatToken::word("exactcur"), SatToken::word("full"), SatToken::word("nubs")};
  for (auto& x : ints({3})) t.push_back(x);
  t.push_back(SatToken::word("open"));
  // Two knots as pairs of value and multiplicity. The values must go out as reals (6) and the
  // multiplicities as integers (4), though all of them are given as integers.
  for (auto& x : ints({2, 0, 4, 1, 4})) t.push_back(x);
  // Multiplicities 4 + 4 less degree 3 plus 1 make 6 control points; 6 times 3 coordinates and the
  // fit tolerance are 19 numbers.
  for (int i = 0; i < 19; ++i) t.push_back(SatToken::integer_value(i));
  t.push_back(SatToken::word("}"));
  const Bytes tags = tags_of(first_record_tokens(record("intcurve-curve", t)));
  Bytes want{15, 13, 21, 13, 4, 21, 4, 6, 4, 6, 4};
  want.insert(want.end(), 19, 6);
  want.push_back(16);
  EXPECT_EQ(tags, want);
}

TEST(SabWriter, OverlongNamesFailAndOverlongWordsKeepTheirBytes) {
  SatDocument d;
  // A name part has a one-byte length, so 300 characters cannot be stored and the write fails with
  // the record's index.
  d.records = {record(std::string(300, 'n'), {})};
  const auto bad = SabWriter::write(d);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().record, 0u);
  // A subtype word of 300 bytes cannot take a one-byte length: it goes out as a tagged text.
  const std::string word(300, 'w');
  const Bytes b = first_record_tokens(record("x", {SatToken::word("{"), SatToken::word(word), SatToken::word("}")}));
  // Opening brace 1, tag and two-byte length 3, text 300, closing brace 1. The length is
  // little-endian: 44 + 256 = 300.
  ASSERT_EQ(b.size(), 1u + 3 + 300 + 1);
  EXPECT_EQ(b[1], 8);
  EXPECT_EQ(b[2] | (b[3] << 8), 300);
  // A text over 65,535 bytes takes the four-byte length.
  const Bytes big = first_record_tokens(record("x", {SatToken::counted(std::string(70000, 'a'))}));
  EXPECT_EQ(big[0], 9);
}

TEST(SabReaderPasses, KeywordsComeBackAsWords) {
  test::SabBuilder b;
  b.header();
  b.name({"face"}).byte(12).u32(0xFFFFFFFF).byte(4).u32(0xFFFFFFFF).byte(11).byte(10).byte(11).byte(17);
  // Only the last three flags become the rotate, reflect and shear words; the one before them has
  // to stay a plain boolean.
  b.name({"transform"}).byte(12).u32(0xFFFFFFFF).byte(4).u32(0xFFFFFFFF).number(1.0).byte(11).byte(11).byte(10).byte(11).byte(17);
  b.name({"intcurve", "curve"}).byte(12).u32(0xFFFFFFFF).byte(4).u32(0xFFFFFFFF).byte(11).byte(15).byte(13).byte(8);
  // The value of tag 21 is decoded by its place: 0 behind the subtype name means full, and 1
  // behind the degree means closed.
  b.raw("exactcur").byte(21).u32(0).byte(13).byte(4).raw("nubs").byte(4).u32(3).byte(21).u32(1).byte(16).byte(17);
  b.name({"pcurve"}).byte(12).u32(0xFFFFFFFF).byte(4).u32(0xFFFFFFFF).byte(11).byte(11).byte(10).byte(17);
  b.terminator();
  const auto r = SabReader::read_with_consumed(b.bytes());
  ASSERT_TRUE(r.has_value());
  const auto& recs = r->document.records;
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].tokens, (std::vector<SatToken>{SatToken::enum_word("forward"), SatToken::enum_word("double"), SatToken::enum_word("out")}));
  EXPECT_EQ(recs[1].tokens[1], SatToken::boolean(true));
  EXPECT_EQ(recs[1].tokens[4], SatToken::enum_word("no_shear"));
  EXPECT_EQ(recs[1].tokens[3], SatToken::enum_word("reflect"));
  EXPECT_EQ(recs[2].tokens[0], SatToken::enum_word("forward"));
  EXPECT_EQ(recs[2].tokens[3], SatToken::enum_word("full"));
  EXPECT_EQ(recs[2].tokens[6], SatToken::enum_word("closed"));
  EXPECT_EQ(recs[3].tokens, (std::vector<SatToken>{SatToken::enum_word("forward"), SatToken::enum_word("I"), SatToken::enum_word("F")}));

  // And the writer turns them back into the same bytes (an ACIS 7 header counts no records).
  const auto again = SabWriter::write(r->document);
  ASSERT_TRUE(again.has_value());
  Bytes want = b.bytes();
  // SabBuilder's header stores a record count of 2 with its low byte here.
  want[19] = 0;
  EXPECT_EQ(*again, want);
}

}  // namespace
}  // namespace drevanto::entities::acis
