/*
 * Checks read_xrecord on data blocks assembled byte by byte. Block writes pairs of group code and
 * value in little-endian order, body wraps them in a record with a byte count and, for newer
 * releases, a cloning flag, and handles are added to the builder afterwards. The tests cover the
 * value kinds, text per release, where decoding stops, and how the handle stream overrides values
 * in the block. Stopping early is reported through complete, while a bad byte count is an error on
 * the reader, so the two are checked separately.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using objects::ReferenceKind;
using objects::XRecordValueKind;
using testing::BodyBuilder;

// A data block written pair by pair.
struct Block {
  std::vector<std::uint8_t> bytes;
  // Negative codes go out in two's complement: -5 becomes the bytes FB FF.
  Block& code(std::int16_t c) { return le(static_cast<std::uint16_t>(c), 2); }
  // Writes the lowest n bytes of v, low byte first, and drops the rest without notice. n must not
  // exceed 8, since a shift by 64 bits is undefined.
  Block& le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Block& real(double d) { return le(std::bit_cast<std::uint64_t>(d), 8); }
  // The length counts bytes and does not include the code-page byte after it. No terminator is
  // written.
  Block& legacy_text(const std::string& t, std::uint8_t code_page = 30) {
    le(t.size(), 2);
    bytes.push_back(code_page);
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  // The count is in 16-bit units, not bytes, and no code page follows. Taking raw units lets a
  // test write text that is not valid UTF-16.
  Block& wide_units(const std::vector<std::uint16_t>& units) {
    le(units.size(), 2);
    for (auto u : units) le(u, 2);
    return *this;
  }
};

// The xrecord body: byte count, block, cloning flag (R2000 on), handles.
BodyBuilder body(DxfVersion release, const Block& block, std::int16_t cloning = 1) {
  BodyBuilder b(release);
  b.bl(static_cast<std::int32_t>(block.bytes.size()));
  for (auto byte : block.bytes) b.rc(byte);
  // Older releases store no cloning flag; writing it there would add bits that the record does not
  // have.
  if (release >= DxfVersion::AC1015) b.bs(cloning);
  return b;
}

TEST(XRecordReader, DecodesEveryValueKindInOrder) {
  Block block;
  block.code(1).legacy_text("abc");
  block.code(10).real(1).real(2).real(3);
  block.code(20).real(4).real(5).real(6);  // a full point of its own, not a y coordinate
  block.code(40).real(2.5);
  // The bytes FE FF must be read as a signed 16-bit value, giving -2 and not 65534.
  block.code(70).le(0xFFFE, 2);
  block.code(90).le(0x12345678, 4);
  block.code(160).le(0x0102030405060708ULL, 8);
  block.code(280).le(7, 1);
  // A boolean is normalised: the stored 2 comes back as 1.
  block.code(290).le(2, 1);
  // A binary chunk is a length byte followed by that many bytes. The three go out low byte first,
  // so the chunk reads CC, BB, AA.
  block.code(310).le(3, 1).le(0xAABBCC, 3);
  block.code(1050).real(7).real(8).real(9);
  block.code(-5).le(0x99, 8);
  auto b = body(DxfVersion::AC1018, block, 3);
  auto reader = b.reader();
  const XRecordData x = read_xrecord(reader);
  ASSERT_TRUE(reader.check_error().has_value());
  EXPECT_TRUE(x.complete);
  EXPECT_EQ(x.data_size, block.bytes.size());
  EXPECT_EQ(x.raw_data, block.bytes);
  EXPECT_EQ(x.cloning_flag, 3);
  ASSERT_EQ(x.entries.size(), 12u);
  EXPECT_EQ(x.entries.capacity(), 12u);  // entries stay for the whole run: no growth slack
  EXPECT_EQ(x.entries[0].kind, XRecordValueKind::Text);
  EXPECT_EQ(x.entries[0].text, "abc");
  EXPECT_EQ(x.entries[1].kind, XRecordValueKind::Point);
  EXPECT_EQ(x.entries[1].point, (Vector3{1, 2, 3}));
  EXPECT_EQ(x.entries[2].code, 20);
  EXPECT_EQ(x.entries[2].point, (Vector3{4, 5, 6}));
  EXPECT_EQ(x.entries[3].real, 2.5);
  EXPECT_EQ(x.entries[4].kind, XRecordValueKind::Int16);
  EXPECT_EQ(x.entries[4].integer, -2);
  EXPECT_EQ(x.entries[5].integer, 0x12345678);
  EXPECT_EQ(x.entries[6].kind, XRecordValueKind::Int64);
  EXPECT_EQ(x.entries[6].integer, 0x0102030405060708LL);
  EXPECT_EQ(x.entries[7].kind, XRecordValueKind::Byte);
  EXPECT_EQ(x.entries[7].integer, 7);
  EXPECT_EQ(x.entries[8].kind, XRecordValueKind::Bool);
  EXPECT_EQ(x.entries[8].integer, 1);
  EXPECT_EQ(x.entries[9].bytes(), (std::vector<std::uint8_t>{0xCC, 0xBB, 0xAA}));
  EXPECT_EQ(x.entries[10].point, (Vector3{7, 8, 9}));
  EXPECT_EQ(x.entries[11].kind, XRecordValueKind::Handle);
  EXPECT_EQ(x.entries[11].code, -5);
  EXPECT_EQ(x.entries[11].handle, 0x99u);
  EXPECT_TRUE(x.references.empty());
}

TEST(XRecordReader, TextLayoutFollowsTheRelease) {
  {
    SCOPED_TRACE("R2007: UTF-16 units, a lone high surrogate is U+FFFD");
    Block block;
    block.code(1).wide_units({'a', 'b'});
    block.code(2).wide_units({0xD800});
    auto b = body(DxfVersion::AC1021, block);
    auto reader = b.reader();
    const XRecordData x = read_xrecord(reader);
    ASSERT_EQ(x.entries.size(), 2u);
    EXPECT_EQ(x.entries[0].text, "ab");
    EXPECT_EQ(x.entries[1].text, "\xEF\xBF\xBD");
    EXPECT_TRUE(x.complete);
  }
  {
    SCOPED_TRACE("R14: the string's own code page decides; no cloning value");
    Block block;
    block.code(1).legacy_text("\xE9", 30);  // windows-1252 e-acute
    block.code(3).legacy_text("x\\U+00E9");
    auto b = body(DxfVersion::AC1014, block);
    // Placed where a later release would hold the flag; cloning_flag staying 0 shows that the
    // reader leaves it alone.
    b.bs(77);  // would be taken as a cloning flag from R2000 on
    auto reader = b.reader();
    const XRecordData x = read_xrecord(reader);
    ASSERT_EQ(x.entries.size(), 2u);
    EXPECT_EQ(x.entries[0].text, "\xC3\xA9");
    EXPECT_EQ(x.entries[1].text, "x\xC3\xA9");
    EXPECT_EQ(x.cloning_flag, 0);
  }
}

TEST(XRecordReader, StopsAtUnknownCodesAndShortValues) {
  struct Case {
    const char* name;
    Block block;
    std::size_t entries;
    bool complete;
  };
  std::vector<Case> cases;
  cases.push_back({"empty block is complete", Block{}, 0, true});
  {
    Block b;
    // A value carries no length of its own, so after a code of unknown kind the next pair cannot
    // be found. The real before 103 is kept and the one after it is lost.
    b.code(40).real(1).code(103).real(2);
    cases.push_back({"code 103 stops decoding", b, 1, false});
  }
  {
    Block b;
    b.code(1006).le(0, 2);
    cases.push_back({"code 1006 stops decoding", b, 0, false});
  }
  {
    Block b;
    b.code(40).real(1).code(70).le(2, 2).code(1).legacy_text("abc").code(103).real(2);
    cases.push_back({"three pairs before the stop are kept", b, 3, false});
  }
  {
    Block b;
    // A group code needs two bytes, so the single 9 cannot begin a pair.
    b.code(70).le(1, 2).le(9, 1);
    cases.push_back({"one stray trailing byte", b, 1, false});
  }
  {
    Block b;
    // A point takes 24 bytes and only 16 are there; no partly filled entry is kept.
    b.code(10).real(1).real(2);
    cases.push_back({"point cut short", b, 0, false});
  }
  {
    Block b;
    // The text claims 50 bytes and has one, so its length must be checked against the block before
    // it is used.
    b.code(1).le(50, 2).le(30, 1).le('a', 1);
    cases.push_back({"text longer than the block", b, 0, false});
  }
  {
    Block b;
    b.code(310).le(200, 1).le(1, 1);
    cases.push_back({"binary chunk longer than the block", b, 0, false});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = body(DxfVersion::AC1018, c.block);
    auto reader = b.reader();
    const XRecordData x = read_xrecord(reader);
    // Stopping early does not put the reader into an error state, because the byte count still
    // tells where the block ends.
    EXPECT_TRUE(reader.check_error().has_value());
    EXPECT_EQ(x.entries.size(), c.entries);
    EXPECT_EQ(x.entries.capacity(), c.entries);
    EXPECT_EQ(x.complete, c.complete);
    // The raw bytes are complete even when decoding stops, so the pairs that were not decoded are
    // still available.
    EXPECT_EQ(x.raw_data, c.block.bytes);
  }
}

TEST(XRecordReader, HandleStreamFillsObjectReferenceEntries) {
  Block block;
  block.code(330).le(0x1111, 8);
  block.code(340).le(0x2222, 8);
  block.code(360).le(0x3333, 8);
  auto b = body(DxfVersion::AC1018, block);
  // Handles fill the reference entries by position and not by matching kinds: 0xA1 replaces 0x1111
  // and 0xA2 replaces 0x2222, although the latter is a hard owner under code 340. The null handle
  // ends the list, so 0xA3 is not read.
  b.h(0xA1, 4).h(0xA2, 3);
  b.h(0, 0);  // the end of the list
  b.h(0xA3, 5);
  auto reader = b.reader();
  const XRecordData x = read_xrecord(reader);
  ASSERT_TRUE(reader.check_error().has_value());
  ASSERT_EQ(x.references.size(), 2u);
  EXPECT_EQ(x.references[0].handle, 0xA1u);
  EXPECT_EQ(x.references[0].kind, ReferenceKind::SoftPointer);
  EXPECT_EQ(x.references[1].kind, ReferenceKind::HardOwner);
  ASSERT_EQ(x.entries.size(), 3u);
  EXPECT_EQ(x.entries[0].handle, 0xA1u);
  EXPECT_EQ(x.entries[1].handle, 0xA2u);
  EXPECT_EQ(x.entries[2].handle, 0x3333u);  // the list ran out: the block's value stays
}

TEST(XRecordReader, NullFirstHandleGivesNoReferences) {
  // With no block and a null handle first, the list ends at once and 0x55 after it is not taken.
  auto b = body(DxfVersion::AC1015, Block{});
  b.h(0, 0).h(0x55, 5);
  auto reader = b.reader();
  EXPECT_TRUE(read_xrecord(reader).references.empty());
}

TEST(XRecordReader, ByteCountBeyondTheRecordReadsAnEmptyBlock) {
  BodyBuilder b(DxfVersion::AC1018);
  // The count claims a million bytes where two follow. The block is then treated as empty, and an
  // empty block counts as complete, so only check_error tells this case from a record that really
  // is empty.
  b.bl(1'000'000).rc(1).rc(0);
  auto reader = b.reader();
  const XRecordData x = read_xrecord(reader);
  EXPECT_EQ(x.data_size, 0u);
  EXPECT_TRUE(x.raw_data.empty());
  EXPECT_TRUE(x.entries.empty());
  EXPECT_TRUE(x.complete);
  const auto err = reader.check_error();
  ASSERT_FALSE(err.has_value());
  EXPECT_NE(err.error().message().find("Invalid DWG count 1000000: needs 8 main bits per item"),
            std::string::npos);
}

}  // namespace
}  // namespace drevanto::io::dwg
