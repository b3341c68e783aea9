// The table readers on records built field by field: typed values, formats, linked table data,
// the older per-cell layout and the ACAD_TABLE frame, hostile counts among them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::Streams;

// The second word says whether a format follows. Zero ends it there, so a reader that went on
// would consume fields of whatever comes next.
void absent_format(FieldWriter& m) {
  m.bl(0);
  m.bs(0);
}

// Writes to three places: numbers to the main stream, the format string through `texts()` and the
// style to the handle stream. What counts is the order within each stream, so a new field has to
// be added at the right point of its own stream.
void content_format(Streams& s, std::uint8_t color_index, Handle style) {
  s.main.bl(1);    // override flags
  s.main.bl(2);    // property flags
  s.main.bl(4);    // data type
  s.main.bl(0);    // unit type
  s.texts().t("%g");
  s.main.bd(0.5);  // rotation
  s.main.bd(2.0);  // scale
  s.main.bl(5);    // alignment
  s.main.cmc_index(color_index);
  s.handles.h(style);
  s.main.bd(0.3);  // text height
}

void border_entry(Streams& s, std::int32_t edge, std::int32_t line_weight) {
  s.main.bl(edge);
  // The reader takes a border's fields for a single edge bit from 1 to 32 and for no other value.
  // This helper has to stop at the same point, or the fields it wrote would be read as the next
  // entry.
  if (edge != 1 && edge != 2 && edge != 4 && edge != 8 && edge != 16 && edge != 32) return;
  s.main.bl(0);        // override flags
  s.main.bl(0x10002);  // border type: low 16 bits 2
  s.main.cmc_index(3);
  s.main.bl(line_weight);
  s.handles.h(0);
  s.main.bl(1);  // invisible
  s.main.bd(0.1);
}

TEST(TableFormats, AbsentFormatConsumesTwoWordsOnly) {
  Streams s(DxfVersion::AC1024);
  absent_format(s.main);
  // A marker behind the record: the caller reads it back after the format, and getting 77 proves
  // that the format reader stopped at the right bit. Other cases here use 77 or 99 the same way.
  s.main.bl(77);
  auto r = s.reader();
  EXPECT_FALSE(read_table_format(r).has_value());
  EXPECT_EQ(r.main().read_bit_long(), 77);
  EXPECT_EQ(test::error_of(r), "");
}

TEST(TableFormats, FormatWithMarginsAndBorders) {
  Streams s(DxfVersion::AC1024);
  // 258 is 0x102, and the low byte 2 is what the style type keeps.
  s.main.bl(258);  // style type: low byte 2
  s.main.bs(1);    // data flags
  s.main.bl(0x11);
  s.main.bl(0x22);
  s.main.cmc_index(0);  // by block: no fill
  s.main.bl(3);
  content_format(s, 5, 0x44);
  s.main.bs(1);  // margins follow
  // The margins run from 0.5 to 5.5, so the last one, index 5, is 5.5.
  for (int i = 0; i < 6; ++i) s.main.bd(0.5 + i);
  s.main.bl(5);
  border_entry(s, 3, 0);     // two bits: nothing more read
  border_entry(s, 4, -2);
  border_entry(s, 4, 25);    // the later entry for edge 4 wins
  border_entry(s, 16, 0xFFFF);
  border_entry(s, 16, -4);
  s.main.bl(77);
  auto r = s.reader();
  const auto f = read_table_format(r);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(test::error_of(r), "");
  EXPECT_EQ(r.main().read_bit_long(), 77);
  EXPECT_EQ(f->style_type, 2);
  EXPECT_EQ(f->property_override_flags, 0x11u);
  EXPECT_EQ(f->merge_flags, 0x22u);
  EXPECT_FALSE(f->fill);
  EXPECT_EQ(f->content_format.value_format, "%g");
  EXPECT_EQ(f->content_format.text_style, Handle{0x44});
  EXPECT_EQ(f->content_format.color, Color::index(5));
  EXPECT_EQ(f->margins[5], 5.5);
  // A slot is the position of the edge bit: edge 4 is bit 2 and lands in `borders[2]`, edge 16 in
  // `borders[4]`. Edge 3 has two bits set and leaves no mark in the mask, while a repeated edge
  // sets its bit once.
  EXPECT_EQ(f->border_edges, 4u | 16u);
  EXPECT_EQ(f->borders[2].line_weight, LineWeight::value(25));
  EXPECT_EQ(f->borders[2].border_type, 2);
  EXPECT_TRUE(f->borders[2].invisible);
  EXPECT_EQ(f->borders[0].line_weight, LineWeight::by_layer());  // untouched slot
  ASSERT_EQ(f->extra_borders.size(), 2u);
  EXPECT_EQ(f->extra_borders[0].second.line_weight, LineWeight::by_layer());
  EXPECT_EQ(f->extra_borders[1].second.line_weight, LineWeight::value(-4));
}

TEST(TableValues, EncodingFollowsTypeAndRelease) {
  {
    SCOPED_TRACE("pre-R2007 general with bit 512 cleared: a BL number");
    Streams s(DxfVersion::AC1018);
    // 512 is a flag on top of the type: clearing it leaves type 0, whose value is a plain number
    // here. The raw word is kept beside the cleaned one, so both are checked.
    s.main.bl(512);
    s.main.bl(42);
    auto r = s.reader();
    const auto v = read_field_value(r, DwgVersion::AC18, false);
    EXPECT_EQ(v.raw_data_type, 512u);
    EXPECT_EQ(v.value_type, 0u);
    EXPECT_EQ(v.number, 42.0);
    EXPECT_EQ(test::error_of(r), "");
  }
  {
    SCOPED_TRACE("R2007 format flag bit 0: no typed value, unit 12 skips the value string");
    Streams s(DxfVersion::AC1021);
    s.main.bl(1);
    s.main.bl(2);
    s.main.bl(12);
    s.texts().t("fmt");
    // With the format flag set no value is written after the type, and with unit 12 no value
    // string after the format string. If the reader looked for a typed value, it would consume
    // this number and the check at the end would fail.
    s.main.bl(99);
    auto r = s.reader();
    const auto v = read_field_value(r, DwgVersion::AC21, true);
    EXPECT_EQ(v.number, 0.0);
    EXPECT_EQ(v.raw_unit_type, 12u);
    EXPECT_EQ(v.unit_type, 0u);
    EXPECT_EQ(v.rare().format_string, "fmt");
    EXPECT_TRUE(v.value_string.empty());
    EXPECT_EQ(r.main().read_bit_long(), 99);
  }
  {
    SCOPED_TRACE("R2007 string: UTF-16 bytes less the terminator");
    Streams s(DxfVersion::AC1021);
    s.main.bl(0);
    s.main.bl(4);
    // Six bytes are two characters of two bytes each plus a two-byte terminator, low byte first.
    // The terminator must not end up in the text.
    s.main.bl(6);
    for (const std::uint8_t b : {0x61, 0, 0x62, 0, 0, 0}) s.main.rc(b);
    s.main.bl(2);
    s.texts().t("");
    s.texts().t("ab");
    auto r = s.reader();
    const auto v = read_field_value(r, DwgVersion::AC21, true);
    EXPECT_EQ(v.text, "ab");
    EXPECT_EQ(v.value_type, 4u);
    EXPECT_EQ(v.unit_type, 2u);
    EXPECT_EQ(v.value_string, "ab");
    EXPECT_FALSE(v.extras.has_value()) << "a string value takes no room for data, point or handle";
    EXPECT_EQ(test::error_of(r), "");
  }
  {
    SCOPED_TRACE("type 16 with count 0 reads only the count; type 64 keeps a 0 handle");
    Streams s(DxfVersion::AC1018);
    s.main.bl(16);
    s.main.bl(0);
    // The second value follows directly on the zero count of the first. A reader that took
    // coordinates for the empty point would consume this type word, and the handle would not come
    // out as a handle.
    s.main.bl(64);
    s.handles.h(0);
    auto r = s.reader();
    const auto empty_point = read_field_value(r, DwgVersion::AC18, true);
    EXPECT_EQ(empty_point.rare().point, Vector3{});
    EXPECT_FALSE(empty_point.extras.has_value());
    const auto v = read_field_value(r, DwgVersion::AC18, true);
    // A null handle is still a stored value and is compared as such, while the empty point above
    // leaves no extras at all.
    EXPECT_EQ(v.rare().handle, Handle{0});
    EXPECT_EQ(test::error_of(r), "");
  }
}

// One cell of linked data holding a string value, with or without linked data, and the format
// `format` writes (none without it).
void linked_cell(Streams& s, std::int32_t linked_word, const std::string& text,
                 const std::function<void(Streams&)>& format = {}) {
  s.main.bl(0);  // flags
  s.texts().t("tip");
  s.main.bl(0);  // custom data
  s.main.bl(0);  // no custom items
  s.main.bl(linked_word);
  if (linked_word == 1) {
    s.handles.h(0x99);
    s.main.bl(1);
    s.main.bl(2);
    s.main.bl(3);
  }
  s.main.bl(1);  // one content
  s.main.bl(1);  // a value
  s.main.bl(0);  // format flags
  s.main.bl(4);  // string
  // The byte length counts two bytes per character and two for the terminator: 4 for "x" and 16
  // for "Wall A1".
  s.main.bl(static_cast<std::int32_t>(2 * text.size() + 2));
  for (const char c : text) {
    s.main.rc(static_cast<std::uint8_t>(c));
    s.main.rc(0);
  }
  s.main.rc(0);
  s.main.rc(0);
  s.main.bl(0);
  s.texts().t("");
  s.texts().t(text);
  s.main.bl(0);  // no attributes
  s.main.bs(0);  // no content format
  // An empty function tests as false, so callers that pass none get a cell without a format, which
  // still takes its two words.
  if (format) format(s);
  else absent_format(s.main);
  s.main.bl(7);  // style id
  s.main.bl(0);  // no geometry
}

// What follows a row's cells: no custom data, no format, style 0, a height of 0.75.
void row_end(Streams& s) {
  s.main.bl(0);
  s.main.bl(0);
  absent_format(s.main);
  s.main.bl(0);
  s.main.bd(0.75);
}

// A cell format with its margins given, the first of them `first_margin`.
void margins_format(Streams& s, double first_margin) {
  s.main.bl(1);  // style word
  s.main.bs(1);  // present
  s.main.bl(0);  // property override flags
  s.main.bl(0);  // merge flags
  s.main.cmc_index(0);
  s.main.bl(0);  // content layout flags
  content_format(s, 2, 0x30);
  s.main.bs(1);  // margins given
  // In full: the short form of 0.0 would stand for -0.0 too.
  s.main.bb(0);
  s.main.rd(first_margin);
  for (int i = 1; i < 6; ++i) s.main.bd(0.25);
  s.main.bl(0);  // no border entries
}

TEST(TableContent, ColumnsRowsCellsRangesAndStyle) {
  Streams s(DxfVersion::AC1024);
  s.texts().t("name");
  s.texts().t("desc");
  s.main.bl(2);
  // Each column is a name, numbers, a format and a width. The widths are 1.5 and 2.5, so column B
  // is told apart from A by both name and width.
  for (int i = 0; i < 2; ++i) {
    s.texts().t(i == 0 ? "A" : "B");
    s.main.bl(0);
    s.main.bl(0);
    absent_format(s.main);
    s.main.bl(0);
    s.main.bd(1.5 + i);
  }
  s.main.bl(1);
  s.main.bl(2);  // cells
  // The two cells cover both forms of the linked word: 2 without linked data and 1 with it. The
  // second cell's text can come out right only if the extra fields in front of it were stepped
  // over correctly.
  linked_cell(s, 2, "x");
  linked_cell(s, 1, "yz");
  row_end(s);
  s.main.bl(1);  // one owned handle
  s.handles.h(0);
  absent_format(s.main);
  s.main.bl(1);  // one merged range
  // The first corner is written as -1 and expected as 0, so negative indices are raised to the
  // start of the table.
  s.main.bl(-1);
  s.main.bl(0);
  s.main.bl(0);
  s.main.bl(1);
  s.handles.h(0x55);
  auto r = s.reader();
  const TableContentData d = read_table_content_data(r, DwgVersion::AC24);
  EXPECT_EQ(test::error_of(r), "");
  EXPECT_EQ(d.name, "name");
  ASSERT_EQ(d.columns.size(), 2u);
  EXPECT_EQ(d.columns[1].name, "B");
  EXPECT_EQ(d.columns[1].width, 2.5);
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[0].height, 0.75);
  ASSERT_EQ(d.rows[0].cells.size(), 2u);
  const auto& c0 = d.rows[0].cells[0];
  EXPECT_FALSE(c0.rare().has_linked_data);
  ASSERT_EQ(c0.contents.size(), 1u);
  EXPECT_EQ(c0.contents[0].rare().value.text, "x");
  // The cell holds no content format, so 0.18 is a default and not a value from the stream.
  EXPECT_EQ(c0.contents[0].rare().text_height, 0.18);
  EXPECT_EQ(c0.style_id, 7u);
  const auto& c1 = d.rows[0].cells[1];
  EXPECT_TRUE(c1.rare().has_linked_data);
  EXPECT_EQ(c1.rare().data_link, Handle{0x99});
  EXPECT_EQ(c1.rare().linked_extra, 3u);
  EXPECT_EQ(c1.contents[0].rare().value.text, "yz");
  // A null handle in the owned list is kept as an entry, so the list length matches the count in
  // the record.
  EXPECT_EQ(d.owned_handles, std::vector<Handle>{0});
  ASSERT_EQ(d.merged_ranges.size(), 1u);
  EXPECT_EQ(d.merged_ranges[0], (CellRange{0, 0, 0, 1}));
  EXPECT_EQ(d.table_style, Handle{0x55});
}

// Cells whose formats are the same hold one copy; a format that differs in the sign of a zero
// (which the text written from it shows) is its own.
TEST(TableContent, CellsWithTheSameFormatShareOneCopy) {
  Streams s(DxfVersion::AC1024);
  s.texts().t("name");
  s.texts().t("desc");
  s.main.bl(0);  // no columns
  s.main.bl(1);
  s.main.bl(5);  // cells
  const auto same = [](Streams& st) { margins_format(st, 0.0); };
  linked_cell(s, 2, "a", same);
  linked_cell(s, 2, "b", same);
  // 0.0 and -0.0 are equal under ==, so a plain comparison of the margins would merge this format
  // with the first. The sign has to take part in the comparison for the cell to keep its own copy.
  linked_cell(s, 2, "c", [](Streams& st) { margins_format(st, -0.0); });
  linked_cell(s, 2, "d");
  linked_cell(s, 2, "e", same);
  row_end(s);
  s.main.bl(0);  // no owned handles
  absent_format(s.main);
  s.main.bl(0);  // no merged ranges
  s.handles.h(0x55);
  auto r = s.reader();
  const TableContentData d = read_table_content_data(r, DwgVersion::AC24);
  EXPECT_EQ(test::error_of(r), "");
  ASSERT_EQ(d.rows.size(), 1u);
  const auto& cells = d.rows[0].cells;
  ASSERT_EQ(cells.size(), 5u);
  ASSERT_NE(cells[0].rare().format, nullptr);
  EXPECT_EQ(cells[0].rare().format->margins[1], 0.25);
  EXPECT_EQ(cells[0].rare().format->content_format.text_style, Handle{0x30});
  // These compare pointers, not contents: sharing means one object. The last cell comes after a
  // different format and after a cell with none, so the reader must find an earlier format and not
  // just compare with the previous cell.
  EXPECT_EQ(cells[1].rare().format, cells[0].rare().format);
  EXPECT_EQ(cells[4].rare().format, cells[0].rare().format);
  ASSERT_NE(cells[2].rare().format, nullptr);
  EXPECT_NE(cells[2].rare().format, cells[0].rare().format);
  EXPECT_TRUE(std::signbit(cells[2].rare().format->margins[0]));
  EXPECT_EQ(cells[3].rare().format, nullptr);
  EXPECT_EQ(cells[4].contents[0].rare().value.text, "e");
}

TEST(TableContent, HostileCountsCostOnlyTheRecord) {
  // The clock runs over the whole test, because a loop or an allocation that follows the claimed
  // count would show as time spent and not as a wrong result.
  const auto started = std::chrono::steady_clock::now();
  struct Case {
    const char* what;
    int position;  // which count is corrupted: 0 columns, 1 rows, 2 cells, 3 contents
  };
  for (const Case c : {Case{"columns", 0}, Case{"rows", 1}, Case{"cells", 2}, Case{"contents", 3}}) {
    SCOPED_TRACE(c.what);
    Streams s(DxfVersion::AC1024);
    s.texts().t("");
    s.texts().t("");
    // Each count sits inside the one before it, so the outer counts are valid and small until the
    // chosen position is reached: a broken cell count needs one row, and a broken content count
    // needs one row with one cell.
    s.main.bl(c.position == 0 ? -1 : 0);
    s.main.bl(c.position == 1 ? -1 : (c.position >= 2 ? 1 : 0));
    if (c.position >= 2) {
      s.main.bl(c.position == 2 ? 0x7FFFFFFF : 1);
      if (c.position == 3) {
        // The fields of a cell up to its content count, in the order `linked_cell` writes them.
        s.main.bl(0);
        s.texts().t("");
        s.main.bl(0);
        s.main.bl(0);
        s.main.bl(0);
        s.main.bl(0x7FFFFFFF);
      }
    }
    // Gives the reader something to go on with after the count, so the record does not simply end
    // there. A zero number takes two bits, which makes 128 bits, far fewer than the claimed
    // entries would need.
    for (int i = 0; i < 64; ++i) s.main.bl(0);
    auto r = s.reader();
    const TableContentData d = read_table_content_data(r, DwgVersion::AC24);
    EXPECT_NE(test::error_of(r), "");
    EXPECT_TRUE(d.columns.empty());
    for (const auto& row : d.rows) EXPECT_LE(row.cells.size(), 1u);
  }
  {
    SCOPED_TRACE("byte block of a type-8 value");
    Streams s(DxfVersion::AC1018);
    s.main.bl(8);
    // A length of 2147483647 bytes with none behind it: no data may be kept, and the error must be
    // set.
    s.main.bl(0x7FFFFFFF);
    auto r = s.reader();
    const auto v = read_field_value(r, DwgVersion::AC18, true);
    EXPECT_TRUE(v.rare().data.empty());
    EXPECT_NE(test::error_of(r), "");
  }
  {
    SCOPED_TRACE("older layout: huge columns times rows");
    // The INSERT part first.
    Streams full(DxfVersion::AC1018);
    full.main.bd3({});
    full.main.bb(3);
    full.main.bd(0);
    full.main.bd3({0, 0, 1});
    full.main.b(false);
    full.handles.h(0x20);
    full.main.bs(0);
    full.main.bd3({1, 0, 0});
    // Columns times rows is 65536 x 65536, or 2 to the power of 32, which becomes 0 in 32-bit
    // arithmetic. A limit checked on such a product would let this pass, so the counts have to be
    // judged in a wider type or one by one.
    full.main.bl(0x10000);
    full.main.bl(0x10000);
    for (int i = 0; i < 64; ++i) full.main.bl(0);
    auto fr = full.reader();
    const TableEntityData t = read_table(fr, DwgVersion::AC18, DxfVersion::AC1018);
    EXPECT_NE(test::error_of(fr), "");
    EXPECT_TRUE(t.content.rows.empty());
    EXPECT_TRUE(t.content.columns.empty());
  }
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 1000);
}

// The INSERT part of a table: origin, unit scale, no rotation, unit normal, no attributes.
void insert_part(Streams& s, Handle block) {
  s.main.bd3({1, 2, 0});
  // The code 3 stands for a scale of 1 on all axes, so no scale values follow it.
  s.main.bb(3);
  s.main.bd(0);
  s.main.bd3({0, 0, 1});
  s.main.b(false);
  s.handles.h(block);
}

// The part shared by text cells (type 1) and block cells (type 2). The handle is written for both,
// and is null for the text cell, so the handle stream stays in step whatever the type is.
void old_cell_head(Streams& s, std::int16_t type, Handle handle, std::int32_t column_span) {
  s.main.bs(type);
  s.main.rc(0);
  s.main.b(false);
  s.main.b(false);
  s.main.bl(column_span);
  s.main.bl(1);
  s.main.bd(0);
  s.handles.h(handle);
}

TEST(TableEntity, OlderLayoutCellsAndOverrides) {
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(v));
    const bool r2007 = v == DxfVersion::AC1021;
    Streams s(v);
    insert_part(s, 0x30);
    // Stored in 16 bits as 0xFFFE; it must come back as -2 and not as 65534.
    s.main.bs(-2);  // value flags, sign-extended
    s.main.bd3({1, 0, 0});
    s.main.bl(2);
    s.main.bl(1);
    s.main.bd(3.0);
    s.main.bd(4.0);
    s.main.bd(0.5);
    s.handles.h(0x40);  // table style
    // Cell 0: text, spanning two columns, with a cell override word 0x39.
    old_cell_head(s, 1, 0, 2);
    // Before R2007 the text stands here, ahead of the overrides. From R2007 the cell has no such
    // field and its value follows the overrides instead, hence the two branches on the release.
    if (!r2007) s.texts().t("hello");
    s.main.b(true);
    // 0x39 is binary 11 1001. Its four set bits stand for the four fields behind the virtual edge:
    // alignment, colour, style and height. The virtual edge itself depends on no bit, and the two
    // clear bits in between bring no field, so another mask needs other writes below.
    s.main.bl(0x39);
    s.main.rc(3);  // virtual edge
    s.main.bs(4);  // alignment
    s.main.cmc_index(2);  // text colour
    s.handles.h(0x11);    // text style
    s.main.bd(0.25);      // text height
    if (r2007) {
      // One leading number, then the typed value as elsewhere in R2007: format flag 0, type 4 for
      // a string, six bytes for "hi" with its terminator, the unit, and the two strings.
      s.main.bl(0);
      s.main.bl(0);
      s.main.bl(4);
      s.main.bl(6);
      for (const std::uint8_t b : {0x68, 0, 0x69, 0, 0, 0}) s.main.rc(b);
      s.main.bl(0);
      s.texts().t("");
      s.texts().t("hi");
    }
    // Cell 1: a block with one attribute, no override.
    old_cell_head(s, 2, 0x50, 1);
    s.main.bd(2.0);
    s.main.b(true);
    // One attribute: its handle, a number and a text. The count must match the groups that follow.
    s.main.bs(1);
    s.handles.h(0x51);
    s.main.bs(9);
    s.texts().t("att");
    s.main.b(false);
    if (r2007) {
      s.main.bl(0);
      s.main.bl(0);
      s.main.bl(1);
      s.main.bl(6);
      s.main.bl(0);
      s.texts().t("");
      s.texts().t("6");
    }
    s.main.b(false);  // no table overrides
    s.main.b(true);   // border colours: bits 0 and 1
    // One colour follows for each set bit, so 0x3 calls for two, and two values are expected in
    // the overrides.
    s.main.bl(0x3);
    s.main.cmc_index(1);
    s.main.cmc_index(2);
    s.main.b(false);
    s.main.b(false);
    auto r = s.reader();
    const TableEntityData t = read_table(r, s.family(), v);
    EXPECT_EQ(test::error_of(r), "");
    EXPECT_EQ(t.insert.block_handle, Handle{0x30});
    EXPECT_EQ(t.value_flags, -2);
    EXPECT_EQ(t.content.table_style, Handle{0x40});
    ASSERT_EQ(t.content.columns.size(), 2u);
    ASSERT_EQ(t.content.rows.size(), 1u);
    ASSERT_EQ(t.content.rows[0].cells.size(), 2u);
    const auto& text = t.content.rows[0].cells[0];
    ASSERT_EQ(text.contents.size(), 1u);
    EXPECT_EQ(text.contents[0].rare().value.text, r2007 ? "hi" : "hello");
    ASSERT_TRUE(text.rare().format != nullptr);
    EXPECT_EQ(text.rare().format->merge_flags, 0xF0u);
    EXPECT_EQ(text.rare().virtual_edge, 3);
    EXPECT_EQ(text.rare().format->content_format.text_style, Handle{0x11});
    EXPECT_EQ(text.rare().format->content_format.text_height, 0.25);
    const auto& block = t.content.rows[0].cells[1];
    EXPECT_EQ(block.cell_type, 2);
    // In R2007 the value behind a block cell becomes a second content next to the block, so the
    // same cell gives two contents there and one in the older release.
    ASSERT_EQ(block.contents.size(), r2007 ? 2u : 1u);
    EXPECT_EQ(block.contents[0].rare().block, Handle{0x50});
    ASSERT_EQ(block.contents[0].rare().attributes.size(), 1u);
    EXPECT_EQ(block.contents[0].rare().attributes[0].text, "att");
    EXPECT_EQ(block.contents[0].rare().attributes[0].number, 9u);
    if (r2007) {
      EXPECT_EQ(block.contents[1].rare().value.number, 6.0);
    }
    EXPECT_FALSE(t.table_overrides.has_value());
    ASSERT_TRUE(t.border_color_overrides.has_value());
    EXPECT_EQ(t.border_color_overrides->values.size(), 2u);
  }
}

TEST(TableEntity, NewerLayoutHeadAndBreakData) {
  for (const DxfVersion v : {DxfVersion::AC1024, DxfVersion::AC1027}) {
    SCOPED_TRACE(static_cast<int>(v));
    Streams s(v);
    insert_part(s, 0x30);
    s.main.rc(4);
    s.handles.h(0);
    s.main.bl(9);
    // The same field is a single bit in AC1024 and a full number from AC1027. The expected
    // `head_flag` is therefore 1 for the set bit and 5 for the number.
    if (v == DxfVersion::AC1024)
      s.main.b(true);
    else
      s.main.bl(5);
    // An empty table content.
    s.texts().t("");
    s.texts().t("");
    s.main.bl(0);
    s.main.bl(0);
    s.main.bl(0);
    absent_format(s.main);
    s.main.bl(0);
    s.handles.h(0x40);
    s.main.bs(3);
    s.main.bd3({0, 1, 0});
    // This word is 2 and not 0, and still no break data follows. The row range count comes
    // straight after it, so a reader that took any nonzero word for a yes would lose its place
    // here.
    s.main.bl(2);  // no break data
    s.main.bl(1);  // one row range
    s.main.bd3({1, 1, 1});
    s.main.bl(0);
    s.main.bl(2);
    auto r = s.reader();
    const TableEntityData t = read_table(r, s.family(), v);
    EXPECT_EQ(test::error_of(r), "");
    EXPECT_EQ(t.data_version, 4);
    // A null handle is reported as absent here, unlike the owned handles of a table content, which
    // keep null entries.
    EXPECT_FALSE(t.head_handle.has_value());
    EXPECT_EQ(t.head_flag, v == DxfVersion::AC1024 ? 1 : 5);
    EXPECT_EQ(t.content.table_style, Handle{0x40});
    EXPECT_EQ(t.content_flags, 3);
    EXPECT_EQ(t.horizontal_direction, (Vector3{0, 1, 0}));
    EXPECT_EQ(t.break_options, 0);
    ASSERT_EQ(t.break_row_ranges.size(), 1u);
    EXPECT_EQ(t.break_row_ranges[0].end_row, 2);
    EXPECT_FALSE(t.border_color_overrides.has_value());
  }
}

// A table's cell text is held by its own linked data in the same layout from release 2010 to
// 2018: the string value and the formatted value string both come out at every release.
TEST(TableEntity, CellTextsReadAlikeFrom2010To2018) {
  for (const DxfVersion v : {DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    Streams s(v);
    insert_part(s, 0x30);
    s.main.rc(4);
    s.handles.h(0x41);
    s.main.bl(0);
    if (v == DxfVersion::AC1024)
      s.main.b(false);
    else
      s.main.bl(0);
    s.texts().t("");
    s.texts().t("");
    s.main.bl(1);  // one column
    s.texts().t("");
    s.main.bl(0);
    s.main.bl(0);
    absent_format(s.main);
    s.main.bl(0);
    s.main.bd(2.0);
    s.main.bl(1);  // one row of one cell
    s.main.bl(1);
    // The linked word is 0 here and 2 elsewhere; neither brings linked data, so the content count
    // follows at once.
    linked_cell(s, 0, "Wall A1");
    row_end(s);
    s.main.bl(0);  // no owned handles
    absent_format(s.main);
    s.main.bl(0);  // no merged ranges
    s.handles.h(0x40);
    s.main.bs(0);
    s.main.bd3({1, 0, 0});
    s.main.bl(0);  // no break data
    s.main.bl(0);  // no row ranges
    auto r = s.reader();
    const TableEntityData t = read_table(r, s.family(), v);
    EXPECT_EQ(test::error_of(r), "");
    ASSERT_EQ(t.content.rows.size(), 1u);
    ASSERT_EQ(t.content.rows[0].cells.size(), 1u);
    ASSERT_EQ(t.content.rows[0].cells[0].contents.size(), 1u);
    const FieldValue& value = t.content.rows[0].cells[0].contents[0].rare().value;
    EXPECT_EQ(value.raw_data_type, 4u);
    // The two texts come from different places: `text` from the UTF-16 bytes in the main stream,
    // `value_string` from the string written through `texts()`. Checking both shows that neither
    // source is lost or filled from the other at one of the releases.
    EXPECT_EQ(value.text, "Wall A1");
    EXPECT_EQ(value.value_string, "Wall A1");
    EXPECT_EQ(t.content.table_style, Handle{0x40});
    EXPECT_EQ(t.horizontal_direction, (Vector3{1, 0, 0}));
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
