/*
 * Checks how table records become DXF pairs, which damage is refused, and how empty name lists are
 * filled. Most tests build records with table_record, pass them through read_one to
 * read_table_records, and pick out the values of one group code with values_of. The bounds check
 * and the default names are called directly, since read_one goes around both. Errors are compared
 * by their full text.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "io/dwg/r12/r12_tables.hpp"
#include "r12_builder.hpp"

namespace drevanto::io::dwg::r12::DREVANTO_TEST_FILE_ID {
namespace {

using testing::r12::Bytes;
using testing::r12::Fields;
using testing::r12::table_record;

// The records of one table, count and size taken from the records themselves.
Result<std::vector<EntityRecord>> read_one(TableId t, const std::vector<Bytes>& records,
                                           const std::vector<std::string>& linetypes = {"CONTINUOUS", "DASHED",
                                                                                        "HIDDEN", "CENTER"}) {
  // The data holds the records alone and starts at the first one, so the start of 0x800 below is
  // not an offset into it.
  Bytes data;
  for (const auto& r : records) data.insert(data.end(), r.begin(), r.end());
  R12TableDescriptor d;
  d.count = static_cast<std::uint16_t>(records.size());
  // The first record's size stands for the whole table, so records passed together must be equally
  // long.
  d.record_size = records.empty() ? 0 : static_cast<std::uint16_t>(records[0].size());
  d.start = 0x800;
  return read_table_records(t, data, d, linetypes, TextEncoding(io::dxf::LegacyEncoding::windows_1252()));
}

// Values keep the order of the pairs, and a code that is absent gives an empty list, so one
// comparison covers number, order and content.
std::vector<std::string> values_of(const EntityRecord& r, std::int32_t code) {
  std::vector<std::string> out;
  for (const auto& p : r.pairs)
    if (p.code == code) out.push_back(p.value);
  return out;
}

Bytes layer(std::int16_t colour, std::int16_t linetype) {
  return table_record(41, 0, "WALLS", Fields().i16(colour).i16(linetype).b);
}

TEST(R12Tables, LayerLinetypesAndColours) {
  struct Case {
    std::int16_t colour, linetype;
    const char* colour_text;
    const char* linetype_name;
  };
  // The low 15 bits decide the two special linetypes: -1 and 0x7FFF both mean BYLAYER, -2 and
  // 0x7FFE both mean BYBLOCK. Other values index the linetype names from 0, so 3 is CENTER.
  // Colours pass through unchanged, even -7 and 256.
  const Case cases[] = {{-7, -1, "-7", "BYLAYER"},       {3, 0x7FFF, "3", "BYLAYER"},
                        {256, 0x7FFE, "256", "BYBLOCK"}, {1, -2, "1", "BYBLOCK"},
                        {7, 3, "7", "CENTER"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linetype);
    const auto r = read_one(TableId::Layer, {layer(c.colour, c.linetype)});
    ASSERT_TRUE(r.has_value()) << r.error().message();
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].type, "LAYER");
    EXPECT_EQ((*r)[0].pairs[0], (R12Pair{2, "WALLS"}));
    EXPECT_EQ(values_of((*r)[0], 62), std::vector<std::string>{c.colour_text});
    EXPECT_EQ(values_of((*r)[0], 6), std::vector<std::string>{c.linetype_name});
  }
  // The default list has four names, so 4 is the first index past its end and fails the table
  // instead of falling back to a name.
  const auto bad = read_one(TableId::Layer, {layer(7, 4)});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(), "Invalid AC1009 linetype index 4");
}

TEST(R12Tables, StyleFlagsAndObliqueAngle) {
  // The bits 1 and 4 change places on the way to code 70. 0x05 holds both and so stays 5, and 0x40
  // is not touched.
  const std::pair<std::uint8_t, const char*> flags[] = {{0x01, "4"}, {0x04, "1"}, {0x05, "5"}, {0x40, "64"}};
  for (const auto& [stored, text] : flags) {
    SCOPED_TRACE(text);
    const auto rec = table_record(
        198, stored, "ROMANS",
        Fields().f64(0).f64(1).f64(0.5).u8(0).f64(0.2).fixed_text("romans.shx", 64).fixed_text("", 64).b);
    const auto r = read_one(TableId::Style, {rec});
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(values_of((*r)[0], 70), std::vector<std::string>{text});
    // The stored angle is the third real, 0.5 in radians; 0.5 x 180 / pi gives these degrees.
    EXPECT_EQ(values_of((*r)[0], 50), std::vector<std::string>{"28.64788975654116"});
    EXPECT_EQ(values_of((*r)[0], 3), std::vector<std::string>{"romans.shx"});
  }
}

// Slot i of the twelve holds 0.25 x (i + 1), except that nan_slot, counted from 0, holds a NaN; -1
// leaves all of them finite.
Bytes ltype(std::uint8_t dashes, int nan_slot) {
  Fields f;
  f.fixed_text("__ __", 48).u8(65).u8(dashes).f64(1.5);
  for (int i = 0; i < 12; ++i) f.f64(i == nan_slot ? std::numeric_limits<double>::quiet_NaN() : 0.25 * (i + 1));
  return table_record(191, 0, "DASHED", f.b);
}

TEST(R12Tables, LinetypeDashesOnlyTheUsedSlotsCount) {
  // Slots past the dash count are unused: what they hold must not fail the drawing.
  const auto r = read_one(TableId::Ltype, {ltype(3, 10)});
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(values_of((*r)[0], 49), (std::vector<std::string>{"0.25", "0.5", "0.75"}));
  EXPECT_EQ(values_of((*r)[0], 73), std::vector<std::string>{"3"});

  // Slot 1 is among the three in use, so here the NaN does fail the table.
  const auto used_nan = read_one(TableId::Ltype, {ltype(3, 1)});
  ASSERT_FALSE(used_nan.has_value());
  EXPECT_EQ(used_nan.error().text(), "Non-finite AC1009 table number");
  // There are twelve slots, so a count of 13 would read past the dashes.
  const auto too_many = read_one(TableId::Ltype, {ltype(13, -1)});
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error().text(), "Invalid AC1009 linetype dash count");
}

TEST(R12Tables, VportSwapsTheOneAndTwoOfCode74) {
  Fields f;
  for (int i = 0; i < 18; ++i) f.f64(1.0);
  // The 2 among these words must come out as 1 in code 74, while the 100 reaches code 72
  // unchanged.
  f.i16(0).i16(100).i16(1).i16(2).i16(0).i16(0).i16(0).i16(0).f64(0);
  for (int i = 0; i < 6; ++i) f.f64(0);
  const auto r = read_one(TableId::Vport, {table_record(253, 0, "*ACTIVE", f.b)});
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(values_of((*r)[0], 74), std::vector<std::string>{"1"});
  EXPECT_EQ(values_of((*r)[0], 72), std::vector<std::string>{"100"});
}

TEST(R12Tables, BlockRecordsAndNames) {
  const auto r = read_one(TableId::Block, {table_record(45, 0x42, "BLOCK2", Fields().u32(0x40000066).b),
                                           table_record(45, 0x41, "*D", Fields().u32(0x400000CF).b),
                                           table_record(45, 0x40, std::string(32, 'N'), Fields().u32(0).b)});
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ((*r)[0].type, "BLOCK_RECORD");
  // 0x40000066 in decimal: the high bit 0x40000000 is kept, not masked off.
  EXPECT_EQ(values_of((*r)[0], 90), std::vector<std::string>{"1073741926"});
  // Anonymous names are stored without their number; two "*D" blocks must not share a name.
  EXPECT_EQ(values_of((*r)[1], 2), std::vector<std::string>{"*D1"});
  EXPECT_EQ(values_of((*r)[2], 2), std::vector<std::string>{std::string(32, 'N')}) << "no NUL: all 32 bytes";
}

TEST(R12Tables, RejectsDamagedTables) {
  auto bad_crc = layer(7, 0);
  // One bit changes and the record's own CRC stays as it was. The message counts records from 0,
  // so the damaged second record is reported as record 1.
  bad_crc[10] ^= 1;
  struct Case {
    const char* name;
    std::vector<Bytes> records;
    const char* message;
  };
  const Case cases[] = {
      {"record CRC", {layer(7, 0), bad_crc}, "AC1009 LAYER record 1 CRC mismatch"},
      {"record size", {table_record(40, 0, "X", {})}, "Unsupported AC1009 LAYER record size 40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = read_one(TableId::Layer, c.records);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), c.message);
  }
}

TEST(R12Tables, BoundsOfTheTableData) {
  const Bytes file(0x1000, 0);
  R12TableDescriptor none{41, 0, 3};
  EXPECT_TRUE(check_table_bounds(file, none).has_value()) << "no records: start not tested";
  // A descriptor lists size, count and start. The first would end at 15 + 82 = 97, well inside the
  // file, and fails on its start alone. The second starts inside the 4096 bytes but ends at 3840 +
  // 4100 = 7940. The third has an end that does not fit in 32 bits.
  const std::pair<R12TableDescriptor, const char*> cases[] = {
      {{41, 2, 15}, "AC1009 table begins before file"},
      {{41, 100, 0xF00}, "AC1009 table exceeds file bounds"},
      {{0xFFFF, 0xFFFF, 0xFFFFFFFF}, "AC1009 table exceeds file bounds"},
  };
  for (const auto& [d, message] : cases) {
    SCOPED_TRACE(message);
    const auto r = check_table_bounds(file, d);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), message);
  }
}

TEST(R12Tables, DefaultNamesFillOnlyEmptyLists) {
  // Only the layers are given. Each list is judged by itself, so WALLS stays without a default
  // layer beside it while the other lists get their one name.
  R12TableNames n;
  n.layers = {"WALLS"};
  const auto d = ensure_default_records(n);
  EXPECT_EQ(d.layers, std::vector<std::string>{"WALLS"});
  EXPECT_EQ(d.text_styles, std::vector<std::string>{"STANDARD"});
  EXPECT_EQ(d.linetypes, std::vector<std::string>{"CONTINUOUS"});
  EXPECT_EQ(d.blocks, std::vector<std::string>{"*MODEL_SPACE"});
  EXPECT_EQ(d.applications, std::vector<std::string>{"ACAD"});
}

}  // namespace
}  // namespace drevanto::io::dwg::r12
