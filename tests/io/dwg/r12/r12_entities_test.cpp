/*
 * Checks how release-12 entity records turn into DXF-style code and value pairs, and with which
 * message a bad record or region is refused. Most tests build a record by hand, let drawing()
 * place it among known tables, and run decode_drawing over the finished bytes. Extended data and
 * region bounds are tested by calling read_xdata and read_entities directly, without a drawing
 * around them. The expected names depend on the table order set up in drawing(), because records
 * refer to layers, linetypes and styles by index.
 */
#include <gtest/gtest.h>

#include "io/dwg/r12/r12_decoder.hpp"
#include "r12_builder.hpp"

namespace drevanto::io::dwg::r12::DREVANTO_TEST_FILE_ID {
namespace {

using testing::r12::Bytes;
using testing::r12::DrawingBuilder;
using testing::r12::entity_record;
using testing::r12::Fields;
using testing::r12::layer_record;
using testing::r12::linetype_record;
using testing::r12::table_record;

// A drawing with two layers, four linetypes and two text styles around the given entities.
DrawingBuilder drawing(std::vector<Bytes> entities) {
  // The order of the records fixes the indexes the tests use: layer 1 is WALLS, linetype 3 is
  // CENTER and style 1 is ROMANS.
  DrawingBuilder b;
  b.entities = std::move(entities);
  b.tables[1] = {layer_record("0", 7), layer_record("WALLS", 1)};
  for (const char* lt : {"CONTINUOUS", "DASHED", "HIDDEN", "CENTER"}) b.tables[3].push_back(linetype_record(lt));
  for (const char* st : {"STANDARD", "ROMANS"}) {
    Fields f;
    // These fields take 161 bytes; with 35 for flags, name and the unused i16, and 2 for the CRC,
    // they fill the 198-byte record exactly.
    f.f64(0).f64(1).f64(0).u8(0).f64(0.2).fixed_text("txt", 64).fixed_text("", 64);
    b.tables[2].push_back(table_record(198, 0, st, f.b));
  }
  return b;
}

Result<R12Drawing> decode(const DrawingBuilder& b) { return decode_drawing(b.build()); }

// The pairs of the only entity of a drawing.
std::vector<R12Pair> only_entity(const Bytes& record) {
  // The function returns a value, so the fatal ASSERT macros can't be used. A failure is recorded
  // and an empty list returned, which then fails the caller's comparison as well.
  const auto d = decode(drawing({record}));
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message());
  if (!d || d->entities.size() != 1) return {};
  return d->entities[0].pairs;
}

// Gives a braced list its vector type. The call's parentheses also shield the commas inside, which
// would otherwise split the arguments of EXPECT_EQ.
std::vector<R12Pair> P(std::initializer_list<R12Pair> p) { return p; }

// Layer index and option word, the head of every record body.
Fields head(std::int16_t layer, std::uint16_t options) { return std::move(Fields().i16(layer).u16(options)); }

// Flag bits announce common fields that sit between the head and the body. The record with flags
// 0xEF shows their order: extra byte, colour 5, linetype 0x7FFE, elevation 2.5, thickness 0.25,
// then a length byte 2 and the handle bytes 01 2A. Flag 0x80 has no bytes of its own and gives 66
// = 1.
TEST(R12Entities, BodiesBecomeTheirPairs) {
  struct Case {
    const char* name;
    Bytes record;
    // Both order and text must match. Angles are stored in radians and written in degrees without
    // rounding: 0.5235987755982988 becomes 29.999999999999996, not 30.
    std::vector<R12Pair> pairs;
  };
  // A bit may mean different things by entity type. Flag 0x04 drops the z values of a LINE but
  // adds an elevation to a CIRCLE; option 0x0100 is code 73 in a TEXT and the normal in an ATTRIB.
  // JUMP has no head at all, so its four bytes give 90 = 4660 and no layer pair. Extended data
  // lies ahead of the body in the record, yet its pairs come last; its count of 10 is the sum of
  // items of 3, 2, 2 and 3 bytes.
  const Case cases[] = {
      {"flat LINE reads two coordinates and writes z 0",
       entity_record(1, 0x04, head(1, 0).f64(1).f64(2).f64(3).f64(4).b),
       P({{8, "WALLS"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"}})},
      {"CIRCLE takes the elevation as the z of its centre",
       entity_record(3, 0x04, head(0, 0).f64(5).f64(1).f64(2).f64(0.5).b),
       P({{8, "0"}, {10, "1"}, {20, "2"}, {30, "5"}, {40, "0.5"}})},
      {"ARC angles in degrees", entity_record(8, 0, head(0, 0).f64(0).f64(0).f64(1).f64(1.5707963267948966).f64(0).b),
       P({{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {50, "90"}, {51, "0"}})},
      {"SHAPE keeps number and style", entity_record(4, 0, head(0, 0x0002).f64(1).f64(2).f64(1).u8(3).u8(1).b),
       P({{8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "1"}, {70, "3"}, {2, "3"}, {7, "ROMANS"}})},
      {"ATTRIB option bit 1 is its rotation",
       entity_record(16, 0, head(0, 0x0002).f64(0).f64(0).f64(1).text("V").text("TAG").u8(0).f64(0.5235987755982988).b),
       P({{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "V"}, {2, "TAG"}, {70, "0"}, {50, "29.999999999999996"}})},
      {"ATTRIB option bit 0 reads nothing",
       entity_record(16, 0, head(0, 0x0001).f64(0).f64(0).f64(1).text("V").text("TAG").u8(0).b),
       P({{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "V"}, {2, "TAG"}, {70, "0"}})},
      {"ATTRIB keeps its normal",
       entity_record(16, 0, head(0, 0x0100).f64(0).f64(0).f64(1).text("V").text("T").u8(0).f64(0).f64(-1).f64(0).b),
       P({{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "V"}, {2, "T"}, {70, "0"}, {210, "0"}, {220, "-1"}, {230, "0"}})},
      {"TEXT option bit 8 is code 73, trailing NULs dropped",
       entity_record(7, 0, head(0, 0x0100).f64(0).f64(0).f64(1).text(std::string_view("A\0\0", 3)).u8(2).b),
       P({{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "A"}, {73, "2"}})},
      {"ATTDEF option bit 9 is code 74",
       entity_record(15, 0, head(0, 0x0200).f64(0).f64(0).f64(1).text("D").text("P").text("T").u8(1).u8(3).b),
       P({{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "D"}, {3, "P"}, {2, "T"}, {70, "1"}, {74, "3"}})},
      {"VERTEX option bit 14 reads no coordinates", entity_record(20, 0, head(0, 0x4001).f64(0.5).b),
       P({{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "0.5"}})},
      {"VIEWPORT ends with 68 = 1", entity_record(24, 0, head(0, 0).f64(1).f64(2).f64(3).f64(4).f64(5).i16(2).b),
       P({{8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {40, "4"}, {41, "5"}, {69, "2"}, {68, "1"}})},
      {"JUMP is one pair", entity_record(18, 0, Fields().i32(0x1234).b), P({{90, "4660"}})},
      {"common fields in order",
       entity_record(19, 0xEF,
                     head(0, 0x0001).u8(0x01).u8(5).i16(0x7FFE).f64(2.5).f64(0.25).u8(2).u8(0x01).u8(0x2A).u8(1).b),
       P({{8, "0"}, {67, "1"}, {62, "5"}, {6, "BYBLOCK"}, {39, "0.25"}, {5, "12A"}, {66, "1"}, {10, "0"}, {20, "0"},
          {30, "2.5"}, {70, "1"}})},
      {"linetype index resolves in file order", entity_record(1, 0x06, head(0, 0).i16(3).f64(0).f64(0).f64(0).f64(0).b),
       P({{8, "0"}, {6, "CENTER"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "0"}, {31, "0"}})},
      {"extended data closes the record",
       entity_record(2, 0x44, head(0, 0).u8(0x02).u16(10).raw(Fields().u8(1).i16(0).u8(2).u8(0).u8(2).u8(1).u8(70).i16(-4).b).f64(1).f64(2).b),
       P({{8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {1001, "ACAD"}, {1002, "{"}, {1002, "}"}, {1070, "-4"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(only_entity(c.record), c.pairs);
  }
}

TEST(R12Entities, ExtendedDataItems) {
  const EntityRecord empty;
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<R12Pair> pairs;
    // nullptr means the bytes must be read without error.
    const char* error;
  };
  // An item starts with its code byte. Strings and binary chunks have a one-byte length, unlike
  // entity texts with their u16. A handle is 8 bytes, high byte first, and loses its leading
  // zeros, so 01 2A gives 12A; the 16- and 32-bit numbers are low byte first.
  const Case cases[] = {
      {"braces", {2, 0, 2, 1}, P({{1002, "{"}, {1002, "}"}}), nullptr},
      {"binary", {4, 3, 0x0A, 0xFF, 0x00}, P({{1004, "0AFF00"}}), nullptr},
      {"empty binary", {4, 0}, P({{1004, ""}}), nullptr},
      {"handle", {5, 0, 0, 0, 0, 0, 0, 0x01, 0x2A}, P({{1005, "12A"}}), nullptr},
      {"string", {0, 2, 'h', 'i'}, P({{1000, "hi"}}), nullptr},
      {"layer", {3, 1, 0}, P({{1003, "WALLS"}}), nullptr},
      {"long", {71, 0xFF, 0xFF, 0xFF, 0xFF}, P({{1071, "-1"}}), nullptr},
      {"unknown item", {6}, {}, "Unknown R12 XDATA item 6"},
      {"truncated real", {40, 0, 0}, {}, "Truncated R12 entity"},
      {"truncated string", {0, 9, 'a'}, {}, "Truncated R12 entity"},
      {"bad application", {1, 5, 0}, {}, "Invalid R12 table index 5"},
  };
  // With no drawing to supply tables, the names are given here: layer 1 is WALLS, and application
  // index 5 is past a list of one.
  R12TableNames names;
  names.layers = {"0", "WALLS"};
  names.applications = {"ACAD"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record per case, because read_xdata puts its pairs into the record it is given.
    EntityRecord rec;
    const auto r = read_xdata(c.bytes, rec, names, TextEncoding(io::dxf::LegacyEncoding::windows_1252()));
    if (c.error) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().text(), c.error);
    } else {
      ASSERT_TRUE(r.has_value()) << r.error().message();
      EXPECT_EQ(rec.pairs, c.pairs);
    }
  }
}

TEST(R12Entities, DamagedRecordsFailWithTheirMessage) {
  auto bad_crc = entity_record(1, 0, head(0, 0).f64(0).f64(0).f64(0).f64(0).f64(0).f64(0).b);
  // Byte 8 is the first byte of the first coordinate, after 4 bytes of record header and 4 of
  // head. It is flipped after the record was sealed, so the stored CRC no longer fits.
  bad_crc[8] ^= 1;
  auto erased_bad_crc = bad_crc;
  // Bit 0x80 of the type marks an erased record. The CRC is checked even so, because the length in
  // a damaged record can't be relied on to find the next one.
  erased_bad_crc[0] |= 0x80;
  // Type, flags, length and CRC alone take 6 bytes, so a length of 5 can't hold a record.
  Bytes short_length = {1, 0, 5, 0, 0, 0};
  struct Case {
    const char* name;
    Bytes record;
    const char* message;
  };
  // Apart from the first three, these records are sealed by entity_record with a right length and
  // CRC, so the failure comes from the content. Layer index 2 is the first one past the two layers
  // of drawing().
  const Case cases[] = {
      {"CRC", bad_crc, "R12 entity CRC mismatch at section offset 0"},
      {"erased record with a bad CRC", erased_bad_crc, "R12 entity CRC mismatch at section offset 0"},
      {"length 5", short_length, "Invalid R12 entity length"},
      {"unknown type", entity_record(25, 0, head(0, 0).b), "Unknown R12 entity type 25"},
      {"body cut short", entity_record(3, 0, head(0, 0).f64(1).b), "Truncated R12 entity"},
      {"handle of 9 bytes", entity_record(2, 0x20, head(0, 0).u8(9).b), "R12 handle exceeds 8 bytes"},
      {"layer index out of range", entity_record(2, 0, head(2, 0).f64(0).f64(0).f64(0).b), "Invalid R12 table index 2"},
      {"block index out of range", entity_record(14, 0, head(0, 0).i16(-1).f64(0).f64(0).b), "Invalid R12 table index -1"},
      {"LOAD text cut short", entity_record(10, 0, head(0, 0).u16(4).b), "Truncated R12 entity"},
      {"xdata count past the record", entity_record(2, 0x40, head(0, 0).u8(0x02).u16(0xFFFF).b), "Truncated R12 entity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = decode(drawing({c.record}));
    // One bad record makes the whole drawing fail; no partial list is handed back.
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().kind(), DxfError::Kind::InvalidFormat);
    EXPECT_EQ(d.error().text(), c.message);
  }
}

TEST(R12Entities, ErasedRecordsAreSkipped) {
  // The type is LINE (1) with the erased bit 0x80, set before sealing, so the CRC holds and the
  // record is passed over without an error.
  auto erased = entity_record(0x81, 0, head(0, 0).f64(0).f64(0).f64(0).f64(0).f64(0).f64(0).b);
  const auto point = entity_record(2, 0, head(0, 0).f64(1).f64(2).f64(3).b);
  const auto d = decode(drawing({erased, point}));
  ASSERT_TRUE(d.has_value()) << d.error().message();
  ASSERT_EQ(d->entities.size(), 1u);
  EXPECT_EQ(d->entities[0].type, "POINT");
}

TEST(R12Entities, RegionFrames) {
  // The buffer is all zeros, so no sentinel can match in it, and the other cases have to be
  // settled by the bounds alone.
  const Bytes file(0x400, 0);
  const R12TableNames names = ensure_default_records({});
  const TextEncoding enc;
  struct Case {
    const char* name;
    // Start of the content, its size, the bytes needed ahead of it, and the opening sentinel.
    RegionFrame frame;
    const char* message;  // nullptr: an empty list
  };
  // Size 0 returns before the bounds are looked at, or start 0 would fail for lack of room. A
  // start must be at least the prelude: 15 is one short of 16, and 17 of 18. The closing sentinel
  // counts too: 0x300 + 0xF1 + 16 is 0x401, one byte past the file. In 32 bits 0x300 + 0xFFFFFFF0
  // would wrap to 0x2F0 and seem to fit, so the sum needs a wider type. The length 48 is 16 + 16 +
  // 16.
  const Case cases[] = {
      {"size 0 is never tested", {0, 0, 18, {}}, nullptr},
      {"block region at 15", {15, 4, 16, {}}, "AC1009 section starts before file"},
      {"entity region at 17", {17, 4, 18, {}}, "AC1009 section starts before file"},
      {"past the file", {0x300, 0xF1, 16, {}}, "AC1009 section exceeds file bounds"},
      {"size near 2^32", {0x300, 0xFFFFFFF0, 16, {}}, "AC1009 section exceeds file bounds"},
      {"sentinels", {0x100, 0x10, 16, testing::r12::kBlockSentinel},
       "Invalid AC1009 section sentinels at field_start=0x100, content_size=0x10, prelude=16, section_len=48"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = read_entities(file, c.frame, names, enc);
    if (!c.message) {
      ASSERT_TRUE(r.has_value());
      EXPECT_TRUE(r->empty());
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().text(), c.message);
    }
  }
}

TEST(R12Entities, BlocksKeepTheirTableFlagsNamesAndHandles) {
  // The INSERT names its block by table index 1, so it must pick up the name that block ends up
  // with.
  auto b = drawing({entity_record(14, 0, head(0, 0).i16(1).f64(0).f64(0).b)});
  // BLOCK "A" (has attributes, external reference flags) at block-region offset 0, then an
  // anonymous "*U" block after the first one's BLOCK and ENDBLK records.
  const auto block_a = entity_record(12, 0x20, head(0, 0x0004).u8(1).u8(0x21).f64(0).f64(0).text("A").b);
  const auto endblk = entity_record(13, 0x20, head(0, 0).u8(1).u8(0x22).b);
  const auto block_u = entity_record(12, 0, head(0, 0x0004).f64(0).f64(0).text("*U").b);
  // The first block's two records take 31 and 12 bytes, so the second BLOCK starts at 43. The
  // table record must hold exactly this offset for its flags and name to reach the right block, so
  // the order in b.blocks can't change on its own.
  const auto offset_u = static_cast<std::uint32_t>(block_a.size() + endblk.size());
  b.blocks = {block_a, endblk, block_u, entity_record(13, 0, head(0, 0).b)};
  b.tables[0] = {table_record(45, 0x46, "A", Fields().u32(0x40000000).b),
                 table_record(45, 0x41, "*U", Fields().u32(0x40000000 | offset_u).b)};
  const auto d = decode(b);
  ASSERT_TRUE(d.has_value()) << d.error().message();
  ASSERT_EQ(d->blocks.size(), 4u);
  // The 70 comes from the block table's flags, 0x46, and not from the BLOCK record. The handle 21
  // is the single byte 0x21 that flag 0x20 announces.
  EXPECT_EQ(d->blocks[0].pairs, P({{8, "0"}, {5, "21"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "A"}, {70, "70"}}));
  EXPECT_EQ(d->blocks[1].pairs, P({{8, "0"}, {5, "22"}}));
  // The stored name "*U" is just a prefix for anonymous blocks, so a number is added to tell them
  // apart.
  EXPECT_EQ(*d->blocks[2].find(2), "*U1");
  EXPECT_EQ(*d->blocks[2].find(70), "65");
  EXPECT_EQ(*d->entities[0].find(2), "*U1") << "references follow the unique name";
}

}  // namespace
}  // namespace drevanto::io::dwg::r12
