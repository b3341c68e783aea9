/*
 * Feeds hand-built SAB byte strings to the two entry points of SabReader and compares what they
 * report. read_with_consumed builds the document and tells how many bytes it used, while measure
 * gives that length alone, so both must agree on success and on the error. SabBuilder supplies the
 * bytes; one valid two-record blob serves the reading test and is then cut short and altered byte
 * by byte. An expected error lists its kind, the tag involved (0 where none applies) and the byte
 * position.
 */
#include "entities/acis/sab_reader.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "sab_builder.hpp"

namespace drevanto::entities::acis::DREVANTO_TEST_FILE_ID {
namespace {

using test::SabBuilder;

// body record with attribute and history, a straight-curve record, the terminator, then bytes
// that belong to whatever follows the blob.
SabBuilder two_records(std::size_t& terminator_end) {
  SabBuilder b;
  // The lowest bit of the flags marks history: 13 has it set, while the 12 used in HeaderVariants
  // has it clear.
  b.header(700, 13);
  // The pointer and the integer right behind the name are the attribute (0xFFFFFFFF reads as -1)
  // and the history; they do not become tokens.
  b.name({"body"}).byte(12).u32(0xFFFFFFFF).byte(4).u32(5);
  b.byte(12).u32(1).byte(10).byte(11).number(2.5).text("abc").byte(17);
  b.name({"straight", "curve"});
  // This record gives neither attribute nor history, so both must read as -1. Tag 19 holds three
  // reals in one token of 24 bytes, and tags 15 and 16 have no payload.
  b.byte(19).real(1).real(2).real(3).byte(15).byte(21).u32(2).byte(16).byte(17);
  b.terminator();
  // Taken before the trailing bytes are added, because the consumed length must include the
  // terminator and nothing after it.
  terminator_end = b.size();
  b.raw("trailing");
  return b;
}

TEST(SabReader, ReadsHeaderRecordsAndStopsAtTheTerminator) {
  std::size_t end = 0;
  const SabBuilder b = two_records(end);
  const auto r = SabReader::read_with_consumed(b.bytes());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->consumed, end);
  const SatHeader& h = r->document.header;
  // The stored version is major times 100 plus minor: 700 gives 7 and 0, and 21800 gives 218 and
  // 0.
  EXPECT_EQ(h.major_version, 7u);
  EXPECT_EQ(h.minor_version, 0u);
  EXPECT_EQ(h.record_count, 2u);
  EXPECT_EQ(h.body_count, 1u);
  EXPECT_TRUE(h.has_history);
  EXPECT_EQ(h.product_id, "unit test");
  EXPECT_EQ(h.acis_version, "ACIS 7.0 NT");
  EXPECT_DOUBLE_EQ(h.unit_scale, 1.0);
  EXPECT_DOUBLE_EQ(h.resabs, 1e-6);
  ASSERT_TRUE(h.resnor.has_value());
  EXPECT_DOUBLE_EQ(*h.resnor, 1e-10);

  ASSERT_EQ(r->document.records.size(), 2u);
  const SatRecord& body = r->document.records[0];
  EXPECT_EQ(body.entity_type, "body");
  EXPECT_FALSE(body.type_prefix.has_value());
  EXPECT_EQ(body.index, 0);
  EXPECT_EQ(body.attribute, -1);
  EXPECT_EQ(body.history, 5);
  ASSERT_EQ(body.tokens.size(), 5u);
  EXPECT_EQ(body.tokens[0].kind, SatTokenKind::Pointer);
  EXPECT_EQ(body.tokens[0].integer(), 1);
  EXPECT_EQ(body.tokens[1].kind, SatTokenKind::False);
  EXPECT_EQ(body.tokens[2].kind, SatTokenKind::True);
  // Reals and texts stay as raw payload bytes under their tag instead of being converted while
  // reading.
  EXPECT_EQ(body.tokens[3].kind, SatTokenKind::RawSab);
  EXPECT_EQ(body.tokens[3].sab_tag, 6);
  EXPECT_EQ(body.tokens[3].sab_payload().size(), 8u);
  // Text tokens keep their length prefix.
  EXPECT_TRUE(std::ranges::equal(body.tokens[4].sab_payload(), std::vector<std::uint8_t>{3, 'a', 'b', 'c'}));

  const SatRecord& curve = r->document.records[1];
  // Name parts are joined with a hyphen, and the prefix is set only when there is more than one
  // part.
  EXPECT_EQ(curve.entity_type, "straight-curve");
  EXPECT_EQ(curve.type_prefix, "straight");
  EXPECT_EQ(curve.index, 1);
  EXPECT_EQ(curve.attribute, -1);
  EXPECT_EQ(curve.history, -1);
  ASSERT_EQ(curve.tokens.size(), 4u);
  EXPECT_EQ(curve.tokens[0].sab_payload().size(), 24u);
  EXPECT_TRUE(curve.tokens[1].sab_payload().empty());

  const auto m = SabReader::measure(b.bytes());
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(*m, end);
}

TEST(SabReader, HeaderVariants) {
  {
    SCOPED_TRACE("ASM signature with one more byte, no third number, version 21800, history clear");
    SabBuilder b;
    // This signature has 14 characters against 15 for ACIS, so with the extra byte the version
    // starts at offset 15 in both forms.
    b.raw("ASM BinaryFile").byte(4).u32(21800).u32(0).u32(0).u32(12);
    // After two numbers comes a name tag instead of tag 6, which is how the reader knows that the
    // third number is absent.
    b.text("p").text("v").text("d").number(1).number(2);
    b.name({"body"}).byte(17).name({"End", "of", "ASM", "data"});
    const auto r = SabReader::read_with_consumed(b.bytes());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->consumed, b.size());
    EXPECT_EQ(r->document.header.major_version, 218u);
    EXPECT_EQ(r->document.header.minor_version, 0u);
    EXPECT_FALSE(r->document.header.has_history);
    EXPECT_FALSE(r->document.header.resnor.has_value());
    EXPECT_EQ(r->document.records.size(), 1u);
  }
  {
    SCOPED_TRACE("no terminator: every record kept, the whole input consumed");
    SabBuilder b;
    // The second record also lacks its closing tag 17; the end of the input closes it.
    b.header().name({"body"}).byte(11).byte(17).name({"lump"}).byte(10);
    const auto r = SabReader::read_with_consumed(b.bytes());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->consumed, b.size());
    EXPECT_EQ(r->document.records.size(), 2u);
  }
}

TEST(SabReader, RejectsMalformedInput) {
  struct Case {
    const char* name;
    SabBuilder bytes;
    SabError expected;
  };
  auto header_then = [](auto&& f) {
    SabBuilder b;
    b.header();
    f(b);
    return b;
  };
  // Positions below are counted from here. The default header must be the same one that
  // header_then writes, or the offsets would drift apart.
  const std::size_t after_header = SabBuilder().header().size();
  std::vector<Case> cases;
  cases.push_back({"13 bytes", SabBuilder().raw("ACIS BinaryFi"), {SabErrorKind::Signature, 0, 0}});
  cases.push_back({"wrong letter", SabBuilder().raw("ACIS BinaryFilX").u32(700), {SabErrorKind::Signature, 0, 0}});
  cases.push_back({"ASM signature alone", SabBuilder().raw("ASM BinaryFile"), {SabErrorKind::UnexpectedEnd, 0, 15}});
  // Signature 15, version 4 and record count 4 put the body count at 23, where only two of its
  // four bytes are left.
  cases.push_back({"header integers cut",
                   SabBuilder().raw("ACIS BinaryFile").u32(700).u32(1).le(0, 2),
                   {SabErrorKind::UnexpectedEnd, 0, 23}});
  // The four integers end at 15 + 16 = 31, where the first text tag belongs.
  cases.push_back({"text tag missing",
                   SabBuilder().raw("ACIS BinaryFile").u32(700).u32(1).u32(1).u32(0),
                   {SabErrorKind::UnexpectedTag, 0, 31}});
  cases.push_back({"text tag wrong",
                   SabBuilder().raw("ACIS BinaryFile").u32(700).u32(1).u32(1).u32(0).byte(6),
                   {SabErrorKind::UnexpectedTag, 6, 31}});
  // The tag is at 31, the length at 32 and the text at 33; 0xC3 opens a two-byte character that
  // 0x28 cannot continue.
  cases.push_back({"product id not UTF-8",
                   SabBuilder().raw("ACIS BinaryFile").u32(700).u32(1).u32(1).u32(0).byte(7).byte(2).byte(0xC3).byte(0x28),
                   {SabErrorKind::InvalidUtf8, 0, 33}});
  // Tag 9 has a four-byte length, so the text starts at 36. Adding this length to the position in
  // 32 bits would wrap round and pass the bounds check.
  cases.push_back({"text length beyond the input",
                   SabBuilder().raw("ACIS BinaryFile").u32(700).u32(1).u32(1).u32(0).byte(9).u32(0xFFFFFFFF).raw("ab"),
                   {SabErrorKind::UnexpectedEnd, 9, 36}});
  cases.push_back({"record starts with a token tag", header_then([](SabBuilder& b) { b.byte(6); }),
                   {SabErrorKind::UnexpectedTag, 6, after_header}});
  cases.push_back({"name part cut", header_then([](SabBuilder& b) { b.byte(13).byte(10).raw("bo"); }),
                   {SabErrorKind::UnexpectedEnd, 13, after_header + 2}});
  // Tag 14 promises a further name part, so the end of the input here is a missing tag, not a cut
  // value.
  cases.push_back({"input ends after a tag-14 part", header_then([](SabBuilder& b) { b.byte(14).byte(1).raw("z"); }),
                   {SabErrorKind::UnexpectedTag, 0, after_header + 3}});
  cases.push_back({"token tag 0", header_then([](SabBuilder& b) { b.name({"body"}).byte(0); }),
                   {SabErrorKind::UnexpectedTag, 0, after_header + 6}});
  cases.push_back({"token tag 24", header_then([](SabBuilder& b) { b.name({"body"}).byte(24); }),
                   {SabErrorKind::UnexpectedTag, 24, after_header + 6}});
  // The name takes 1 + 1 + 4 = 6 bytes. A cut token is reported at its tag, whereas a cut header
  // text or name part is reported behind its length.
  cases.push_back({"real token cut", header_then([](SabBuilder& b) { b.name({"body"}).byte(6).le(0, 7); }),
                   {SabErrorKind::UnexpectedEnd, 6, after_header + 6}});
  cases.push_back({"string token longer than the input",
                   header_then([](SabBuilder& b) { b.name({"body"}).byte(18).u32(0xFFFFFFF0).raw("abc"); }),
                   {SabErrorKind::UnexpectedEnd, 18, after_header + 6}});
  // The attribute is read apart from the tokens, so the error names the value's position behind
  // the tag and no tag.
  cases.push_back({"attribute pointer cut", header_then([](SabBuilder& b) { b.name({"body"}).byte(12).le(0, 3); }),
                   {SabErrorKind::UnexpectedEnd, 0, after_header + 7}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = SabReader::read_with_consumed(c.bytes.bytes());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.expected);
    const auto m = SabReader::measure(c.bytes.bytes());
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error(), c.expected);
  }
}

// Every prefix of a valid blob either fails or, cut just behind a record, counts as wholly consumed;
// no prefix reads past its end.
TEST(SabReader, EveryTruncationStaysWithinTheInput) {
  std::size_t end = 0;
  const SabBuilder b = two_records(end);
  const std::vector<std::uint8_t>& all = b.bytes();
  for (std::size_t n = 0; n < end; ++n) {
    SCOPED_TRACE(n);
    // A buffer of its own, not a view into the whole blob, so a read past the cut cannot land on
    // the valid bytes that followed it.
    const std::vector<std::uint8_t> cut(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    const auto r = SabReader::measure(cut);
    if (r) {
      EXPECT_EQ(*r, n);
    }
  }
  // A header record count far above the records is not trusted for anything.
  SabBuilder big;
  // Reserving room from these counts would ask for about four billion records, though the blob
  // holds none.
  big.raw("ACIS BinaryFile").u32(700).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0);
  big.text("p").text("v").text("d").number(1).number(2).terminator();
  const auto r = SabReader::read_with_consumed(big.bytes());
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->document.records.empty());
  EXPECT_EQ(r->consumed, big.size());
}

}  // namespace
}  // namespace drevanto::entities::acis

namespace drevanto::entities::acis::DREVANTO_TEST_FILE_ID {
namespace {

// Every single-byte change of a valid blob: both entry points agree and stay within the input.
TEST(SabReader, MutatedBlobsAgreeAndStayWithinTheInput) {
  std::size_t end = 0;
  // The trailing bytes are included, so the loop also alters data behind the terminator.
  const std::vector<std::uint8_t> valid = two_records(end).bytes();
  for (std::size_t i = 0; i < valid.size(); ++i) {
    // The first four values can pass for tags or short lengths; 0x80 and 0xFF make unknown tags,
    // long lengths or broken UTF-8.
    for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{6}, std::uint8_t{13}, std::uint8_t{17},
                                     std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
      std::vector<std::uint8_t> bytes = valid;
      bytes[i] = value;
      const auto full = SabReader::read_with_consumed(bytes);
      const auto measured = SabReader::measure(bytes);
      // Has to stop the test on a mismatch, because the branches below read the value or the error
      // of both results.
      ASSERT_EQ(full.has_value(), measured.has_value()) << i;
      if (full) {
        EXPECT_LE(full->consumed, bytes.size());
        EXPECT_EQ(full->consumed, *measured);
      } else {
        EXPECT_EQ(full.error(), measured.error());
        // The position may equal the size, when the input ends just where something was due.
        EXPECT_LE(full.error().position, bytes.size());
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::entities::acis
