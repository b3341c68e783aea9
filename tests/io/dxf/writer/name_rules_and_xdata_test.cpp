/*
 * Checks the DXF writer's helpers directly, without a document or fixture. The name and
 * line-weight tests call pure predicates and a string filter with values on both sides of each
 * boundary. The extended-data tests run write_xdata through a DxfTextWriter that appends to a
 * local string, then compare that string byte for byte, so group order, number padding and CRLF
 * line ends are all part of what is held fixed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

TEST(DxfWriterNameRules, UnrestorableAssocObjectNames) {
  EXPECT_TRUE(is_unrestorable_assoc_object("AcDbDynamicBlockPurgePreventer"));
  EXPECT_TRUE(is_unrestorable_assoc_object("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"));
  EXPECT_FALSE(is_unrestorable_assoc_object(""));
  // One letter short of the accepted name, so matching on a prefix would fail here.
  EXPECT_FALSE(is_unrestorable_assoc_object("AcDbDynamicBlockPurgePrevente"));
  EXPECT_FALSE(is_unrestorable_assoc_object("ACDBASSOCNETWORK"));
}

TEST(DxfWriterNameRules, SanitizedSymbolNames) {
  EXPECT_EQ(sanitize_symbol_name("AB|C:D"), "ABCD");
  EXPECT_EQ(sanitize_symbol_name("My App 1"), "My App 1");
  EXPECT_EQ(sanitize_symbol_name("\x01\x1F\"*,/:;<=>?\\`|\x7F"), "");
  // U+0085 is the byte pair C2 85 and U+00E9 is C3 A9, so the filter has to judge whole UTF-8
  // characters. Dropping bytes by value alone could leave a stray C2 behind.
  EXPECT_EQ(sanitize_symbol_name("x\xC2\x85y\xC3\xA9"), "xy\xC3\xA9");  // U+0085 dropped, U+00E9 kept
}

TEST(DxfWriterNameRules, LineWeights) {
  for (const std::int16_t v : {-1, -2, -3, 0, 5, 105, 211}) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(is_valid_line_weight(v));
  }
  // Each weight a DWG line-weight index stands for is valid.
  for (const std::int16_t v : {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140,
                               158, 200, 211}) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(is_valid_line_weight(v));
  }
  // 107 lies between the valid 106 and 120, so a plain range test up to 211 is not enough.
  for (const std::int16_t v : {-4, 107, 212, 1000}) {
    SCOPED_TRACE(v);
    EXPECT_FALSE(is_valid_line_weight(v));
  }
}

TEST(DxfWriterXData, EveryValueKind) {
  using xdata::XDataKind;
  using xdata::XDataValue;
  std::vector<xdata::ExtendedDataRecord> records(2);
  records[0].application_name = "APP";
  records[0].values = {XDataValue::string("s"),
                       XDataValue::control("{"),
                       XDataValue::layer_name("L"),
                       XDataValue::binary({0xAB, 0x01}),
                       XDataValue::handle(0x2F),
                       XDataValue::point({1, 2, 3}),
                       XDataValue::point({1, 2, 3}, XDataKind::WorldPosition),
                       XDataValue::point({1, 2, 3}, XDataKind::WorldDisplacement),
                       XDataValue::point({1, 2, 3}, XDataKind::WorldDirection),
                       XDataValue::real(0.5),
                       XDataValue::real(0.5, XDataKind::Distance),
                       XDataValue::real(0.5, XDataKind::ScaleFactor),
                       XDataValue::int16(-2),
                       XDataValue::int32(70000)};
  // A record with no values still writes its 1001 group, which is the last line expected below.
  records[1].application_name = "EMPTY";
  std::string out;
  DxfTextWriter w(out);
  ASSERT_TRUE(write_xdata(w, records));
  // Points spread over codes ten apart (1010, 1020, 1030), whole reals keep ".0", and both
  // integers are right-aligned in six columns: -2 gets four spaces, 70000 one.
  EXPECT_EQ(out,
            "1001\r\nAPP\r\n1000\r\ns\r\n1002\r\n{\r\n1003\r\nL\r\n1004\r\nAB01\r\n1005\r\n2F\r\n"
            "1010\r\n1.0\r\n1020\r\n2.0\r\n1030\r\n3.0\r\n"
            "1011\r\n1.0\r\n1021\r\n2.0\r\n1031\r\n3.0\r\n"
            "1012\r\n1.0\r\n1022\r\n2.0\r\n1032\r\n3.0\r\n"
            "1013\r\n1.0\r\n1023\r\n2.0\r\n1033\r\n3.0\r\n"
            "1040\r\n0.5\r\n1041\r\n0.5\r\n1042\r\n0.5\r\n"
            "1070\r\n    -2\r\n1071\r\n 70000\r\n"
            "1001\r\nEMPTY\r\n");
}

// 70 bytes become 140 hex digits under a single 1004 group; splitting them over several groups
// would fail.
TEST(DxfWriterXData, LongBinaryChunkStaysOnOneLine) {
  std::vector<std::uint8_t> bytes(70, 0x5A);
  std::vector<xdata::ExtendedDataRecord> records(1);
  records[0].application_name = "B";
  records[0].values = {xdata::XDataValue::binary(bytes)};
  std::string out;
  DxfTextWriter w(out);
  ASSERT_TRUE(write_xdata(w, records));
  EXPECT_EQ(out, "1001\r\nB\r\n1004\r\n" +
                     [] {
                       std::string s;
                       for (int i = 0; i < 70; ++i) s += "5A";
                       return s;
                     }() + "\r\n");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
