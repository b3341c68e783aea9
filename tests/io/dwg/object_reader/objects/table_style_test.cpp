// TABLESTYLE bodies built field by field: the three rows of the older layout in their stored
// order, the release-2007 row fields, and the named cell styles of release 2010.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/objects/cell_style.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/table_style.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;

constexpr std::int16_t kTableStyleEnd = 0x5A5;

// One row of the older layout; the text height tells the rows apart.
void old_row(BodyBuilder& b, double height, std::int16_t alignment, Handle text_style) {
  b.h(text_style).bd(height).bs(alignment);
  // Colours take the true-colour form in every release: table styles came with release 2004.
  const auto colour = [&](std::int16_t index) { b.cmc_raw(0xC3000000u | static_cast<std::uint32_t>(index)); };
  colour(1);
  colour(2);
  b.bit(true);
  for (int k = 0; k < 6; ++k) {
    b.bs(static_cast<std::int16_t>(k == 0 ? -1 : 13 * k));
    b.bit(k != 3);
    colour(static_cast<std::int16_t>(10 + k));
  }
  if (b.release() == DxfVersion::AC1021) b.bl(4).bl(3).text("%lu2");
}

TEST(TableStyleReader, OlderRowsAreDataTitleHeaderInStoredOrder) {
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1021}) {
    SCOPED_TRACE(as_str(v));
    BodyBuilder b(v);
    b.text("about").bs(1).bs(2).bd(0.1).bd(0.2).bit(false).bit(false);
    old_row(b, 1.0, 9, 0x30);
    old_row(b, 2.0, 12, 0);
    old_row(b, 3.0, 0, 0x31);
    b.bs(kTableStyleEnd);
    auto r = b.reader();
    const objects::TableStyle t = read_table_style(r, b.family());
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
    EXPECT_EQ(r.read_bit_short(), kTableStyleEnd);
    EXPECT_EQ(t.description, "about");
    EXPECT_EQ(t.flow_direction, 1);
    // Flag bit 1 and a clear header flag: the header counts as suppressed, the bit stays.
    EXPECT_TRUE(t.header_suppressed);
    EXPECT_FALSE(t.title_suppressed);
    EXPECT_EQ(t.flags, 2);
    EXPECT_DOUBLE_EQ(t.horizontal_margin, 0.1);
    EXPECT_DOUBLE_EQ(t.vertical_margin, 0.2);
    // Stored order: data, title, header; kept in that order, which is the DXF group order.
    EXPECT_DOUBLE_EQ(t.row_styles[0].text_height, 1.0);
    EXPECT_DOUBLE_EQ(t.row_styles[1].text_height, 2.0);
    EXPECT_DOUBLE_EQ(t.row_styles[2].text_height, 3.0);
    EXPECT_EQ(t.row_styles[0].alignment, 9);
    EXPECT_EQ(t.row_styles[1].alignment, 5);  // out of 1..9
    EXPECT_EQ(t.row_styles[2].alignment, 5);
    EXPECT_EQ(t.row_styles[0].text_style_handle, Handle{0x30});
    EXPECT_FALSE(t.row_styles[1].text_style_handle.has_value());
    EXPECT_EQ(t.row_styles[0].text_style_name, "Standard");
    const auto& row = t.row_styles[2];
    EXPECT_EQ(row.text_color, Color::index(1));
    EXPECT_EQ(row.fill_color, Color::index(2));
    EXPECT_TRUE(row.fill_enabled);
    EXPECT_EQ(row.borders[0].line_weight, LineWeight::by_layer());
    EXPECT_EQ(row.borders[2].line_weight, LineWeight::value(26));
    EXPECT_FALSE(row.borders[3].visible);
    EXPECT_EQ(row.borders[5].color, Color::index(15));
    // Release 2007 alone stores the data type, unit type and format of each row.
    const bool r2007 = v == DxfVersion::AC1021;
    EXPECT_EQ(row.data_type, r2007 ? 4 : 512);
    EXPECT_EQ(row.unit_type, r2007 ? 3 : 0);
    EXPECT_EQ(row.format_string, r2007 ? "%lu2" : "");
  }
}

// A release-2010 cell style: with `format`, the content format with the given height and one
// border on the given edge; without, the bare heading.
void cell_style(BodyBuilder& b, const std::string& name, bool format, double height, std::int32_t edge) {
  b.bl(5).bs(format ? 1 : 0);
  if (format) {
    b.bl(0).bl(0).cmc_raw(0xC8000000u).bl(0);  // overrides, merge, background none, layout
    b.bl(0).bl(0).bl(512).bl(0).text("").bd(0.0).bd(1.0).bl(2).cmc_raw(0xC3000004u).h(0x11).bd(height);
    b.bs(1);
    for (int i = 0; i < 6; ++i) b.bd(0.01 * (i + 1));
    b.bl(1).bl(edge).bl(0).bl(1).cmc_raw(0xC3000006u).bl(35).h(0).bl(0).bd(0.0);
  }
  b.bl(7).bl(1).text(name);
}

TEST(TableStyleReader, Release2010RowsComeFromTheNamedCellStyles) {
  BodyBuilder b(DxfVersion::AC1024);
  b.rc(0).text("d").bl(1).bl(0).h(0);
  cell_style(b, "", true, 0.5, 1);  // the table's own style
  b.bl(4);
  b.bl(21);
  cell_style(b, "_TITLE", true, 0.25, 4);
  b.bl(22);
  cell_style(b, "_HEADER", true, 0.3, 8);
  b.bl(23);
  cell_style(b, "_DATA", false, 0.0, 0);
  b.bl(24);
  cell_style(b, "Other", true, 9.0, 1);
  b.bs(kTableStyleEnd);
  auto r = b.reader();
  const objects::TableStyle t = read_table_style(r, b.family());
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
  EXPECT_EQ(r.read_bit_short(), kTableStyleEnd);
  EXPECT_TRUE(t.title_suppressed);
  EXPECT_DOUBLE_EQ(t.horizontal_margin, 0.02);
  EXPECT_DOUBLE_EQ(t.vertical_margin, 0.01);
  ASSERT_EQ(t.cell_styles.size(), 4u);
  EXPECT_EQ(t.cell_styles[0].first, 21u);
  EXPECT_EQ(t.cell_styles[0].second.id, 7u);
  EXPECT_EQ(t.cell_styles[2].second.name, "_DATA");
  EXPECT_EQ(t.cell_styles[2].second.data_flags, 0);
  // The own style applies to the data row; "_DATA" then resets it from its empty format.
  EXPECT_DOUBLE_EQ(t.row_styles[0].text_height, 0.18);
  EXPECT_DOUBLE_EQ(t.row_styles[1].text_height, 0.25);
  EXPECT_DOUBLE_EQ(t.row_styles[2].text_height, 0.3);
  EXPECT_EQ(t.row_styles[1].alignment, 2);
  EXPECT_EQ(t.row_styles[1].text_color, Color::index(4));
  EXPECT_FALSE(t.row_styles[1].fill_enabled);  // a background of no colour
  EXPECT_EQ(t.row_styles[1].borders[2].color, Color::index(6));  // edge bit 2
  EXPECT_EQ(t.row_styles[2].borders[3].line_weight, LineWeight::value(35));  // edge bit 3
}

TEST(TableStyleReader, Release2010KeepsItsHeadAndOwnCellStyleAndFullBorders) {
  BodyBuilder b(DxfVersion::AC1024);
  b.rc(3).text("d").bl(0x10001).bl(0x44).h(0x2F);
  // The table's own style: the format with one border on edge bit 1 carrying every field.
  b.bl(5).bs(1);
  b.bl(0).bl(0).cmc_raw(0xC8000000u).bl(0);
  b.bl(0).bl(0).bl(512).bl(0).text("").bd(0.0).bd(1.0).bl(5).cmc_raw(0xC3000004u).h(0x11).bd(0.5);
  b.bs(0);
  b.bl(1).bl(2).bl(3).bl(2).cmc_raw(0xC3000006u).bl(35).h(0x12).bl(0).bd(0.75);
  b.bl(9).bl(1).text("Table");
  b.bl(0);
  b.bs(kTableStyleEnd);
  auto r = b.reader();
  const objects::TableStyle t = read_table_style(r, b.family());
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
  EXPECT_EQ(r.read_bit_short(), kTableStyleEnd);
  EXPECT_EQ(t.leading_byte, 3);
  EXPECT_EQ(t.raw_flags, 0x10001u);
  EXPECT_EQ(t.flags, 1);  // the low 16 bits
  EXPECT_EQ(t.flags_2, 0x44u);
  EXPECT_EQ(t.template_handle, Handle{0x2F});
  ASSERT_TRUE(t.table_cell_style.has_value());
  EXPECT_EQ(t.table_cell_style->name, "Table");
  EXPECT_EQ(t.table_cell_style->id, 9u);
  EXPECT_DOUBLE_EQ(t.table_cell_style->text_height, 0.5);
  ASSERT_EQ(t.table_cell_style->borders.size(), 1u);
  EXPECT_EQ(t.table_cell_style->borders[0].linetype_handle, Handle{0x12});
  // The data row takes the whole border of edge bit 1.
  const objects::TableCellBorder& border = t.row_styles[0].borders[1];
  EXPECT_EQ(border.overrides, 3u);
  EXPECT_EQ(border.border_type, 2);
  EXPECT_DOUBLE_EQ(border.double_line_spacing, 0.75);
  EXPECT_EQ(border.line_weight, LineWeight::value(35));
  EXPECT_TRUE(border.visible);
  // Borders the style does not name keep their defaults.
  EXPECT_EQ(t.row_styles[0].borders[0].border_type, 1);
  EXPECT_EQ(t.row_styles[0].borders[0].overrides, 0u);
}

// The CAD program writes the flags without bit 8 of the word, and a table cell style whose margin
// flag is clear stores no margins: the style's margins are then its data cells'.
TEST(TableStyleReader, Release2010FlagsWithoutBit8AndMarginsOfTheDataCells) {
  BodyBuilder b(DxfVersion::AC1024);
  b.rc(0).text("d").bl(0x0B).bl(0x65).h(0);
  b.bl(5).bs(1);
  b.bl(0).bl(0).cmc_raw(0xC8000000u).bl(0);
  b.bl(0).bl(0).bl(512).bl(0).text("").bd(0.0).bd(1.0).bl(5).cmc_raw(0xC3000004u).h(0x11).bd(0.18);
  b.bs(0);  // no margins
  b.bl(0);  // no borders
  b.bl(4).bl(2).text("Table");
  b.bl(1);
  b.bl(3);
  cell_style(b, "_DATA", true, 0.18, 1);
  b.bs(kTableStyleEnd);
  auto r = b.reader();
  const objects::TableStyle t = read_table_style(r, b.family());
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
  EXPECT_EQ(r.read_bit_short(), kTableStyleEnd);
  EXPECT_EQ(t.raw_flags, 0x0Bu);
  EXPECT_EQ(t.flags, 3);
  EXPECT_TRUE(t.title_suppressed);
  EXPECT_TRUE(t.header_suppressed);
  EXPECT_DOUBLE_EQ(t.horizontal_margin, 0.02);
  EXPECT_DOUBLE_EQ(t.vertical_margin, 0.01);
}

TEST(TableStyleReader, AtMost64NamedCellStylesAreRead) {
  BodyBuilder b(DxfVersion::AC1024);
  b.rc(0).text("").bl(0).bl(0).h(0);
  cell_style(b, "", false, 0.0, 0);
  b.bl(70);
  for (int i = 0; i < 70; ++i) {
    b.bl(i);
    cell_style(b, "S" + std::to_string(i), false, 0.0, 0);
  }
  auto r = b.reader();
  const objects::TableStyle t = read_table_style(r, b.family());
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
  ASSERT_EQ(t.cell_styles.size(), 64u);
  EXPECT_EQ(t.cell_styles.back().second.name, "S63");
  // The rest stays unread: the next entry's id is still there.
  EXPECT_EQ(r.main().read_bit_long(), 64);
}

TEST(TableStyleReader, AHugeCellStyleCountCostsNothing) {
  BodyBuilder b(DxfVersion::AC1024);
  b.rc(0).text("").bl(0).bl(0).h(0);
  cell_style(b, "", false, 0.0, 0);
  b.bl(static_cast<std::int32_t>(0xFFFFFFFF));
  auto r = b.reader();
  const objects::TableStyle t = read_table_style(r, b.family());
  EXPECT_FALSE(r.check_error().has_value());
  EXPECT_TRUE(t.cell_styles.empty());
}


TEST(TableStyleReader, ACellStyleOfMoreThanSixBordersIsDamaged) {
  // Six borders are read and the name after them lands right; a seventh would push the id, kind
  // and name onto border bits, so the record is damaged instead.
  for (const int borders : {6, 7}) {
    SCOPED_TRACE(borders);
    BodyBuilder b(DxfVersion::AC1024);
    b.bl(5).bs(1);
    b.bl(0).bl(0).cmc_raw(0xC8000000u).bl(0);
    b.bl(0).bl(0).bl(512).bl(0).text("").bd(0.0).bd(1.0).bl(2).cmc_raw(0xC3000004u).h(0x11).bd(0.2);
    b.bs(0);
    b.bl(borders);
    for (int i = 0; i < borders; ++i) b.bl(1 << (i % 6)).bl(0).bl(1).cmc_raw(0xC3000006u).bl(35).h(0).bl(0).bd(0.0);
    b.bl(7).bl(1).text("Named");
    auto r = b.reader();
    const objects::NamedTableCellStyle c = read_named_cell_style(r);
    if (borders > 6) {
      ASSERT_FALSE(r.check_error().has_value());
      EXPECT_NE(r.check_error().error().message().find("7 borders"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
    EXPECT_EQ(c.borders.size(), 6u);
    EXPECT_EQ(c.id, 7u);
    EXPECT_EQ(c.name, "Named");
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
