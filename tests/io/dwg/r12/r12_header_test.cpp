/*
 * Checks read_header against small drawings made by DrawingBuilder, and format_real against fixed
 * texts. A test either changes the built bytes, calling rewrite_header_crc when the check it aims
 * at lies behind the CRC, or sets edit_header and variable_count before build(), which then yields
 * a CRC the reader accepts. Offsets are positions from the start of the file.
 */
#include <gtest/gtest.h>

#include "io/dwg/r12/r12_header.hpp"
#include "io/dwg/r12/r12_records.hpp"
#include "r12_builder.hpp"

namespace drevanto::io::dwg::r12::DREVANTO_TEST_FILE_ID {
namespace {

using testing::r12::Bytes;
using testing::r12::DrawingBuilder;
using testing::r12::put16;
using testing::r12::put32;

// Each case damages one valid drawing and compares the whole error text, so another check firing
// first fails the case too. The bad signature keeps a stale CRC, which shows that the signature is
// tested before the CRC.
TEST(R12Header, RejectsMalformedHeadersWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<void(DrawingBuilder&, Bytes&)> damage;  // applied after the build
    const char* message;
  };
  // The header ends at 1741 here: the CRC at 1723, its two bytes, then 16 bytes of sentinel. So
  // 1740 is one byte short, and the sentinel damage at 1723 + 2 + 5 lies behind the CRC and needs
  // no rewrite.
  const Case cases[] = {
      {"one byte short", [](DrawingBuilder&, Bytes& f) { f.resize(1740); }, "Invalid AC1009 header"},
      {"bad signature", [](DrawingBuilder&, Bytes& f) { f[5] = '8'; }, "Invalid AC1009 header"},
      {"variable count 206",
       [](DrawingBuilder& b, Bytes& f) {
         put16(f, 0x11, 206);
         b.rewrite_header_crc(f);
       },
       "Unsupported AC1009 header variable count: 206"},
      {"header CRC", [](DrawingBuilder&, Bytes& f) { f[0x100] ^= 1; }, "AC1009 header CRC mismatch"},
      {"sentinel", [](DrawingBuilder&, Bytes& f) { f[1723 + 2 + 5] ^= 0xFF; }, "Missing AC1009 entity sentinel"},
      {"entity end before start",
       [](DrawingBuilder& b, Bytes& f) {
         put32(f, 0x18, 1700);
         b.rewrite_header_crc(f);
       },
       "Invalid AC1009 entity bounds"},
      {"entity end past the file",
       [](DrawingBuilder& b, Bytes& f) {
         put32(f, 0x18, 0xFFFFFFFF);
         b.rewrite_header_crc(f);
       },
       "Invalid AC1009 entity bounds"},
      {"records of size 0",
       [](DrawingBuilder& b, Bytes& f) {
         // A size of 0 adds nothing to start + size x count, yet it is refused as long as the
         // count is not 0.
         put16(f, 0x36, 0);
         put16(f, 0x36 + 2, 3);
         b.rewrite_header_crc(f);
       },
       "AC1009 table exceeds file bounds"},
      // start + size x count would wrap in 32 bits.
      {"table past the file",
       [](DrawingBuilder& b, Bytes& f) {
         put16(f, 0x36, 0xFFFF);
         put16(f, 0x36 + 2, 0xFFFF);
         put32(f, 0x36 + 6, 0xFFFFFFF0);
         b.rewrite_header_crc(f);
       },
       "AC1009 table exceeds file bounds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder b;
    auto f = b.build();
    c.damage(b, f);
    const auto h = read_header(f);
    ASSERT_FALSE(h.has_value());
    EXPECT_EQ(h.error().kind(), DxfError::Kind::InvalidFormat);
    EXPECT_EQ(h.error().text(), c.message);
  }
}

TEST(R12Header, AcceptsTheVariantsItMust) {
  DrawingBuilder b;
  auto f = b.build();
  f[1] = 'D';
  b.rewrite_header_crc(f);
  EXPECT_TRUE(read_header(f).has_value()) << "a D as second letter is accepted";

  // A descriptor without records passes whatever its size and start.
  DrawingBuilder b2;
  b2.edit_header = [](Bytes& h) {
    put16(h, 0x36, 0);
    put32(h, 0x36 + 6, 0xFFFFFFFF);
  };
  EXPECT_TRUE(read_header(b2.build()).has_value());
}

TEST(R12Header, DecodesVariablesAtTheirOffsets) {
  DrawingBuilder b;
  // $VISRETAIN sits at 0x6BB, which is 1723, where the CRC stands in the shorter header. With 205
  // variables the CRC moves to 1725, so the header ends at 1725 + 2 + 16 = 1743.
  b.variable_count = 205;
  b.edit_header = [](Bytes& h) {
    // The seed is eight bytes with the highest first, unlike the put16 and put32 fields: 0x01,
    // 0x2A reads as 0x12A.
    const Bytes seed = {0, 0, 0, 0, 0, 0, 0x01, 0x2A};
    std::copy(seed.begin(), seed.end(), h.begin() + 0x4EE);
    put16(h, 0x31B, static_cast<std::uint16_t>(-3));  // $CECOLOR
    put16(h, 0x531, 300);                             // $DIMCLRD
    put32(h, 0x31F, 2);                               // $TDCREATE day
    put32(h, 0x31F + 4, 43200000);                    // and milliseconds
    std::fill(h.begin() + 0x194, h.begin() + 0x194 + 15, 'M');  // $MENU without NUL
    put16(h, 0x3F9, 45);                              // code page out of range
    put16(h, 0x6BB, 0);                               // $VISRETAIN off
    h[0x0B] = 0x42;
  };
  const auto h = read_header(b.build());
  ASSERT_TRUE(h.has_value()) << h.error().message();
  EXPECT_EQ(h->variables.handseed, 0x12Au);
  EXPECT_EQ(h->variables.cecolor, Color::index(3));
  // 300 is no colour index and falls back to 7, while the negative $CECOLOR above only loses its
  // sign.
  EXPECT_EQ(h->variables.dimclrd, Color::index(7));
  // 43200000 ms is half of the 86400000 in a day, so day 2 becomes 2.5.
  EXPECT_DOUBLE_EQ(h->variables.tdcreate, 2.5);
  EXPECT_EQ(h->variables.menu, std::string(15, 'M'));
  EXPECT_EQ(h->variables.dwgcodepage, "ANSI_1252");
  EXPECT_FALSE(h->variables.visretain);
  EXPECT_EQ(h->format_byte, 0x42);
  EXPECT_EQ(h->header_end, 1743u);
}

// Indexes 0 and 30 share a name. An index past the list, such as 45 in the test above, gives
// ANSI_1252 as well.
TEST(R12Header, NamesCodePagesByTheirIndex) {
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0, "ANSI_1252"}, {1, "ASCII"}, {11, "DOS437"}, {29, "ANSI_1251"}, {30, "ANSI_1252"}, {44, "ANSI_1258"}};
  for (const auto& [index, name] : cases) {
    SCOPED_TRACE(name);
    DrawingBuilder b;
    b.edit_header = [index](Bytes& h) { put16(h, 0x3F9, index); };
    const auto h = read_header(b.build());
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->variables.dwgcodepage, name);
  }
}

// No exponent may appear, however small or large the value, and negative zero keeps its sign.
// Non-finite values are formatted rather than refused here; the table reader rejects them itself.
TEST(R12Records, RealsAreWrittenShortestAndPositional) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},       {0.5, "0.5"},  {100.0, "100"}, {1.5e-7, "0.00000015"}, {1e21, "1000000000000000000000"},
      {-0.0, "-0"},     {-2.25, "-2.25"}, {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"}};
  for (const auto& [v, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(format_real(v), text);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::r12
