/*
 * Checks how colours, line weights and transparencies are read from stored numbers and written
 * back. Tables of cases pair each number with the value it must give, and the two-way tests also
 * list the number written afterwards. That number may differ from the one read, since several
 * stored forms can mean the same value. The palette tests cover the search for the closest indexed
 * colour.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "types/color.hpp"
#include "types/line_weight.hpp"
#include "types/transparency.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

// 0, 256 and 257 have meanings of their own, and 1 to 255 are plain indices. A negative number
// counts by its size, capped at 255: -3 gives 3 and -256 gives 255. Anything above 257 falls back
// to 7. -32768 is the edge case, as its positive counterpart does not fit in 16 bits.
TEST(ColorTest, FromIndex) {
  struct Case {
    std::int16_t number;
    Color want;
  } cases[] = {
      {0, Color::by_block()},   {256, Color::by_layer()},  {257, Color::no_color()},   {1, Color::index(1)},
      {255, Color::index(255)}, {-3, Color::index(3)},     {-255, Color::index(255)},  {-256, Color::index(255)},
      {-32768, Color::index(255)}, {300, Color::index(7)}, {258, Color::index(7)},     {32767, Color::index(7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(Color::from_index(c.number), c.want);
  }
}

// Closeness is the sum of the squared channel differences: (50, 52, 51) lies 1 + 1 + 0 = 2 from
// entry 250. Entry 0 is black too but takes no part in the search, otherwise black would give 0
// and not 18.
TEST(ColorTest, ColourNumberAndNearestPaletteIndex) {
  struct Case {
    const char* name;
    Color color;
    std::int16_t want;
  } cases[] = {
      {"by layer", Color::by_layer(), 256},
      {"no colour", Color::no_color(), 257},
      {"by block", Color::by_block(), 0},
      {"index", Color::index(42), 42},
      // Stops at the first exact match: 1, not 10.
      {"red", Color::true_color(255, 0, 0), 1},
      {"white", Color::true_color(255, 255, 255), 7},
      // 18, 98 and 178 share the least distance 1444; the lowest wins.
      {"black", Color::true_color(0, 0, 0), 18},
      {"light grey", Color::true_color(200, 200, 200), 9},
      {"orange", Color::true_color(255, 127, 0), 30},
      {"near 250", Color::true_color(50, 52, 51), 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.color.approximate_index(), c.want);
  }
  // Every palette entry 1..255 maps to itself or to an earlier index holding the same colour.
  for (int i = 1; i < 256; ++i) {
    SCOPED_TRACE(i);
    const Rgb p = ACI_COLORS[static_cast<std::size_t>(i)];
    const auto got = Color::nearest_palette_index(p.r, p.g, p.b);
    // The result may be lower than i because some colours occur twice: white stands at 7 and at
    // 255, so 255 leads back to 7.
    EXPECT_LE(got, i);
    EXPECT_EQ(ACI_COLORS[got], p);
  }
}

TEST(ColorTest, PaletteSpotChecks) {
  EXPECT_EQ(ACI_COLORS[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(ACI_COLORS[8], (Rgb{128, 128, 128}));
  EXPECT_EQ(ACI_COLORS[11], (Rgb{255, 127, 127}));
  EXPECT_EQ(ACI_COLORS[141], (Rgb{127, 223, 255}));
  EXPECT_EQ(ACI_COLORS[249], (Rgb{38, 19, 23}));
  EXPECT_EQ(ACI_COLORS[250], (Rgb{51, 51, 51}));
  EXPECT_EQ(ACI_COLORS[255], (Rgb{255, 255, 255}));
}

// The high byte selects the kind and the lower bytes carry the value. Reading accepts more forms
// than writing produces: 0xC1000005 is read as index 5 and written with 0xC3, while 0xC3000000 has
// index 0, which means by block, and is written with 0xC1. A high byte of 0 is read as a true
// colour and gains 0xC2 when written.
TEST(ColorTest, RawValuesBothWays) {
  struct Case {
    std::uint32_t raw;
    Color color;
    std::uint32_t written;  // what the colour writes back
  } cases[] = {
      {0xC0000000u, Color::by_layer(), 0xC0000000u},
      {0xC8000000u, Color::no_color(), 0xC8000000u},
      {0xC1000000u, Color::by_block(), 0xC1000000u},
      {0xC1000005u, Color::index(5), 0xC3000005u},
      {0xC3000000u, Color::by_block(), 0xC1000000u},
      {0xC30000FFu, Color::index(255), 0xC30000FFu},
      {0xC5000010u, Color::index(16), 0xC3000010u},  // any odd high byte is an index
      {0xC2FF8000u, Color::true_color(255, 128, 0), 0xC2FF8000u},
      {0x00123456u, Color::true_color(0x12, 0x34, 0x56), 0xC2123456u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const Color got = Color::from_raw_value(c.raw);
    EXPECT_EQ(got, c.color);
    EXPECT_EQ(got.raw_value(), c.written);
  }
}

// Here the high byte selects no kind; it is dropped, so 0xFF102030 comes back as 0x102030.
TEST(ColorTest, TrueColorValueIgnoresHighByte) {
  const Color c = Color::from_true_color_value(0xFF102030u);
  EXPECT_EQ(c, Color::true_color(0x10, 0x20, 0x30));
  EXPECT_EQ(c.true_color_value(), 0x102030u);
  EXPECT_EQ(c.rgb(), (Rgb{0x10, 0x20, 0x30}));
}

// Just -1, -2 and -3 have special meanings. Other numbers, even the negative -4, are kept as plain
// values, so each case writes back what it read.
TEST(LineWeightTest, DxfValues) {
  struct Case {
    std::int16_t dxf;
    LineWeight want;
  } cases[] = {
      {-1, LineWeight::by_layer()}, {-2, LineWeight::by_block()}, {-3, LineWeight::default_weight()},
      {-4, LineWeight::value(-4)},  {0, LineWeight::value(0)},    {211, LineWeight::value(211)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dxf);
    const LineWeight lw = LineWeight::from_dxf_value(c.dxf);
    EXPECT_EQ(lw, c.want);
    EXPECT_EQ(lw.dxf_value(), c.dxf);
  }
}

// The index is a position in a list of weights, not the weight itself: 7 stands for 25 and 23 for
// 211. Above the list, 28 and 29 both mean by layer and 30 means by block; the other indices tried
// give the default.
TEST(LineWeightTest, DwgIndices) {
  struct Case {
    std::uint8_t index;
    LineWeight want;
  } cases[] = {
      {0, LineWeight::value(0)},           {1, LineWeight::value(5)},           {7, LineWeight::value(25)},
      {18, LineWeight::value(106)},        {23, LineWeight::value(211)},        {24, LineWeight::default_weight()},
      {25, LineWeight::default_weight()},  {27, LineWeight::default_weight()},  {28, LineWeight::by_layer()},
      {29, LineWeight::by_layer()},        {30, LineWeight::by_block()},        {31, LineWeight::default_weight()},
  };
  for (const auto& c : cases) {
    // Widened to int because a uint8_t would be printed as a character.
    SCOPED_TRACE(int{c.index});
    EXPECT_EQ(LineWeight::from_dwg_index(c.index), c.want);
  }
}

// With a high byte of 2 or 3 the low byte counts the opposite way from the value: 0x7F is 127, and
// 255 - 127 = 128. Both forms are written with 2. A high byte of 1 means by block, and the others
// tried mean by layer, which is written as 0.
TEST(TransparencyTest, RawValuesBothWays) {
  struct Case {
    std::uint32_t raw;
    Transparency want;
    std::uint32_t written;
  } cases[] = {
      {0x020000FFu, Transparency::value(0), 0x020000FFu},
      {0x030000FFu, Transparency::value(0), 0x020000FFu},
      {0x02000000u, Transparency::value(255), 0x02000000u},
      {0x0200007Fu, Transparency::value(128), 0x0200007Fu},
      {0x01000000u, Transparency::by_block(), 0x01000000u},
      {0x00000000u, Transparency::by_layer(), 0u},
      {0xFFFFFFFFu, Transparency::by_layer(), 0u},
      {0x04000010u, Transparency::by_layer(), 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const Transparency t = Transparency::from_raw_value(c.raw);
    EXPECT_EQ(t, c.want);
    EXPECT_EQ(t.raw_value(), c.written);
  }
  EXPECT_EQ(Transparency::from_raw_value(0x0200007Fu).value_byte(), 128);
}

}  // namespace
}  // namespace drevanto
